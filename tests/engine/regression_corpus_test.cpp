// Every stored power result must come out of the engine bit for bit. To write the corpus
// again from the engine as it is (only when a change of results is intended), run
//   build/release/bin/write_corpus tests/data/affine_pow_corpus.bin

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corpus_compare.h"
#include "corpus_inputs.h"
#include "power_corpus.h"

namespace {

using corpus::Bits;
using corpus::Compare;
using corpus::Mismatches;

TEST(RegressionCorpus, EveryResultReproducesBitForBit) {
  corpus::Corpus c;
  ASSERT_TRUE(corpus::Read(corpus::DefaultPath(), c)) << corpus::DefaultPath();
  ASSERT_GE(c.inputs.size(), 3000u);
  ASSERT_EQ(c.results.size(), c.inputs.size() * corpus::kModes * c.exponents.size());

  Mismatches mismatches;
  std::size_t r = 0;
  for (std::size_t i = 0; i < c.inputs.size(); ++i) {
    for (int mode = 0; mode < corpus::kModes; ++mode) {
      for (double u : c.exponents) {
        const Matrix3 actual = corpus::PowerInMode(c.inputs[i], u, mode);
        const std::string where = "input " + std::to_string(i) + ", mode " + std::to_string(mode) +
                                  ", u " + std::to_string(u);
        Compare(c.results[r++], actual, where, mismatches);
      }
    }
  }
  EXPECT_EQ(mismatches.results, 0u)
      << "of " << c.results.size() << " results; max " << mismatches.maxUlps << " ulps"
      << (mismatches.nanChanged ? ", some NaN changed" : "") << "; first: " << mismatches.first;
}

// The stored inputs are the ones the generator makes, so the corpus can be written again.
TEST(RegressionCorpus, StoredInputsAreTheGeneratorsInputs) {
  corpus::Corpus c;
  ASSERT_TRUE(corpus::Read(corpus::DefaultPath(), c));
  const std::vector<Matrix3> inputs = corpus::Inputs();
  ASSERT_EQ(c.inputs.size(), inputs.size());
  EXPECT_EQ(c.exponents, corpus::Exponents());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < inputs.size(); ++i)
    for (int k = 0; k < 12; ++k)
      if (Bits(c.inputs[i].m[k / 3][k % 3]) != Bits(inputs[i].m[k / 3][k % 3])) ++differing;
  EXPECT_EQ(differing, 0u);
}

}  // namespace
