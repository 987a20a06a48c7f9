#include "reduction/null_vector.h"

#include <cmath>

#include "complex/magnitude_tests.h"
#include "reduction/testing.h"

// The Golub-Reinsch singular value decomposition with the Hermitian products of a unitary
// decomposition: a complex-orthogonal one cannot reduce the isotropic columns (x.x = 0) of a
// rotation block. On a block whose entries all have imaginary part 0 every operation is the
// real method's own, bit for bit. docs/engine.md places it in the method.

namespace {

// Constants of the method.
constexpr int kMaxPasses = 30;   // QR passes per diagonal entry
constexpr double kTiny = 1e-12;  // the second rotation's guard and the pivot's floor
const Complex kZero(0.0, 0.0);
const Complex kOne(1.0, 0.0);
const Complex kTwo(2.0, 0.0);

// The split test |x| + A = A, the sum rounded to double and compared exactly; a NaN operand
// counts as equal (|x| and A are never infinities of opposite signs, so a NaN sum means one).
bool Negligible(double magnitude, double A) {
  return EqualOrNaN(magnitude + A, A);
}

// The split test for a fixed A without the square root where it can: A + |z| rounds back to
// A exactly when |z| is below half a unit in the last place above A (a tie aside), so the
// squared magnitude decides clear of that bound and Abs decides near it.
class NegligibleAgainst {
 public:
  explicit NegligibleAgainst(double A) : A_(A), halfUlp_((std::nextafter(A, INFINITY) - A) * 0.5) {}
  bool operator()(const Complex& z) const {
    const int order = SquaredOrderTo(z, halfUlp_);
    if (order != 0) return order < 0;
    return Negligible(Abs(z), A_);
  }

