// Writes the regression corpus from the engine as it is, for a change of results that is
// meant, and reports which stored results changed, by class of input and mode, so that the
// commit that stores them can say so:
//   build/release/bin/write_corpus tests/data/affine_pow_corpus.bin

#include <cstdio>
#include <map>
#include <string>

#include "engine/corpus_compare.h"
#include "engine/corpus_inputs.h"
#include "engine/power_corpus.h"

namespace {

using corpus::Compare;
using corpus::InputClass;
using corpus::Mismatches;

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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_corpus FILE\n");
    return 2;
  }
  const char* path = argv[1];
  corpus::Corpus c;
  c.inputs = corpus::Inputs();
  c.exponents = corpus::Exponents();
  c.results = corpus::Compute(c.inputs, c.exponents);
  corpus::Corpus stored;
  if (corpus::Read(path, stored) && stored.inputs.size() == c.inputs.size() &&
      stored.exponents == c.exponents)
    ReportChanges(stored, c);
  if (!corpus::Write(path, c)) {
    std::fprintf(stderr, "write_corpus: %s: cannot write\n", path);
    return 2;
  }
  return 0;
}
