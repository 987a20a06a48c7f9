// Every stored power result must come out of the engine bit for bit. To write the corpus
// again from the engine as it is (only when a change of results is intended), run
//   XF_WRITE_CORPUS=$PWD/tests/data/affine_pow_corpus.bin
//   build/release/bin/test_engine --gtest_filter='RegressionCorpus.WriteWhenAsked'
// with the first line as the command's environment.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "corpus_inputs.h"
#include "power_corpus.h"

namespace {

uint32_t Bits(float f) {
  return std::bit_cast<uint32_t>(f);
}

// Distance in float steps on the ordered line of floats; -1 when either is NaN.
int64_t UlpDistance(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return -1;
  auto ordered = [](float f) {
    const int64_t i = std::bit_cast<int32_t>(f);
    return i < 0 ? INT64_C(-2147483648) - i : i;
  };
  const int64_t d = ordered(a) - ordered(b);
  return d < 0 ? -d : d;
}

struct Mismatches {
  std::size_t results = 0;
  int64_t maxUlps = 0;
  bool nanChanged = false;
  std::string first;
};

void Compare(const Matrix3& expected, const Matrix3& actual, const std::string& where,
             Mismatches& out) {
  bool differs = false;
  for (int k = 0; k < 12; ++k) {
    const float e = expected.m[k / 3][k % 3];
    const float a = actual.m[k / 3][k % 3];
    if (Bits(e) == Bits(a)) continue;
    differs = true;
    const int64_t d = UlpDistance(e, a);
    if (d < 0) out.nanChanged = true;
    if (d > out.maxUlps) out.maxUlps = d;
    if (out.first.empty()) {
      std::ostringstream s;
      s.precision(9);
      s << where << ", element " << k << ": stored " << e << ", computed " << a;
      out.first = s.str();
    }
  }
  if (differs) ++out.results;
}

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

// The class of corpus input i, in the order the generator makes them.
std::string InputClass(std::size_t i) {
  static const char* const kFamilies[] = {
      "half turn",     "point reflection", "defective", "negative Jordan block", "singular",
      "near identity", "mirror",           "extreme",   "equal scales"};
  const std::size_t hardCount = hard::Table().size();
  if (i < hardCount) return "hard table";
  if (i < hardCount + 1600) return "random affine";
  if (i < hardCount + 2400) return "benchmark mix";
  return kFamilies[(i - hardCount - 2400) % 9];
}

// Writing the corpus again reports which results changed, by class of input and by mode, so
// that the commit that stores them can say so.
void ReportChanges(const corpus::Corpus& stored, const corpus::Corpus& fresh) {
  std::map<std::string, std::size_t> changedByClass;
  std::size_t changed = 0;
  const std::size_t perMode = fresh.exponents.size();
  const std::size_t perInput = corpus::kModes * perMode;
  for (std::size_t i = 0; i < fresh.inputs.size(); ++i)
    for (std::size_t j = 0; j < perInput; ++j) {
      Mismatches m;
      Compare(stored.results[i * perInput + j], fresh.results[i * perInput + j], "", m);
      if (m.results == 0) continue;
      ++changed;
      ++changedByClass[InputClass(i) + ", mode " + std::to_string(j / perMode)];
    }
  std::printf("%zu of %zu results changed\n", changed, fresh.results.size());
  for (const auto& [name, count] : changedByClass) std::printf("  %s: %zu\n", name.c_str(), count);
}

TEST(RegressionCorpus, WriteWhenAsked) {
  const char* path = std::getenv("XF_WRITE_CORPUS");
  if (path == nullptr || *path == '\0') GTEST_SKIP() << "XF_WRITE_CORPUS names no file";
  corpus::Corpus c;
  c.inputs = corpus::Inputs();
  c.exponents = corpus::Exponents();
  c.results = corpus::Compute(c.inputs, c.exponents);
  corpus::Corpus stored;
  if (corpus::Read(path, stored) && stored.inputs.size() == c.inputs.size() &&
      stored.exponents == c.exponents)
    ReportChanges(stored, c);
  ASSERT_TRUE(corpus::Write(path, c)) << path;
}

}  // namespace