 private:
  double A_;
  double halfUlp_;
};

// im(z) != 0, where a NaN imaginary part counts as 0.
bool HasImaginaryPart(const Complex& z) {
  return !EqualOrNaN(z.im, 0.0);
}

// conj'(z) flips the imaginary part only when it is nonzero; otherwise z is unchanged,
// so that +0, -0 and NaN imaginary parts keep their bits.
Complex ConjPrime(const Complex& z) {
  return HasImaginaryPart(z) ? Complex(z.re, -z.im) : z;
}

// g != 0: either part nonzero, a NaN part counting as 0.
bool NonZero(const Complex& z) {
  return !EqualOrNaN(z.re, 0.0) || !EqualOrNaN(z.im, 0.0);
}

// Division of a Complex by the real column or row scale, on both parts separately.
Complex DivideByReal(const Complex& z, double scale) {
  return {z.re / scale, z.im / scale};
}

// The reflection's pivot, in the bidiagonalisation's column and row reflections alike: g and
// h for the pivot f and the sum of squares s. A real pivot takes the real method's formulas; a
// pivot with an imaginary part gives g the phase of f, so that the reflection I + w w^H / h is
// unitary.
void ReflectionPivot(const Complex& f, const Complex& s, Complex& g, Complex& h) {
  if (!HasImaginaryPart(f)) {
    g = -AlignSign(Sqrt(s), f);
    h = f * g - s;
    return;
  }
  const double sigma = std::sqrt(s.re);
  const double magnitude = Abs(f);
  const double t = sigma / magnitude;
  g = Complex(-(t * f.re), -(t * f.im));
  h = Complex(-(s.re + sigma * magnitude), 0.0);
}

// The unit-modulus factor conj(z)/|z| that makes z real, and |z| + 0i left in z.
Complex TakePhase(Complex& z) {
  const double a = Abs(z);
  const Complex phase(z.re / a, -(z.im / a));
  z = Complex(a, 0.0);
  return phase;
}

// The left reflection of step i of the bidiagonalisation: rows i..m-1 of B reflected so
// that column i is zero below the diagonal. Returns the diagonal entry it leaves, scale x g;
// B(i..m-1, i) keeps the reflection's vector, divided by the column's scale. A column whose
// magnitudes sum to 0 or NaN is left alone and gives scale x 0.
Complex ReflectColumn(ComplexMatrix4& B, int m, int i) {
  Complex g = kZero;
  double scale = 0.0;
  for (int k = i; k < m; ++k) scale += Abs(B(k, i));
  if (!EqualOrNaN(scale, 0.0)) {
    Complex s = kZero;
    for (int k = i; k < m; ++k) {
      B(k, i) = DivideByReal(B(k, i), scale);
      s = s + ConjPrime(B(k, i)) * B(k, i);
    }
    const Complex f = B(i, i);
    Complex h = kZero;
    ReflectionPivot(f, s, g, h);
    B(i, i) = f - g;
    for (int j = i + 1; j < m; ++j) {
      Complex t = kZero;
      for (int k = i; k < m; ++k) t = t + ConjPrime(B(k, i)) * B(k, j);
      const Complex factor = t / h;
      for (int k = i; k < m; ++k) B(k, j) = B(k, j) + factor * B(k, i);
    }
  }
  return Complex(scale, 0.0) * g;
}

// The right reflection of step i (i < m - 1): columns i+1..m-1 of B reflected so that row i
// is zero right of the superdiagonal. Returns the superdiagonal entry it leaves, scale x g;
// B(i, i+1..m-1) keeps the reflection's vector, at the row's own scale again, for
// AccumulateRightTransforms.
// A row whose magnitudes sum to 0 or NaN is left alone and gives scale x 0.
Complex ReflectRow(ComplexMatrix4& B, int m, int i) {
  const int l = i + 1;
  Complex g = kZero;
  double scale = 0.0;
  for (int k = l; k < m; ++k) scale += Abs(B(i, k));
  if (!EqualOrNaN(scale, 0.0)) {
    Complex s = kZero;
    for (int k = l; k < m; ++k) {
      B(i, k) = DivideByReal(B(i, k), scale);
      s = s + ConjPrime(B(i, k)) * B(i, k);
    }
    const Complex f = B(i, l);
    Complex h = kZero;
    ReflectionPivot(f, s, g, h);
    B(i, l) = f - g;
    Complex w[4];  // the reflection's vector over h, in w[l..m-1]
    for (int k = l; k < m; ++k) w[k] = B(i, k) / h;
    for (int j = l; j < m; ++j) {
      Complex t = kZero;
      for (int k = l; k < m; ++k) t = t + B(j, k) * ConjPrime(B(i, k));
      for (int k = l; k < m; ++k) B(j, k) = B(j, k) + t * w[k];
    }
    for (int k = l; k < m; ++k) B(i, k) = scale * B(i, k);
  }
  return Complex(scale, 0.0) * g;
}

// Householder bidiagonalisation with Hermitian products: d[0..m-1] receives the diagonal and
// e[1..m-1] the superdiagonal of U^H B V, U and V unitary products of reflections, with
// e[0] = 0 (the product 0 x 0 of a step that reflects nothing). B keeps the reflections'
// vectors: the left ones in its columns below the diagonal, the right ones in its rows right
// of the diagonal.
void Bidiagonalise(ComplexMatrix4& B, int m, Complex d[4], Complex e[4]) {
  e[0] = kZero;
  for (int i = 0; i < m; ++i) {
    d[i] = ReflectColumn(B, m, i);
    if (i < m - 1) e[i + 1] = ReflectRow(B, m, i);
  }
}

// The split test's scale: the largest |d[i]| + |e[i]| of the bidiagonal (0 if none is
// above 0; a NaN sum is passed over).
double BidiagonalBound(const Complex d[4], const Complex e[4], int m) {
  double A = 0.0;
  for (int i = 0; i < m; ++i) {
    const double bound = Abs(d[i]) + Abs(e[i]);
    if (IsAbove(bound, A)) A = bound;
  }
  return A;
}

// The accumulation of the right-hand transformations: V becomes the product of the right
// reflections that Bidiagonalise left in B's rows (conjugated in the first step), built from
// the last one back. V's diagonal and its rows and columns m..3 stay the identity's.
void AccumulateRightTransforms(const ComplexMatrix4& B, int m, const Complex e[4],
                               ComplexMatrix4& V) {
  V.SetIdentity(1);
  for (int i = m - 2; i >= 0; --i) {
    const int l = i + 1;
    const Complex& g = e[l];
    if (NonZero(g)) {
      for (int j = l; j < m; ++j) V(j, i) = (ConjPrime(B(i, j)) / ConjPrime(B(i, l))) / g;
      for (int j = l; j < m; ++j) {
        Complex s = kZero;
        for (int k = l; k < m; ++k) s = s + B(i, k) * V(k, j);
        for (int k = l; k < m; ++k) V(k, j) = V(k, j) + s * V(k, i);
      }
    }
    for (int j = l; j < m; ++j) {
      V(j, i) = kZero;
      V(i, j) = kZero;
    }
  }
}

// Makes the bidiagonal real by unit-modulus factors on the columns of V (for e) and on the
// left-hand side (for d), so that the QR sweeps run real rotations. Afterwards no d[i] or
// e[i] has an imaginary part (HasImaginaryPart), and U^H B V is still the bidiagonal.
void MakeBidiagonalReal(Complex d[4], Complex e[4], ComplexMatrix4& V, int m) {
  for (int i = 0; i < m; ++i) {
    if (i >= 1 && HasImaginaryPart(e[i])) {
      const Complex q = TakePhase(e[i]);
      d[i] = d[i] * q;
      for (int r = 0; r < m; ++r) V(r, i) = V(r, i) * q;
    }
    if (HasImaginaryPart(d[i])) {
      const Complex p = TakePhase(d[i]);
      if (i < m - 1) e[i + 1] = p * e[i + 1];
    }
  }
}

// Where the block that ends at row k begins, and whether its first superdiagonal entry must
// still be cancelled.
struct Split {
  int lo;
  bool cancel;
};

// The split test, from k down: stops at the first lo whose e[lo] is negligible, or whose
// d[lo - 1] is, which leaves e[lo] to cancel; lo = 0 stops without a test (e[0] stays 0).
Split FindSplit(const Complex d[4], const Complex e[4], int k,
                const NegligibleAgainst& negligible) {
  for (int lo = k; lo > 0; --lo) {
    if (negligible(e[lo])) return {lo, false};
    if (negligible(d[lo - 1])) return {lo, true};
  }
  return {0, false};
}

// The cancellation, for a negligible d[lo - 1]: left-hand rotations, which V does not see,
// chase e[lo] along row lo - 1 until what they push on is negligible. e[lo] becomes
// 0 x e[lo], the first rotation's c being 0.
void CancelSuperdiagonal(Complex d[4], Complex e[4], int lo, int k,
                         const NegligibleAgainst& negligible) {
  Complex c = kZero;
  Complex s = kOne;
  for (int i = lo; i <= k; ++i) {
    const Complex f = s * e[i];
    e[i] = c * e[i];
    if (negligible(f)) break;
    const Complex g = d[i];
    Complex h = ComplexHypot(f, g);
    d[i] = h;
    h = kOne / h;
    c = g * h;
    s = (-f) * h;
  }
}

// The shift, from the trailing 2x2 minor of the block lo..k: the f with which the sweep
// starts its first rotation.
Complex ShiftedStart(const Complex d[4], const Complex e[4], int lo, int k) {
  const Complex x = d[lo];
  const Complex y = d[k - 1];
  const Complex z = d[k];
  const Complex g = e[k - 1];
  const Complex h = e[k];
  const Complex f = ((y - z) * (y + z) + (g - h) * (g + h)) / ((kTwo * h) * y);
  const Complex r = ComplexHypot(f, kOne);
  return ((x - z) * (x + z) + h * (y / (f + AlignSign(r, f)) - h)) / x;
}

// Columns j and i of V's top m rows := (p c + q s, q c - p s) for p, q the old columns.
void RotateColumns(ComplexMatrix4& V, int m, int j, int i, const Complex& c, const Complex& s) {
  for (int r = 0; r < m; ++r) {
    const Complex p = V(r, j);
    const Complex q = V(r, i);
    V(r, j) = p * c + q * s;
    V(r, i) = q * c - p * s;
  }
}

// One implicit-shift QR sweep over the block lo..k, from the shifted start f: each step a
// right-hand rotation, kept in V's columns, then a left-hand one. The block stays
// bidiagonal, with e[lo] = 0; where the second rotation's |z| is not above kTiny, it keeps
// the previous c and s.
void Sweep(Complex d[4], Complex e[4], ComplexMatrix4& V, int m, int lo, int k, Complex f) {
  Complex x = d[lo];
  Complex c = kOne;
  Complex s = kOne;
  for (int j = lo; j <= k - 1; ++j) {
    const int i = j + 1;
    Complex g = e[i];
    Complex y = d[i];
    Complex h = s * g;
    g = c * g;
    Complex z = ComplexHypot(f, h);
    e[j] = z;
    c = f / z;
    s = h / z;
    f = x * c + g * s;
    g = g * c - x * s;
    h = y * s;
    y = y * c;
    RotateColumns(V, m, j, i, c, s);
    z = ComplexHypot(f, h);
    d[j] = z;
    if (MagnitudeAbove(z, kTiny)) {
      z = kOne / z;
      c = f * z;
      s = h * z;
    }
    f = c * g + s * y;
    x = c * y - s * g;
  }
  e[lo] = kZero;
  e[k] = f;
  d[k] = x;
}

// Diagonalisation of the real bidiagonal by implicit-shift QR sweeps, from the last row up:
// row k is done when the split test finds its block of one, or after kMaxPasses sweeps.
// Leaves the singular values in d[0..m-1], with V's columns rotated along.
void DiagonaliseBidiagonal(Complex d[4], Complex e[4], ComplexMatrix4& V, int m, double A) {
  const NegligibleAgainst negligible(A);
  for (int k = m - 1; k >= 0; --k) {
    for (int pass = 0; pass < kMaxPasses; ++pass) {
      const Split split = FindSplit(d, e, k, negligible);
      if (split.cancel) CancelSuperdiagonal(d, e, split.lo, k, negligible);
      if (split.lo == k) break;  // convergence: d[k] is a singular value
      Sweep(d, e, V, m, split.lo, k, ShiftedStart(d, e, split.lo, k));
    }
  }
}

}  // namespace

