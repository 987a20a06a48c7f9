/*
 * Packs bits into 64-bit words, and each access checks its index through Valid before touching a
 * word.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "hostapi/assert1.h"

// A fixed-size array of bits; indexes outside it are reported through assert1 and ignored.
class BitArray {
 public:
  BitArray() = default;
  explicit BitArray(int size) { SetSize(size); }

  int GetSize() const { return size_; }
  // Clears all bits, even when the size stays the same. Rounding up gives 65 bits (65 + 63) / 64 =
  // 2 words, and a negative size counts as zero.
  void SetSize(int size) {
    size_ = size < 0 ? 0 : size;
    words_.assign((size_ + 63) / 64, 0);
  }
  void Set(int i) {
    if (Valid(i)) words_[i / 64] |= Bit(i);
  }
  void Clear(int i) {
    if (Valid(i)) words_[i / 64] &= ~Bit(i);
  }
  bool operator[](int i) const { return Valid(i) && (words_[i / 64] & Bit(i)) != 0; }

 private:
  static uint64_t Bit(int i) { return uint64_t{1} << (i % 64); }
  bool Valid(int i) const {
    if (i >= 0 && i < size_) return true;
    assert1(__LINE__, __FILE__);
    return false;
  }

  int size_ = 0;
  std::vector<uint64_t> words_;
};
