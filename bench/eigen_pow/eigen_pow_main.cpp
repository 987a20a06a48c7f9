// xf_eigen_pow: the peer of `xfhost pow` for tools/run-benchmarks.sh. Reads the same lines (12
// numbers, blank lines and # comments skipped), raises each matrix to every exponent by Eigen's
// logarithm and exponential (the logarithm once a matrix) and writes the lines `xfhost pow`
// writes, each number the shortest decimal that reads back to the same float.
//
//   xf_eigen_pow --exponent 0.5[,u2,...] < lines > powers

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "eigen_peers.h"
#include "hostapi/matrix3.h"

namespace {

constexpr int kNumbers = 12;
constexpr std::size_t kOutputChunk = 1 << 16;

bool IsSeparator(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == ',';
}

// False for a line to skip; on a line that is not 12 numbers, `bad` is set.
bool ParseLine(std::string_view line, Matrix3& m, bool& bad) {
  int count = 0;
  std::size_t pos = 0;
  bad = false;
  while (pos < line.size()) {
    if (IsSeparator(line[pos])) {
      ++pos;
      continue;
    }
    if (count == 0 && line[pos] == '#') return false;
    float value = 0.0f;
    const auto [end, ec] = std::from_chars(line.data() + pos, line.data() + line.size(), value);
    if (ec != std::errc() || count == kNumbers) {
      bad = true;
      return false;
    }
    m.m[count / 3][count % 3] = value;
    ++count;
    pos = static_cast<std::size_t>(end - line.data());
  }
  bad = count != 0 && count != kNumbers;
  return count == kNumbers;
}

void AppendLine(const Matrix3& m, std::string& out) {
  char buffer[kNumbers * 16 + 1];
  char* p = buffer;
  for (int k = 0; k < kNumbers; ++k) {
    if (k > 0) *p++ = ' ';
    p = std::to_chars(p, buffer + sizeof buffer, m.m[k / 3][k % 3]).ptr;
  }
  *p++ = '\n';
  out.append(buffer, p);
}

bool ParseExponents(int argc, char** argv, std::vector<double>& exponents) {
  if (argc != 3 || std::strcmp(argv[1], "--exponent") != 0) return false;
  std::string_view list = argv[2];
  while (!list.empty()) {
    const std::size_t comma = std::min(list.find(','), list.size());
    double u = 0.0;
    const auto [end, ec] = std::from_chars(list.data(), list.data() + comma, u);
    if (ec != std::errc() || end != list.data() + comma) return false;
    exponents.push_back(u);
    list.remove_prefix(std::min(comma + 1, list.size()));
  }
  return !exponents.empty();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<double> exponents;
  if (!ParseExponents(argc, argv, exponents)) {
    std::fprintf(stderr, "usage: xf_eigen_pow --exponent U[,U...] < lines\n");
    return 2;
  }
  std::ios::sync_with_stdio(false);
  std::string line, out;
  long long number = 0;
  while (std::getline(std::cin, line)) {
    ++number;
    Matrix3 m;
    bool bad = false;
    if (!ParseLine(line, m, bad)) {
      if (!bad) continue;
      std::fwrite(out.data(), 1, out.size(), stdout);
      std::fprintf(stderr, "xf_eigen_pow: line %lld: expected 12 numbers\n", number);
      return 2;
    }
    const EigenLogExpPowers powers(m);
    for (const double u : exponents) AppendLine(powers(u), out);
    if (out.size() >= kOutputChunk) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
