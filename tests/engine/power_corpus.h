#pragma once

// The regression corpus of the power engine: input matrices, a list of exponents, and the
// results of both power modes for every pair, as the verified engine computed them. Stored
// little-endian in tests/data/affine_pow_corpus.bin:
//   8 bytes magic, uint32 input count, uint32 exponent count, the exponents as doubles,
//   then per input its 12 floats followed by its results (mode 0 for every exponent in
//   order, then mode 1), 12 floats each. Every float is stored by its bits.

#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/affine_power.h"
#include "hostapi/matrix3.h"

static_assert(std::endian::native == std::endian::little, "the corpus is read as stored");

namespace corpus {

constexpr char kMagic[8] = {'X', 'F', 'P', 'O', 'W', 'C', '0', '1'};
constexpr int kModes = 2;

struct Corpus {
  std::vector<double> exponents;
  std::vector<Matrix3> inputs;
  // For input i, mode k and exponent j: results[(i * kModes + k) * exponents.size() + j].
  std::vector<Matrix3> results;
};

inline std::filesystem::path DefaultPath() {
  return std::filesystem::path(__FILE__).parent_path().parent_path() / "data" /
         "affine_pow_corpus.bin";
}

inline Matrix3 PowerInMode(const Matrix3& m, double u, int mode) {
  return AffinePower(m, PowerModeFrom(mode))(u);
}

// The results of the engine as it is now.
inline std::vector<Matrix3> Compute(const std::vector<Matrix3>& inputs,
                                    const std::vector<double>& exponents) {
  std::vector<Matrix3> results;
  results.reserve(inputs.size() * kModes * exponents.size());
  for (const Matrix3& m : inputs)
    for (int mode = 0; mode < kModes; ++mode)
      for (double u : exponents) results.push_back(PowerInMode(m, u, mode));
  return results;
}

namespace detail {

template <typename T>
void Put(std::string& out, const T& value) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  out.append(bytes, sizeof(T));
}

template <typename T>
bool Take(const std::string& in, std::size_t& pos, T& value) {
  if (in.size() - pos < sizeof(T)) return false;
  std::memcpy(&value, in.data() + pos, sizeof(T));
  pos += sizeof(T);
  return true;
}

inline void PutMatrix(std::string& out, const Matrix3& m) {
  for (int k = 0; k < 12; ++k) Put(out, m.m[k / 3][k % 3]);
}

inline bool TakeMatrix(const std::string& in, std::size_t& pos, Matrix3& m) {
  m.flags = 0;
  for (int k = 0; k < 12; ++k)
    if (!Take(in, pos, m.m[k / 3][k % 3])) return false;
  return true;
}

}  // namespace detail

inline bool Write(const std::filesystem::path& path, const Corpus& c) {
  std::string out(kMagic, sizeof kMagic);
  detail::Put(out, static_cast<uint32_t>(c.inputs.size()));
  detail::Put(out, static_cast<uint32_t>(c.exponents.size()));
  for (double u : c.exponents) detail::Put(out, u);
  const std::size_t perInput = kModes * c.exponents.size();
  for (std::size_t i = 0; i < c.inputs.size(); ++i) {
    detail::PutMatrix(out, c.inputs[i]);
    for (std::size_t r = 0; r < perInput; ++r) detail::PutMatrix(out, c.results[i * perInput + r]);
  }
  std::ofstream file(path, std::ios::binary);
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(file);
}

// False when the file is missing, truncated or not a corpus.
inline bool Read(const std::filesystem::path& path, Corpus& c) {
  std::ifstream file(path, std::ios::binary);
  const std::string in((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (in.size() < sizeof kMagic || std::memcmp(in.data(), kMagic, sizeof kMagic) != 0) return false;
  std::size_t pos = sizeof kMagic;
  uint32_t inputCount = 0, exponentCount = 0;
  if (!detail::Take(in, pos, inputCount) || !detail::Take(in, pos, exponentCount)) return false;
  c.exponents.assign(exponentCount, 0.0);
  for (double& u : c.exponents)
    if (!detail::Take(in, pos, u)) return false;
  const std::size_t perInput = kModes * std::size_t{exponentCount};
  c.inputs.assign(inputCount, Matrix3());
  c.results.assign(inputCount * perInput, Matrix3());
  for (std::size_t i = 0; i < inputCount; ++i) {
    if (!detail::TakeMatrix(in, pos, c.inputs[i])) return false;
    for (std::size_t r = 0; r < perInput; ++r)
      if (!detail::TakeMatrix(in, pos, c.results[i * perInput + r])) return false;
  }
  return pos == in.size();
}

}  // namespace corpus
