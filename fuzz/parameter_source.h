#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

// Where a decoder takes the parameters of the operations it makes: the fuzzer's bytes, or a
// seeded random stream for the soak.
class ParameterSource {
 public:
  virtual ~ParameterSource() = default;
  virtual uint8_t Byte() = 0;
  // True once a byte source has given all its bytes; a random source never runs dry.
  virtual bool Exhausted() const = 0;

  uint32_t Word() {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w |= uint32_t(Byte()) << (8 * i);
    return w;
  }
  // A value below n; n is at least 1 and small (one byte decides up to 256 choices).
  uint32_t Below(uint32_t n) { return n <= 256 ? Byte() % n : Word() % n; }
  bool Chance(uint32_t inEight) { return Below(8) < inEight; }
  float RawFloat() { return std::bit_cast<float>(Word()); }
  double RawDouble() {
    const uint64_t low = Word();
    return std::bit_cast<double>(low | uint64_t(Word()) << 32);
  }
};

// The bytes of one input; zeros once they run out, so that every input decodes to something.
class ByteSource : public ParameterSource {
 public:
  ByteSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() override { return at_ < size_ ? data_[at_++] : 0; }
  bool Exhausted() const override { return at_ >= size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// splitmix64: small, fast, and the same stream on every machine for one seed.
class RandomSource : public ParameterSource {
 public:
  explicit RandomSource(uint64_t seed) : state_(seed) {}
  uint8_t Byte() override {
    if (left_ == 0) {
      uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
      z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
      z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
      bits_ = z ^ (z >> 31);
      left_ = 8;
    }
    --left_;
    const uint8_t b = uint8_t(bits_);
    bits_ >>= 8;
    return b;
  }
  bool Exhausted() const override { return false; }

 private:
  uint64_t state_;
  uint64_t bits_ = 0;
  int left_ = 0;
};
