#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "hostapi/kept_memory.h"
#include "hostapi/matrix3.h"

// Whether a kept value was made from this very key: a matrix by its bits, flags word
// included, so that no edit of the keys can leave a stale value in use.
inline bool SameKeptKey(const Matrix3& a, const Matrix3& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}
template <class Key>
bool SameKeptKey(const Key& a, const Key& b) {
  return a == b;
}

// Values a controller keeps to evaluate faster (decompositions, segment blends), each found
// by the key it was made from. The first kFree entries are part of the object; up to kMost in
// all are kept while the host's kept-memory budget allows, each further entry taken from the
// budget and given back with the object. When no entry can be added, the least recently used
// one makes room. Used by one thread at a time, as its controller is.
template <class Key, class Value, int kFree, int kMost>
class KeptValues {
  static_assert(0 < kFree && kFree <= kMost);

 public:
  KeptValues() = default;
  KeptValues(const KeptValues&) = delete;
  KeptValues& operator=(const KeptValues&) = delete;
  ~KeptValues() { ReleaseKeptMemory(std::size_t(extraCount_) * sizeof(Entry)); }

  // The value kept for key, or null.
  Value* Find(const Key& key) {
    if (last_ && SameKeptKey(last_->key, key)) return Use(*last_);
    for (Entry& e : fixed_)
      if (e.lastUse != 0 && SameKeptKey(e.key, key)) return Use(e);
    for (int k = 0; k < extraCount_; ++k)
      if (SameKeptKey(extra_[k]->key, key)) return Use(*extra_[k]);
    return nullptr;
  }

  // The entry for key's value, which the caller then fills: an unused or a new one while the
  // limits allow, else the least recently used.
  Value& Slot(const Key& key) {
    Entry* e = Unused();
    if (!e) e = Added();
    if (!e) e = Oldest();
    e->key = key;
    return *Use(*e);
  }

  // The number of entries, for tests and reports.
  int Count() const {
    int n = extraCount_;
    for (const Entry& e : fixed_) n += e.lastUse != 0;
    return n;
  }

 private:
  struct Entry {
    Key key{};
    Value value{};
    uint64_t lastUse = 0;  // 0: never used
  };

  Value* Use(Entry& e) {
    e.lastUse = ++clock_;
    last_ = &e;
    return &e.value;
  }

  Entry* Unused() {
    for (Entry& e : fixed_)
      if (e.lastUse == 0) return &e;
    return nullptr;
  }

  Entry* Added() {
    if (extraCount_ == kMost - kFree || !ReserveKeptMemory(sizeof(Entry))) return nullptr;
    Entry* e = new (std::nothrow) Entry();
    if (!e) {
      ReleaseKeptMemory(sizeof(Entry));
      return nullptr;
    }
    extra_[extraCount_++].reset(e);
    return e;
  }

  Entry* Oldest() {
    Entry* oldest = &fixed_[0];
    for (Entry& e : fixed_)
      if (e.lastUse < oldest->lastUse) oldest = &e;
    for (int k = 0; k < extraCount_; ++k)
      if (extra_[k]->lastUse < oldest->lastUse) oldest = extra_[k].get();
    return oldest;
  }

  Entry fixed_[kFree];
  std::unique_ptr<Entry> extra_[kMost - kFree];
  int extraCount_ = 0;
  Entry* last_ = nullptr;
  uint64_t clock_ = 0;
};
