// Runs the built xfhost executable: `xfhost pow` as people and scripts use it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "xfhost/run_pow.h"

namespace {

// A blank line becomes an empty vector, so the line count of the output stays checkable. Tokens go
// through strtof instead of a stream extraction into float because strtof also reads "nan" and
// "inf".
std::vector<std::vector<float>> ParseLines(const std::string& text) {
  std::vector<std::vector<float>> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::vector<float> numbers;
    std::string token;
    while (fields >> token) numbers.push_back(std::strtof(token.c_str(), nullptr));
    lines.push_back(numbers);
  }
  return lines;
}

// The tolerance is relative above 1 and absolute below it: 6.4e-6 for an expected 16, but 4e-7 for
// 0.25 or 0. A size mismatch returns from this helper alone, so the calling test carries on with
// its next line.
void ExpectNumbersNear(const std::vector<float>& got, const std::vector<float>& expected,
                       const std::string& what) {
  ASSERT_EQ(got.size(), expected.size()) << what;
  for (std::size_t k = 0; k < got.size(); ++k)
    EXPECT_NEAR(got[k], expected[k], 4e-7 * std::fmax(1.0f, std::fabs(expected[k])))
        << what << ", number " << k + 1;
}

TEST(XfhostPow, PrintsTheIdentityWithHalfTheTranslation) {
  const PowRun run = RunPow("--exponent 0.5", "1 0 0 0 1 0 0 0 1 1 2 3\n");
  EXPECT_EQ(run.status, 0) << run.err;
  // The comparison is on the exact text, which also pins the number format: 1 and not 1.0, single
  // spaces, and a newline at the end.
  EXPECT_EQ(run.out, "1 0 0 0 1 0 0 0 1 0.5 1 1.5\n");
  EXPECT_EQ(run.err, "");
}

TEST(XfhostPow, WritesOneLinePerMatrixAndExponentInOrder) {
  const std::string input =
      "# scale, then a quarter turn; commas and blank lines are fine\n"
      "\n"
      "4,0,0, 0,4,0, 0,0,4, 0,0,0\n"
      "0 1 0 -1 0 0 0 0 1 0 0 0\n";
  // Exponents add up across repeated options in the order given, here 0.5, -1, 2. Two matrices by
  // three exponents make six lines, with the three powers of the first matrix before those of the
  // second.
  const PowRun run = RunPow("--exponent 0.5,-1 --exponent 2", input);
  EXPECT_EQ(run.status, 0) << run.err;
  // Both the cosine and the sine of 45 degrees, the entries of half a quarter turn. The same turn
  // to the power -1 is its transpose, and squared it is a half turn with -1, -1, 1 on the
  // diagonal.
  const float c = std::sqrt(0.5f);
  const std::vector<std::vector<float>> expected = {
      {2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0},    {0.25f, 0, 0, 0, 0.25f, 0, 0, 0, 0.25f, 0, 0, 0},
      {16, 0, 0, 0, 16, 0, 0, 0, 16, 0, 0, 0}, {c, c, 0, -c, c, 0, 0, 0, 1, 0, 0, 0},
      {0, -1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0},   {-1, 0, 0, 0, -1, 0, 0, 0, 1, 0, 0, 0},
  };
  const auto lines = ParseLines(run.out);
  ASSERT_EQ(lines.size(), expected.size()) << run.out;
  for (std::size_t k = 0; k < lines.size(); ++k)
    ExpectNumbersNear(lines[k], expected[k], "line " + std::to_string(k + 1));
}

