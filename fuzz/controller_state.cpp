/*
 * Reduces a controller to data that can be compared: the bytes of its fields, the bytes of its own
 * save, and its values at a list of times. StateBytes appends one field after another to a flat
 * vector, with the scheme's segment table last when the class is known. ProbeTimes picks times
 * through the Control interface alone, and Probe evaluates them in that order, so one list can
 * serve two controllers.
 */
#include "fuzz/controller_state.h"

#include <algorithm>
#include <cstring>

#include "host/scene_file.h"
#include "schemes/linear_transform.h"
#include "schemes/smooth_transform.h"

namespace {

// Keys probed from each end of the key table: enough to reach both ends and the segments
// next to them without letting a long table make every probe slow.
constexpr int kProbedKeysPerEnd = 4;

template <class T>
void Append(std::vector<uint8_t>& out, const T& value) {
  const auto* p = reinterpret_cast<const uint8_t*>(&value);
  out.insert(out.end(), p, p + sizeof(T));
}

const SegmentTable* SegmentsOf(MatrixKeyControl& c) {
  if (auto* linear = dynamic_cast<LinearTransform*>(&c)) return &linear->segments;
  if (auto* smooth = dynamic_cast<SmoothTransform*>(&c)) return &smooth->segments;
  return nullptr;
}

// Takes a 64-bit sum, so that arithmetic past either end of time is clamped before it is narrowed.
TimeValue Saturated(int64_t t) {
  return TimeValue(std::clamp<int64_t>(t, TIME_NegInfinity, TIME_PosInfinity));
}

}  // namespace

std::vector<uint8_t> StateBytes(MatrixKeyControl& c) {
  std::vector<uint8_t> out;
  Append(out, c.aflag);
  Append(out, c.hostWord);
  Append(out, c.previousValue);
  Append(out, c.cachedValue);
  Append(out, c.cacheValidity);
  Append(out, c.keys.Count());
  for (const MatrixKey& key : c.keys) {
    Append(out, key.time);
    Append(out, key.duration);
    Append(out, key.value);
    Append(out, key.selected);
    Append(out, key.marked);
  }
  if (const SegmentTable* segments = SegmentsOf(c)) {
    Append(out, segments->Count());
    for (const Matrix3& entry : *segments) Append(out, entry);
  }
  return out;
}

std::vector<uint8_t> SavedBytes(MatrixKeyControl& c) {
  MemorySave save;
  c.Save(&save);
  return save.Bytes();
}

int SegmentCount(MatrixKeyControl& c) {
  const SegmentTable* segments = SegmentsOf(c);
  return segments ? segments->Count() : -1;
}

std::vector<TimeValue> ProbeTimes(Control& c) {
  std::vector<TimeValue> times = {0, TIME_NegInfinity, TIME_PosInfinity};
  const int count = c.KeyCount();
  if (count == 0) return times;
  std::vector<int64_t> keyTimes;
  for (int i = 0; i < count; ++i) {
    // With more than eight keys the index jumps once: for 20 keys the loop visits 0 to 3, then 16
    // to 19.
    if (i == kProbedKeysPerEnd && count > 2 * kProbedKeysPerEnd) i = count - kProbedKeysPerEnd;
    keyTimes.push_back(c.KeyTimeAt(i));
  }
  for (size_t i = 0; i < keyTimes.size(); ++i) {
    times.push_back(TimeValue(keyTimes[i]));
    if (i + 1 == keyTimes.size()) break;
    const int64_t step = keyTimes[i + 1] - keyTimes[i];
    times.push_back(Saturated(keyTimes[i] + step / 2));
    times.push_back(Saturated(keyTimes[i] + step / 4));
  }
  const int64_t first = keyTimes.front(), last = keyTimes.back();
  const int64_t span = last - first;
  // Keys at 0 and 160 give -1, 161, -167, 253 and 640; a single key has span 0, which leaves
  // offsets of -1, 1, -7, 13 and 0.
  for (int64_t t : {first - 1, last + 1, first - span - 7, last + span / 2 + 13, last + 3 * span})
    times.push_back(Saturated(t));
  return times;
}

std::vector<Matrix3> Probe(Control& c, const std::vector<TimeValue>& times) {
  std::vector<Matrix3> values;
  values.reserve(times.size());
  for (TimeValue t : times) {
    Matrix3 m(1);
    // Matrix and validity start afresh for each time, so no result feeds the next one.
    Interval valid = FOREVER;
    c.EvaluateAt(t, &m, valid, CTRL_ABSOLUTE);
    values.push_back(m);
  }
  return values;
}
