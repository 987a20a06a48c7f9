#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/power_decomposition.h"
#include "engine/power_mode.h"
#include "hostapi/matrix3.h"

// Results that are not finite, or whose matrix is not, and the tag of the first matrix with one.
struct NotFiniteCount {
  long long count = 0;
  long long firstTag = -1;  // -1: none
};

// The matrices of `xfhost pow` collected from their lines and decomposed together, which lets
// the decomposition reduce several side by side; each is then raised to every exponent. The
// output lines come matrix by matrix in the order added, then exponent by exponent, each bit for
// bit what a decomposition of that matrix alone gives.
class PowChunk {
 public:
  PowChunk(const std::vector<double>& exponents, PowerMode mode, std::size_t capacity);

  bool Full() const { return sources_.size() == capacity_; }
  // `tag` names the matrix in a NotFiniteCount: its line, say.
  void Add(const Matrix3& source, long long tag);
  // Appends the output lines of the matrices added since the last flush, counts their results
  // that are not finite, and empties the chunk.
  void Flush(std::string& output, NotFiniteCount& notFinite);

 private:
  const std::vector<double>& exponents_;
  PowerMode mode_;
  std::size_t capacity_;
  std::vector<Matrix3> sources_;
  std::vector<long long> tags_;
  std::vector<PowerDecomposition> decompositions_;
};