Complex AlignSign(const Complex& a, const Complex& b) {
  // A NaN product fails the test and selects -a.
  if (a.re * b.re + a.im * b.im >= 0.0) return a;
  return -a;
}

Complex ComplexHypot(const Complex& a, const Complex& b) {
  const double re = (a.re * a.re - a.im * a.im) + (b.re * b.re - b.im * b.im);
  const double im = (2.0 * a.re) * a.im + (2.0 * b.re) * b.im;
  // A finite, non-negative sum with a zero imaginary part - always so for real operands
  // whose squares stay finite - is the one Sqrt answers with the real root and im itself,
  // signed zero included; taken here without the call. Everything else, NaN and infinite
  // sums among it, goes through Sqrt, which decides its NaN parts itself.
  if (im == 0.0 && re >= 0.0 && std::isfinite(re)) return {std::sqrt(re), im};
  return Sqrt(Complex(re, im));
}

// The phases in order; the split test's scale A is the bidiagonal's before it is made real.
void ComplexSvd(ComplexMatrix4& B, int m, Complex d[4], ComplexMatrix4& V) {
  Complex e[4];
  Bidiagonalise(B, m, d, e);
  const double A = BidiagonalBound(d, e, m);
  AccumulateRightTransforms(B, m, e, V);
  MakeBidiagonalReal(d, e, V, m);
  DiagonaliseBidiagonal(d, e, V, m, A);
}

