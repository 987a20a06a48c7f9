#pragma once

#include "hostapi/matrix3.h"
#include "hostapi/tab.h"

// The per-key table of a scheme: one Matrix3 per key, index-aligned with the key table.
using SegmentTable = Tab<Matrix3>;

// A new entry is the identity with flags word 0 until the scheme computes it: a defined
// value, since an evaluation during a key drag may read it first.
inline int InsertSegmentEntry(SegmentTable& segments, int index) {
  Matrix3 entry(1);
  entry.flags = 0;
  return segments.Insert(index, 1, &entry);
}

inline int DeleteSegmentEntry(SegmentTable& segments, int index) {
  return segments.Delete(index, 1);
}
