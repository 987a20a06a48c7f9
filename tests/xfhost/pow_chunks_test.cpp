// `xfhost pow` decomposes its matrices many at a time: each result must still be that of its
// matrix decomposed alone, whatever its place in a chunk or a group of vector lanes, and the
// errors and warnings must name their lines past the chunks' boundaries.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/affine_power.h"
#include "xfhost/run_pow.h"

namespace {

constexpr int kFirstNotFiniteLine = 303;  // neither a comment nor blank

struct MatrixLine {
  int line = 0;  // from 1
  Matrix3 m;
};

struct PowInput {
  std::string text;
  std::vector<MatrixLine> matrices;  // in input order
};

Matrix3 RandomMatrix(std::mt19937& rng) {
  std::normal_distribution<float> normal;
  Matrix3 m;
  for (int k = 0; k < 12; ++k) m.m[k / 3][k % 3] = normal(rng);
  return m;
}

// A half turn about a random axis with a scale: a pair of negative eigenvalues.
Matrix3 HalfTurn(std::mt19937& rng) {
  Matrix3 m = RotAngleAxisMatrix(Point3(0.3f, -0.8f, 0.5f), 3.14159265f);
  m = m * ScaleMatrix(Point3(1.5f, 1.5f, 0.75f));
  m.m[3][0] = std::normal_distribution<float>()(rng);
  return m;
}

// Equal scales with a shear: a Jordan block.
Matrix3 Defective() {
  Matrix3 m = ScaleMatrix(Point3(1.25f, 1.25f, 1.25f));
  m.m[1][0] = 0.5f;
  m.m[3][2] = 2.0f;
  return m;
}

// `count` lines: random matrices among half turns, Jordan blocks, comments and blank lines;
// from kFirstNotFiniteLine on also NaN, infinite and singular ones, so that those fall at every
// place of a group of lanes. Line `bad` (from 1), when nonzero, cannot be read.
PowInput Lines(int count, int bad) {
  std::mt19937 rng(29);
  PowInput input;
  std::ostringstream text;
  for (int i = 1; i <= count; ++i) {
    if (i == bad) {
      text << "1 0 0 0 1 0 0 0 1 0 0\n";
      continue;
    }
    if (i % 50 == 0 || i % 71 == 0) {
      text << (i % 50 == 0 ? "# a comment\n" : "\n");
      continue;
    }
    Matrix3 m = i % 9 == 0 ? HalfTurn(rng) : i % 13 == 0 ? Defective() : RandomMatrix(rng);
    if (i >= kFirstNotFiniteLine && i % 11 == 0) m.m[2][0] = m.m[2][1] = m.m[2][2] = 0.0f;
    if (i == kFirstNotFiniteLine || (i > kFirstNotFiniteLine && i % 37 == 0))
      m.m[i % 4][i % 3] = i % 2 ? INFINITY : NAN;
    char buffer[512];
    char* p = buffer;
    for (int k = 0; k < 12; ++k)
      p += std::snprintf(p, buffer + sizeof buffer - p, "%s%.9g", k ? " " : "", m.m[k / 3][k % 3]);
    text << buffer << '\n';
    input.matrices.push_back({i, m});
  }
  input.text = text.str();
  return input;
}

std::vector<float> Numbers(const std::string& line) {
  std::vector<float> numbers;
  std::istringstream fields(line);
  std::string token;
  while (fields >> token) numbers.push_back(std::strtof(token.c_str(), nullptr));
  return numbers;
}

bool SameFloat(float a, float b) {
  return std::isnan(a) ? std::isnan(b) && std::signbit(a) == std::signbit(b)
                       : std::memcmp(&a, &b, sizeof a) == 0;
}

bool IsNotFinite(const Matrix3& m) {
  for (int k = 0; k < 12; ++k)
    if (!std::isfinite(m.m[k / 3][k % 3])) return true;
  return false;
}

struct Case {
  const char* name;
  int lines;
  int bad;
  int jobs;
};

TEST(XfhostPowChunks, EveryResultIsItsMatrixAloneAndLinesAreNamedPastChunkBoundaries) {
  const std::vector<double> exponents = {0.5, -1.0, 2.25};
  const Case cases[] = {
      {"to the end", 1003, 0, 1},
      {"to the end on three threads", 1003, 0, 3},
      {"a bad line past several chunks", 1003, 777, 1},
      {"a bad line past several chunks, on three threads", 1003, 777, 3},
  };
  for (const Case& c : cases)
    for (int mode : {0, 1}) {
      SCOPED_TRACE(std::string(c.name) + ", mode " + std::to_string(mode));
      const PowInput input = Lines(c.lines, c.bad);
      const PowRun run = RunPow("--exponent 0.5,-1,2.25 --mode " + std::to_string(mode) +
                                    " --jobs " + std::to_string(c.jobs),
                                input.text);
      std::istringstream out(run.out);
      std::string line;
      long long notFinite = 0;
      int firstNotFinite = 0;
      for (const MatrixLine& source : input.matrices) {
        if (c.bad != 0 && source.line > c.bad) break;
        const AffinePower alone(source.m, PowerModeFrom(mode));
        for (const double u : exponents) {
          ASSERT_TRUE(std::getline(out, line)) << "no output for line " << source.line;
          const Matrix3 expected = alone(u);
          const std::vector<float> got = Numbers(line);
          ASSERT_EQ(got.size(), 12u) << "line " << source.line;
          for (int k = 0; k < 12; ++k)
            ASSERT_TRUE(SameFloat(got[k], expected.m[k / 3][k % 3]))
                << "line " << source.line << ", u " << u << ", number " << k + 1 << ": " << line;
          if (IsNotFinite(source.m) || IsNotFinite(expected))
            if (notFinite++ == 0) firstNotFinite = source.line;
        }
      }
      EXPECT_FALSE(std::getline(out, line)) << "more output than matrices: " << line;
      ASSERT_EQ(firstNotFinite, kFirstNotFiniteLine);
      std::string expectedErr = "xfhost pow: warning: " + std::to_string(notFinite) +
                                " results are not finite; the first at line " +
                                std::to_string(firstNotFinite) + "\n";
      if (c.bad != 0)
        expectedErr += "xfhost pow: standard input: line " + std::to_string(c.bad) +
                       ": expected 12 numbers, found 11\n";
      EXPECT_EQ(run.err, expectedErr);
      EXPECT_EQ(run.status, c.bad != 0 ? 2 : 0);
    }
}

}  // namespace