void NullVector(ComplexMatrix4& B, int m, int& pivot, Complex v[4]) {
  Complex d[4];
  ComplexMatrix4 V{ComplexMatrix4::Zeros{}};  // ComplexSvd starts V from the identity
  ComplexSvd(B, m, d, V);

  // The smallest |d|: a strictly smaller or a NaN magnitude replaces the one held, so that
  // of equal minima the lowest index wins.
  int idx = 0;
  for (int i = 1; i < m; ++i)
    if (MagnitudeLess(d[i], d[idx])) idx = i;

  // Its column of V, and that column's first component of strictly largest magnitude.
  for (int i = 0; i < m; ++i) v[i] = V(i, idx);
  int pos = 0;
  Complex ref = kZero;
  for (int i = 0; i < m; ++i) {
    if (MagnitudeGreater(v[i], ref)) {  // a NaN magnitude is never chosen
      ref = v[i];
      pos = i;
    }
  }

  // The normalisation: v(pos) = 1, or the unit vector where v(pos) is too small.
  if (MagnitudeBelow(ref, kTiny)) {
    for (int i = 0; i < m; ++i) v[i] = i == pos ? kOne : kZero;
  } else {
    for (int i = 0; i < m; ++i) v[i] = v[i] / ref;
  }
  pivot = pos;
}
