/*
 * Checks the reduction of an upper triangular 4x4 complex matrix T to Jordan form, along with the
 * similarity steps it can be built from. The matrices P and Pinv start as the identity and collect
 * each step, so that P x T x Pinv keeps giving back the input. Tests compare T with a Jordan form
 * written out by hand, then multiply the three matrices back together to catch a step that reached
 * only some of them. The remaining tests pin down when two close eigenvalues are made equal, which
 * divisor removes a coupling, and where link magnitudes are recorded.
 */
#include "engine/jordan_decoupling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

namespace {

// Entries are given row by row, at most 16 of them. Positions not given keep the identity's
// values.
ComplexMatrix4 Rows(std::initializer_list<Complex> entries) {
  ComplexMatrix4 m;
  int k = 0;
  for (const Complex& z : entries) m.e[k++] = z;
  return m;
}

// The 4x4 identity with the top-left corner replaced: rows (a, x), (0, b).
ComplexMatrix4 Corner(Complex a, Complex x, Complex b) {
  return Rows({a, x, 0, 0, 0, b, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
}

double MaxDifference(const ComplexMatrix4& a, const ComplexMatrix4& b) {
  double worst = 0.0;
  for (int k = 0; k < 16; ++k) {
    const double d = Abs(a.e[k] - b.e[k]);
    // A NaN difference becomes infinity and stays there, since no later d exceeds it. With a plain
    // comparison NaN would never be larger, and a matrix full of NaN would pass as equal.
    worst = std::isnan(d) || d > worst ? (std::isnan(d) ? INFINITY : d) : worst;
  }
  return worst;
}

ComplexMatrix4 Product(const ComplexMatrix4& a, const ComplexMatrix4& b) {
  ComplexMatrix4 out;
  Multiply(out, a, b);
  return out;
}

std::string Describe(const ComplexMatrix4& m) {
  std::string s;
  for (int r = 0; r < 4; ++r) {
    s += "\n  ";
    for (int c = 0; c < 4; ++c)
      s += "(" + std::to_string(m(r, c).re) + ", " + std::to_string(m(r, c).im) + ") ";
  }
  return s;
}

struct Decoupled {
  ComplexMatrix4 T, Pinv, P;
  LinkScales linkScale;
};

Decoupled Decouple(const ComplexMatrix4& T) {
  // P and Pinv must enter as the identity, or the product check would include whatever they held
  // before.
  Decoupled d{T, ComplexMatrix4(), ComplexMatrix4(), LinkScales()};
  DecoupleBlocks(d.T, d.Pinv, d.P, d.linkScale);
  return d;
}

// P x T x Pinv reproduces the input and P x Pinv = I.
void ExpectSimilarityKept(const ComplexMatrix4& input, const Decoupled& d, double tolerance,
                          const char* name) {
  EXPECT_LE(MaxDifference(Product(Product(d.P, d.T), d.Pinv), input), tolerance) << name;
  EXPECT_LE(MaxDifference(Product(d.P, d.Pinv), ComplexMatrix4()), tolerance) << name;
}

TEST(SimilarityTransforms, AddRowMultipliesByTheElementaryMatrixAndItsInverse) {
  ComplexMatrix4 T, Pinv, P;
  AddRowSimilarity(T, Pinv, P, 1, 3, Complex(0.5, -2));
  EXPECT_EQ(Pinv(1, 3).re, 0.5);
  EXPECT_EQ(Pinv(1, 3).im, -2.0);
  // The inverse of I + f E, with E holding a single 1 off the diagonal, is I - f E, hence the
  // opposite sign in P.
  EXPECT_EQ(P(1, 3).re, -0.5);
  EXPECT_EQ(P(1, 3).im, 2.0);
  // T starts as the identity, so what the row step adds at (1, 3) the matching column step takes
  // away again.
  EXPECT_EQ(MaxDifference(T, ComplexMatrix4()), 0.0);
}

TEST(SimilarityTransforms, KeepTheProductOfTheThreeMatrices) {
  const ComplexMatrix4 input = Rows({Complex(2, 1), 0.5, Complex(0, -1), 3,  //
                                     0.25, -1, Complex(1.5, 0.5), 0,         //
                                     1, 2, 3, Complex(4, -4),                //
                                     0, Complex(0, 2), -0.5, 1});
  Decoupled d{input, ComplexMatrix4(), ComplexMatrix4(), LinkScales()};
  AddRowSimilarity(d.T, d.Pinv, d.P, 2, 0, Complex(-0.75, 0.25));
  SwapSimilarity(d.T, d.Pinv, d.P, 0, 3);
  ScaleSimilarity(d.T, d.Pinv, d.P, 1, Complex(0.5, 2));
  // This step changes T(0, 1) itself, so the factor has to keep its old value until all three
  // matrices are updated.
  AddRowSimilarity(d.T, d.Pinv, d.P, 0, 1, d.T(0, 1));  // an entry of T as the factor
  ExpectSimilarityKept(input, d, 1e-13, "sequence");
}

struct DecouplingCase {
  const char* name;
  ComplexMatrix4 input;
  ComplexMatrix4 expected;
  // How far P x T x Pinv may be from the input: rounding, plus the move of an eigenvalue
  // that is equalised with its neighbour. Negative: not checked (NaN input).
  double similarity;
};

TEST(DecoupleBlocks, BringsTriangularMatricesToJordanForm) {
  // Couplings 0.3 and 1.5 into one column form a single link, so "chain starting lower" ends as a
  // block of two and a block of one. A gap of 5e-9 is merged at eigenvalue 2 under a coupling of
  // 0.5, but not at 1e-3, where it is 5e-6 of the eigenvalue. The straddling pair is divided by a
  // gap of 2e-7, giving a factor of 2.5e6 that magnifies rounding, hence its looser 1e-9.
  const DecouplingCase cases[] = {
      {"diagonal", Rows({3, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1.5, 0, 0, 0, 0, 1}),
       Rows({3, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1.5, 0, 0, 0, 0, 1}), 0.0},
      {"distinct eigenvalues", Rows({3, 1, 2, 0.5, 0, 2, 0.7, 0.2, 0, 0, 1.5, 0.1, 0, 0, 0, 1}),
       Rows({3, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1.5, 0, 0, 0, 0, 1}), 1e-14},
      {"one chain of three", Rows({2, 3, 1, 0.5, 0, 2, 0.7, 0.2, 0, 0, 2, 0.1, 0, 0, 0, 1}),
       Rows({2, 1, 0, 0, 0, 2, 1, 0, 0, 0, 2, 0, 0, 0, 0, 1}), 1e-14},
      {"chain starting lower", Rows({2, 0, 0.3, 0.5, 0, 2, 1.5, 0.2, 0, 0, 2, 0.1, 0, 0, 0, 1}),
       Rows({2, 1, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}), 1e-14},
      {"two translation components", Rows({1, 0, 0, 3, 0, 1, 0, 0, 0, 0, 1, 5, 0, 0, 0, 1}),
       Rows({1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), 1e-14},
      {"gap 5e-10 is equalised", Corner(2, 1e-3, 2 + 5e-10), Corner(2, 1, 2), 5e-10 + 1e-14},
      {"gap 5e-9 under a coupling 0.5 is noise", Corner(2, 0.5, 2 + 5e-9), Corner(2, 1, 2),
       5e-9 + 1e-14},
      {"negative pair straddling the cut stays apart",
       Corner(Complex(-1, 1e-7), 0.5, Complex(-1, -1e-7)),
       Corner(Complex(-1, 1e-7), 0, Complex(-1, -1e-7)), 1e-9},
      {"negative pair on one side is equalised", Corner(Complex(-1, 1e-7), 0.5, Complex(-1, 3e-7)),
       Corner(Complex(-1, 1e-7), 1, Complex(-1, 1e-7)), 2e-7 + 1e-14},
      {"positive pair across the axis is equalised",
       Corner(Complex(1, 1e-7), 0.5, Complex(1, -1e-7)),
       Corner(Complex(1, 1e-7), 1, Complex(1, 1e-7)), 2e-7 + 1e-14},
      {"gap above 1e-6 of a small eigenvalue stays apart", Corner(1e-3, 0.5, 1e-3 + 5e-9),
       Corner(1e-3, 0, 1e-3 + 5e-9), 1e-7},
      {"NaN entries are cleared", Corner(2, NAN, 3), Corner(2, 0, 3), -1.0},
  };
  for (const DecouplingCase& c : cases) {
    const Decoupled d = Decouple(c.input);
    // The tight bound also proves which eigenvalue moved: 2 + 5e-10 left unmerged would miss the
    // expected 2 by 5e-10.
    EXPECT_LE(MaxDifference(d.T, c.expected), 1e-15) << c.name << Describe(d.T);
    if (c.similarity >= 0.0) ExpectSimilarityKept(c.input, d, c.similarity, c.name);
  }
}

TEST(DecoupleBlocks, DiagonalInputLeavesTheSimilarityMatricesAlone) {
  const Decoupled d = Decouple(Rows({3, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1.5, 0, 0, 0, 0, 1}));
  EXPECT_EQ(MaxDifference(d.P, ComplexMatrix4()), 0.0);
  EXPECT_EQ(MaxDifference(d.Pinv, ComplexMatrix4()), 0.0);
}

// The gap is the one that a coupling of 0.5 closes in the table above; at 1e-3 the eigenvalues
// must stay distinct.
TEST(DecoupleBlocks, WeakCouplingAcrossGap5e9IsEliminatedWithThatDivisor) {
  const ComplexMatrix4 input = Corner(2, 1e-3, 2 + 5e-9);
  const Decoupled d = Decouple(input);
  EXPECT_EQ(d.T(0, 1).re, 0.0);
  EXPECT_EQ(d.T(1, 1).re, 2 + 5e-9);
  // Adding c times row 1 to row 0 and taking c times column 0 from column 1 leaves x + c (b - a)
  // at (0, 1), which is zero for c = x / (a - b), here about -2e5. The divisor repeats the rounded
  // sum 2 + 5e-9 from the input, because a literal -5e-9 would differ in the last bits and break
  // the exact comparisons.
  const double c = 1e-3 / (2.0 - (2 + 5e-9));
  EXPECT_EQ(d.Pinv(0, 1).re, c);
  EXPECT_EQ(d.P(0, 1).re, -c);
  ExpectSimilarityKept(input, d, 1e-9, "gap 5e-9");
}

// A coupling anywhere in the run already made equal counts, not only in the row above.
TEST(DecoupleBlocks, CouplingFromEarlierInTheRunEqualisesTheNextEntry) {
  // Rows 0 and 1 already share the eigenvalue 2. Row 1 has no coupling to column 2, so only the
  // 0.5 in row 0 can pull 2 + 5e-9 down to 2.
  const Decoupled joined =
      Decouple(Rows({2, 0, 0.5, 0, 0, 2, 0, 0, 0, 0, 2 + 5e-9, 0, 0, 0, 0, 1}));
  EXPECT_EQ(joined.T(2, 2).re, 2.0);
  // With 3 in the corner, row 0 is outside the run and its 0.5 no longer counts.
  const Decoupled apart = Decouple(Rows({3, 0, 0.5, 0, 0, 2, 0, 0, 0, 0, 2 + 5e-9, 0, 0, 0, 0, 1}));
  EXPECT_EQ(apart.T(2, 2).re, 2 + 5e-9);
}

// The pairing of a negative size-2 block needs the magnitude of the link that was scaled to 1,
// at the index where the link ends after every exchange.
TEST(DecoupleBlocks, RecordsTheScaledLinksWhereTheyEndUp) {
  // Two separate links: 0.25 joins indices 0 and 3, and 0.5 joins 1 and 2. The exchanges bring
  // each pair together, as 0, 1 and 2, 3.
  const ComplexMatrix4 input = Rows({2, 0, 0, 0.25, 0, 2, 0.5, 0, 0, 0, 2, 0, 0, 0, 0, 2});
  const Decoupled d = Decouple(input);
  EXPECT_LE(MaxDifference(d.T, Rows({2, 1, 0, 0, 0, 2, 0, 0, 0, 0, 2, 1, 0, 0, 0, 2})), 1e-15)
      << Describe(d.T);
  ExpectSimilarityKept(input, d, 1e-15, "two chains");
  // A link is recorded at the index of its column: 0.25 ends at (0, 1) and is found at 1, 0.5 ends
  // at (2, 3) and is found at 3. Indices 0 and 2 begin a block, have no link above them and hold
  // 1.
  const double* s = d.linkScale.at;
  EXPECT_EQ(s[0], 1.0);
  EXPECT_EQ(s[1], 0.25);
  EXPECT_EQ(s[2], 1.0);
  EXPECT_EQ(s[3], 0.5);
}

}  // namespace
