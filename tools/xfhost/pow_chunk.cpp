/*
 * Gathers matrices, decomposes them in one batch, then raises each to every exponent and appends
 * the results as text. Add only stores; the caller flushes when the chunk is full and once more at
 * the end for the rest.
 */
#include "tools/xfhost/pow_chunk.h"

#include <charconv>
#include <span>

#include "engine/batch_decomposition.h"
#include "tools/xfhost/not_finite.h"

namespace {

constexpr int kNumbersPerMatrix = 12;
// The longest float, such as -1.17549435e-38, takes 15 characters, and its separator makes 16; 12
// of them and one spare give 193.
constexpr std::size_t kMatrixLineSize = kNumbersPerMatrix * 16 + 1;

// The 12 elements in row order, each the shortest decimal that reads back to the same float,
// and a newline; returns the length.
std::size_t FormatMatrixLine(const Matrix3& m, char (&buffer)[kMatrixLineSize]) {
  char* p = buffer;
  char* const end = buffer + sizeof buffer;
  for (int k = 0; k < kNumbersPerMatrix; ++k) {
    if (k > 0) *p++ = ' ';
    p = std::to_chars(p, end, m.m[k / 3][k % 3]).ptr;
  }
  *p++ = '\n';
  return static_cast<std::size_t>(p - buffer);
}

}  // namespace

PowChunk::PowChunk(const std::vector<double>& exponents, PowerMode mode, std::size_t capacity)
    : exponents_(exponents), mode_(mode), capacity_(capacity), decompositions_(capacity) {
  sources_.reserve(capacity);
  tags_.reserve(capacity);
}

void PowChunk::Add(const Matrix3& source, long long tag) {
  sources_.push_back(source);
  tags_.push_back(tag);
}

void PowChunk::Flush(std::string& output, NotFiniteCount& notFinite) {
  // decompositions_ keeps its full size between flushes and only its front is used, so no more
  // than capacity_ matrices may be added before a flush.
  const std::span<PowerDecomposition> decompositions(decompositions_.data(), sources_.size());
  DecomposeAffineBatch(sources_, mode_, decompositions);
  char buffer[kMatrixLineSize];
  for (std::size_t i = 0; i < sources_.size(); ++i) {
    const bool sourceNotFinite = IsNotFinite(sources_[i]);  // whatever the engine makes of it
    for (const double u : exponents_) {
      const Matrix3 result = RaiseAffine(decompositions[i], u);
      if (sourceNotFinite || IsNotFinite(result)) {
        if (notFinite.count++ == 0) notFinite.firstTag = tags_[i];
      }
      output.append(buffer, FormatMatrixLine(result, buffer));
    }
  }
  sources_.clear();
  tags_.clear();
}