TEST(XfhostPow, ModeSelectsHowNegativeEigenvaluesArePowered) {
  // The x and y eigenvalues are both -1, which have no real square root on their own. Mode 0
  // treats the pair as a rotation of 180 degrees and halves it to a quarter turn, while mode 1
  // yields zeros for that block.
  const std::string halfTurn = "-1 0 0 0 -1 0 0 0 1 0 0 0\n";
  const PowRun rotation = RunPow("--exponent 0.5", halfTurn);
  const PowRun plain = RunPow("--exponent 0.5 --mode 1", halfTurn);
  ASSERT_EQ(rotation.status, 0) << rotation.err;
  ASSERT_EQ(plain.status, 0) << plain.err;
  ExpectNumbersNear(ParseLines(rotation.out).at(0), {0, -1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0},
                    "mode 0");
  ExpectNumbersNear(ParseLines(plain.out).at(0), {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}, "mode 1");
}

// The printed numbers read back exactly: the square of the square root is the input.
TEST(XfhostPow, OutputReadsBackAsInput) {
  // The eigenvalues of the first matrix are 2, 1.5 and 0.5, and the second is a turn of 30
  // degrees, so the square root followed by the square leads back to the same matrix.
  const std::string input =
      "2 0.5 0 0 1.5 0 0.25 0 0.5 3 -4 5\n"
      "0.866025388 0.5 0 -0.5 0.866025388 0 0 0 1 1 0 0\n";
  const PowRun root = RunPow("--exponent 0.5", input);
  ASSERT_EQ(root.status, 0) << root.err;
  // The printed text is passed on unparsed, so a loss of digits in the output would show up in the
  // squares.
  const PowRun square = RunPow("--exponent 2", root.out);
  ASSERT_EQ(square.status, 0) << square.err;
  const auto lines = ParseLines(square.out);
  const auto original = ParseLines(input);
  ASSERT_EQ(lines.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k)
    for (std::size_t i = 0; i < 12; ++i)
      EXPECT_NEAR(lines[k][i], original[k][i], 2e-6) << "matrix " << k + 1 << ", number " << i;
}

TEST(XfhostPow, NonFiniteNumbersAreAcceptedAndPowered) {
  const PowRun run = RunPow("--exponent 0.5", "nan 0 0 0 1 0 0 0 1 inf 0 -inf\n");
  EXPECT_EQ(run.status, 0) << run.err;
  const auto lines = ParseLines(run.out);
  ASSERT_EQ(lines.size(), 1u);
  // The values themselves are left open; what counts is that the run succeeds and still prints
  // twelve tokens.
  EXPECT_EQ(lines[0].size(), 12u);
}

TEST(XfhostPow, MalformedLineStopsTheRunAfterTheLinesBefore) {
  struct Case {
    std::string line;
    std::string message;
  };
  // The bad line is the third of the input below. The comment before it counts towards the line
  // number, though it yields no output.
  const Case cases[] = {
      {"1 0 0 0 1 0 0 0 1 1 2", "line 3: expected 12 numbers, found 11\n"},
      {"1 0 0 0 1 0 0 0 1 1 2 3 4", "line 3: more than 12 numbers\n"},
      {"1 0 0 0 1 0 0 0 1 1 2 x", "line 3: number 12 \"x\" is not a number\n"},
      {"1 0 0 0 1 0 0 0 1 1 2 3.5e", "line 3: number 12 \"3.5e\" is not a number\n"},
      {"1 0 0 0 1 0 0 0 1 1 2 1e39", "line 3: number 12 \"1e39\" is out of range for a float\n"},
      {"1 0 0 0 1 0 0 0 1 1,,2 3", "line 3: two commas without a number\n"},
  };
  for (const Case& c : cases) {
    const std::string input =
        "1 0 0 0 1 0 0 0 1 2 4 6\n# comment\n" + c.line + "\n1 0 0 0 1 0 0 0 1 0 0 0\n";
    const PowRun run = RunPow("--exponent 0.5", input);
    EXPECT_EQ(run.status, 2) << c.line;
    EXPECT_EQ(run.err, "xfhost pow: standard input: " + c.message) << c.line;
    // The good first line is still printed, and the valid fourth line is not, so the run ends at
    // the bad one.
    EXPECT_EQ(run.out, "1 0 0 0 1 0 0 0 1 1 2 3\n") << c.line;
  }
}

}  // namespace
