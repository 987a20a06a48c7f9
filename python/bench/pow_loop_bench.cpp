// The C++ loop that xfcontrollers.pow is measured against: the same matrices, read from a file
// of float32 values (12 per matrix, in row order), each raised to the same exponent.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "engine/affine_power.h"

namespace {

std::vector<Matrix3> ReadMatrices(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<Matrix3> matrices;
  float e[12];
  while (in.read(reinterpret_cast<char*>(e), sizeof e)) {
    Matrix3 m;
    for (int k = 0; k < 12; ++k) m.m[k / 3][k % 3] = e[k];
    matrices.push_back(m);
  }
  return matrices;
}

// Seconds for one pass, the results kept so that the work cannot be dropped.
double TimePass(const std::vector<Matrix3>& sources, double u, std::vector<Matrix3>& results) {
  const auto start = std::chrono::steady_clock::now();
  for (size_t i = 0; i < sources.size(); ++i)
    results[i] = AffinePower(sources[i], PowerMode::kRotateNegatives)(u);
  const auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(end - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: pow_loop_bench MATRICES.f32 EXPONENT [PASSES]\n");
    return 2;
  }
  const std::vector<Matrix3> sources = ReadMatrices(argv[1]);
  const double u = std::atof(argv[2]);
  const int passes = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  if (sources.empty()) {
    std::fprintf(stderr, "pow_loop_bench: %s holds no matrices\n", argv[1]);
    return 2;
  }
  std::vector<Matrix3> results(sources.size());
  double best = 1e300;
  for (int p = 0; p < passes; ++p) best = std::min(best, TimePass(sources, u, results));
  float sum = 0.0f;
  for (const Matrix3& m : results) sum += m.m[3][0];
  std::printf("%zu matrices, best of %d passes: %.6f s, %.0f matrices/s (checksum %g)\n",
              sources.size(), passes, best, double(sources.size()) / best, double(sum));
  return 0;
}
