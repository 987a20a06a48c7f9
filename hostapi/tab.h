#pragma once

#include <type_traits>
#include <utility>

#include "hostapi/assert1.h"
#include "hostapi/host_export.h"

// The host's growable table: a header followed by fixed-size records. A null table pointer
// is an empty table. The functions take the address of the table pointer, since growing may
// move the table.
struct alignas(16) TabHdr {
  int count;
  int capacity;
};

// Inserts `count` records (copied from `records`, or zeroed when null) at index `at`, moving
// later records up. Returns `at`, or -1 when memory runs out or `at` is outside 0..count
// (reported through assert1); the table is then unchanged.
HOST_API int TBInsertAt(TabHdr** table, int at, int count, const void* records, int recordSize);
// Removes `count` records from index `start`, moving later records down. A range outside the
// table is reported through assert1 and changes nothing. Returns the new count.
HOST_API int TBDelete(TabHdr** table, int start, int count, int recordSize);
// Makes the table hold its first `at` records followed by the `count` given ones. Returns
// the new count, or -1 (table unchanged) when memory runs out or `at` exceeds the count.
HOST_API int TBCopy(TabHdr** table, int at, int count, const void* records, int recordSize);
// Releases the block and nulls the pointer.
HOST_API void zfree(void** block);

inline int TBCount(const TabHdr* table) {
  return table ? table->count : 0;
}
inline void* TBRecords(TabHdr* table) {
  return table ? static_cast<void*>(table + 1) : nullptr;
}

// Typed view of a host table of trivially copyable records, owning its block.
template <class T>
class Tab {
  static_assert(std::is_trivially_copyable_v<T>, "host tables hold plain records");

 public:
  Tab() = default;
  Tab(const Tab&) = delete;
  Tab& operator=(const Tab&) = delete;
  Tab(Tab&& other) noexcept : header_(std::exchange(other.header_, nullptr)) {}
  ~Tab() { Free(); }

  int Count() const { return TBCount(header_); }

  // Bounds-tested access: an index outside the table is reported through assert1 and, if
  // the handler returns, yields a scratch record so that no foreign memory is touched.
  T& operator[](int i) {
    if (i < 0 || i >= Count()) return OutOfRange();
    return Records()[i];
  }
  const T& operator[](int i) const { return const_cast<Tab&>(*this)[i]; }

  int Insert(int at, int count, const T* records) {
    return TBInsertAt(&header_, at, count, records, sizeof(T));
  }
  int Append(int count, const T* records) { return Insert(Count(), count, records); }
  int Delete(int start, int count) { return TBDelete(&header_, start, count, sizeof(T)); }
  // Replaces the contents with a copy of `other`'s records.
  int CopyFrom(const Tab& other) {
    return TBCopy(&header_, 0, other.Count(), other.header_ ? other.Records() : nullptr, sizeof(T));
  }
  void Free() { zfree(reinterpret_cast<void**>(&header_)); }

  T* begin() { return header_ ? Records() : nullptr; }
  T* end() { return begin() + Count(); }
  const T* begin() const { return const_cast<Tab*>(this)->begin(); }
  const T* end() const { return begin() + Count(); }

 private:
  T* Records() const { return static_cast<T*>(TBRecords(header_)); }
  static T& OutOfRange() {
    assert1(__LINE__, __FILE__);
    static T scratch{};
    scratch = T{};
    return scratch;
  }

  TabHdr* header_ = nullptr;
};
