// `xfhost pow` with several exponents decomposes each matrix once and raises it to each: the
// lines must be those of the same exponents given one at a time, in both modes and threaded.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "xfhost/run_pow.h"

namespace {

// Matrices whose powers take different paths through the engine: a plain rotation with
// scale, a half turn (a negative pair, which the modes treat differently), a mirror, a shear
// (defective), a singular projection, a zero matrix, a large translation, a NaN.
const char* const kMatrices[] = {
    "0.8660254 0.5 0 -0.5 0.8660254 0 0 0 1.5 3 -2 1",
    "-1 0 0 0 -1 0 0 0 1 2 0 0",
    "-1 0 0 0 1 0 0 0 1 0 4 0",
    "1 0.5 0 0 1 0 0 0 1 0 0 7",
    "1 0 0 0 1 0 0 0 0 1 2 3",
    "0 0 0 0 0 0 0 0 0 0 0 0",
    "2 0 0 0 2 0 0 0 2 1e30 -1e30 5",
    "1 0 0 0 nan 0 0 0 1 0 0 0",
};
const std::vector<std::string> kExponents = {"0.5", "-1", "2", "0", "1", "-0.25", "3.7", "1e-9"};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(XfhostPowExponents, SeveralExponentsGiveEachExponentsLinesBitForBit) {
  std::string input;
  for (const char* m : kMatrices) input += std::string(m) + "\n";
  std::string all;
  for (const std::string& u : kExponents) all += (all.empty() ? "" : ",") + u;
  const size_t count = std::size(kMatrices);
  for (const char* mode : {"0", "1"}) {
    // Each exponent alone: one line per matrix.
    std::vector<std::vector<std::string>> alone;
    for (const std::string& u : kExponents) {
      const PowRun run = RunPow("--mode " + std::string(mode) + " --exponent " + u, input);
      ASSERT_EQ(run.status, 0) << run.err;
      alone.push_back(Lines(run.out));
      ASSERT_EQ(alone.back().size(), count);
    }
    for (const char* jobs : {"1", "3"}) {
      const PowRun run =
          RunPow("--mode " + std::string(mode) + " --jobs " + jobs + " --exponent " + all, input);
      ASSERT_EQ(run.status, 0) << run.err;
      const std::vector<std::string> lines = Lines(run.out);
      ASSERT_EQ(lines.size(), count * kExponents.size());
      for (size_t m = 0; m < count; ++m)
        for (size_t k = 0; k < kExponents.size(); ++k)
          EXPECT_EQ(lines[m * kExponents.size() + k], alone[k][m])
              << "mode " << mode << ", jobs " << jobs << ": " << kMatrices[m] << " to "
              << kExponents[k];
    }
  }
}

}  // namespace
