/*
 * Keeps each record array in one heap block, a TabHdr followed directly by the records; a null
 * pointer is a table with no block yet. Insert and copy check their arguments, let Reserve grow
 * the block and then move raw bytes, so no constructor or destructor of a record runs. Bad
 * arguments are reported through assert1, while a failed growth just returns -1 and leaves the
 * table as it was.
 */
#include "hostapi/tab.h"

#include "host/table_memory.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Rises only when realloc fails; a table refused for passing the int limits is not counted.
thread_local uint64_t growthFailures = 0;

char* RecordsOf(TabHdr* table) {
  return reinterpret_cast<char*>(table + 1);
}

// Makes room for `needed` records; false (table unchanged) when memory runs out.
bool Reserve(TabHdr** table, int needed, int recordSize) {
  const int capacity = *table ? (*table)->capacity : 0;
  if (needed <= capacity) return true;
  // Half as much again plus 4 keeps a run of inserts from reallocating each time: 10 needed gives
  // 19. The 64-bit type lets the checks below see values past int.
  const long long grown = static_cast<long long>(needed) + needed / 2 + 4;
  const long long bytes = sizeof(TabHdr) + grown * recordSize;
  if (grown > std::numeric_limits<int>::max() ||
      bytes > static_cast<long long>(std::numeric_limits<int>::max()))
    return false;
  void* block = std::realloc(*table, static_cast<size_t>(bytes));
  if (!block) {
    ++growthFailures;
    return false;
  }
  const bool fresh = *table == nullptr;
  *table = static_cast<TabHdr*>(block);
  if (fresh) (*table)->count = 0;
  (*table)->capacity = static_cast<int>(grown);
  return true;
}

}  // namespace

uint64_t TableGrowthFailures() {
  return growthFailures;
}

int TBInsertAt(TabHdr** table, int at, int count, const void* records, int recordSize) {
  const int size = TBCount(*table);
  if (at < 0 || at > size || count < 0 || recordSize <= 0) {
    assert1(__LINE__, __FILE__);
    return -1;
  }
  // Compared by subtraction because size + count could itself overflow int.
  if (count > std::numeric_limits<int>::max() - size) return -1;
  if (!Reserve(table, size + count, recordSize)) return -1;
  // With a null table and count 0, Reserve allocates nothing, so there is no block to touch below.
  if (count == 0) return at;
  char* base = RecordsOf(*table);
  std::memmove(base + size_t(at + count) * recordSize, base + size_t(at) * recordSize,
               size_t(size - at) * recordSize);
  if (records)
    std::memcpy(base + size_t(at) * recordSize, records, size_t(count) * recordSize);
  else
    std::memset(base + size_t(at) * recordSize, 0, size_t(count) * recordSize);
  (*table)->count = size + count;
  return at;
}

int TBDelete(TabHdr** table, int start, int count, int recordSize) {
  const int size = TBCount(*table);
  if (start < 0 || count < 0 || start >= size || count > size - start) {
    assert1(__LINE__, __FILE__);
    return size;
  }
  char* base = RecordsOf(*table);
  std::memmove(base + size_t(start) * recordSize, base + size_t(start + count) * recordSize,
               size_t(size - start - count) * recordSize);
  (*table)->count = size - count;
  return size - count;
}

// Overwrites from `at` and ends the table after the copied records: 2 copied at 1 into a table of
// 5 leave 3.
int TBCopy(TabHdr** table, int at, int count, const void* records, int recordSize) {
  const int size = TBCount(*table);
  if (at < 0 || at > size || count < 0 || recordSize <= 0) {
    assert1(__LINE__, __FILE__);
    return -1;
  }
  if (count > std::numeric_limits<int>::max() - at) return -1;
  if (at + count == 0 && *table == nullptr) return 0;
  if (!Reserve(table, at + count, recordSize)) return -1;
  if (count > 0 && records)
    std::memmove(RecordsOf(*table) + size_t(at) * recordSize, records, size_t(count) * recordSize);
  (*table)->count = at + count;
  return at + count;
}

void zfree(void** block) {
  if (!block) return;
  std::free(*block);
  *block = nullptr;
}
