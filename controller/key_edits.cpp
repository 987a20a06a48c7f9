#include "controller/key_editing_flags.h"
#include "controller/matrix_key_control.h"
#include "hostapi/time_value.h"

// Every edit here changes what the keys say about some times, so it also empties the cache:
// a value cached before the edit may no longer be the keys' value.

void MatrixKeyControl::AddKeyAtTime(TimeValue t, uint32_t flags) {
  HoldForUndo();
  int i = 0;
  const bool hit = FindKey(t, i);
  Matrix3 m(1);
  Interval ignored = FOREVER;
  EvaluateAt(t, &m, ignored, CTRL_ABSOLUTE);
  if (hit)
    keys[i].value = m;
  else if (!InsertKeyAt(i, MatrixKey(t, m)))
    return;  // no memory for the key: the keys stay as they were
  UpdateSegmentsAt(i);
  if (flags & ADD_SELECT)
    for (int j = 0; j < keys.Count(); ++j) keys[j].selected = j == i ? 1 : 0;
  if (flags & ADD_MARK) MarkKeyAt(i, 0);
  cacheValidity = NEVER;
  NotifyChange();
}

void MatrixKeyControl::CopyKeyToTime(TimeValue source, TimeValue target, uint32_t) {
  HoldForUndo();
  Matrix3 m;
  Interval ignored = FOREVER;
  EvaluateRaw(source, m, ignored);
  SetKeyValue(target, m);
  cacheValidity = NEVER;
  NotifyChange();
}

void MatrixKeyControl::RemoveKeyAtTime(TimeValue t) {
  HoldForUndo();
  int i = 0;
  if (FindKey(t, i)) {
    RemoveKeyRecordAt(i);
    // After the removal i names the key that followed, or equals the key count if the last key
    // went.
    UpdateSegmentsAt(i);
  }
  cacheValidity = NEVER;
  NotifyChange();
}

void MatrixKeyControl::RemoveKeyAt(int index) {
  HoldForUndo();
  RemoveKeyRecordAt(index);
  UpdateSegmentsAt(index);
  cacheValidity = NEVER;
  NotifyChange();
}

void MatrixKeyControl::RemoveKeys(uint32_t flags) {
  HoldForUndo();
  if (flags & KEY_ALL) {
    for (int i = keys.Count() - 1; i >= 0; --i) RemoveKeyRecordAt(i);
  } else if (flags & KEY_SELECTED_ONLY) {
    // Runs backwards so that a removal shifts only keys already visited.
    for (int i = keys.Count() - 1; i >= 0; --i) {
      if (!keys[i].selected) continue;
      RemoveKeyRecordAt(i);
      UpdateSegmentsAt(i);
    }
  }
  cacheValidity = NEVER;
  NotifyChange();
}

void MatrixKeyControl::MapKeys(TimeMap* map, uint32_t flags) {
  keysPendingSort = 1;
  KeyTimesChanged();
  HoldForUndo();
  const int count = keys.Count();
  if (count == 0) return;
  if (flags & KEY_ALL) {
    for (MatrixKey& key : keys) key.time = map->Map(key.time);
  } else if (flags & KEY_SELECTED_ONLY) {
    const bool backward = flags & KEY_BACKWARD;
    // The shift of the selected key visited last; unselected keys visited before any selected one
    // stay put. With keys at 0, 100 and 200 and the middle one mapped to 130, a forward pass moves
    // 200 to 230, while a backward pass moves 0 to 30.
    int64_t shift = 0;
    for (int n = 0; n < count; ++n) {
      MatrixKey& key = keys[backward ? count - 1 - n : n];
      if (key.selected) {
        const TimeValue old = key.time;
        key.time = map->Map(old);
        shift = int64_t(key.time) - old;
      } else if (flags & KEY_FOLLOW) {
        key.time = static_cast<TimeValue>(key.time + shift);
      }
    }
  }
  cacheValidity = NEVER;
  NotifyChange();
}

void MatrixKeyControl::DuplicateSelectedKeys(int offset) {
  int count = keys.Count();
  const int64_t frame = GetTicksPerFrame();
  keysPendingSort = 1;
  HoldForUndo();
  for (int i = 0; i < count; ++i) {
    if (!keys[i].selected) continue;
    MatrixKey copy = keys[i];
    keys[i].selected = 0;
    keys[i].marked = 0;
    if (offset && i < count - 1) {
      // About halfway to the next key, on a whole frame.
      const int64_t t = copy.time;
      copy.time = static_cast<TimeValue>(t + frame * (((keys[i + 1].time - t) / frame) / 2));
    }
    if (!InsertKeyAt(i, copy)) break;  // no memory for more copies
    ++i;                               // step over the source, now one further on
    ++count;
  }
  cacheValidity = NEVER;
  NotifyChange();
}

void MatrixKeyControl::MouseCycleCompleted(TimeValue) {
  if (keysPendingSort != 1) {
    keysPendingSort = 0;
    return;
  }
  SortKeys();
  // Keys sharing a time merge; a selected key wins over an unselected one.
  for (int k = 1; k < keys.Count();) {
    if (keys[k - 1].time != keys[k].time) {
      ++k;
      continue;
    }
    // k does not advance here, so a longer run of equal times also shrinks to one key. If both
    // keys are selected the earlier stays; if neither is, the later.
    RemoveKeyRecordAt(keys[k - 1].selected ? k : k - 1);
  }
  RecomputeAllSegments();
  cacheValidity = NEVER;
  NotifyChange();
  keysPendingSort = 0;
}

int MatrixKeyControl::ReparentKeys(TimeValue, const Matrix3& oldParent, const Matrix3& newParent,
                                   const Matrix3&) {
  // value * change * newParent equals value * oldParent. The cached value takes the same factor as
  // the keys, so its validity is left alone.
  const Matrix3 change = oldParent * Inverse(newParent);
  cachedValue = cachedValue * change;
  for (MatrixKey& key : keys) key.value = key.value * change;
  RecomputeAllSegments();
  return 1;
}
