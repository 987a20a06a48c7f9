/*
 * Answers the track view's questions about keys and keeps their selection and mark flags. Exact
 * lookups go through FindKey, while the range queries scan in index order from FirstKeyFrom and
 * stop at the first key past the end. Those range results are numbered from the first key found,
 * whose index is returned so the caller can map them back.
 */
#include "controller/key_editing_flags.h"
#include "controller/matrix_key_control.h"

namespace {

// Index of the first key at or after `start` in index order, or the key count.
int FirstKeyFrom(Tab<MatrixKey>& keys, TimeValue start) {
  int i = 0;
  while (i < keys.Count() && keys[i].time < start) ++i;
  return i;
}

}  // namespace

int MatrixKeyControl::KeyIndexAt(TimeValue t) {
  int index = 0;
  return FindKey(t, index) ? index : -1;
}

int MatrixKeyControl::HasKeyAtTime(TimeValue t, uint32_t) {
  int index = 0;
  return FindKey(t, index);
}

// Looks at every key, so the answer holds even while a drag has left them unsorted. With keys at
// 0, 160 and 320 and t at 160, KEY_BEFORE gives 0 and KEY_AFTER gives 320; a key at t itself does
// not count. KEY_BEFORE wins if both bits are set, and keyTime is untouched when nothing is found.
int MatrixKeyControl::AdjacentKeyTime(TimeValue t, uint32_t flags, TimeValue& keyTime) {
  const bool before = flags & KEY_BEFORE;
  if (!before && !(flags & KEY_AFTER)) return 0;
  bool found = false;
  TimeValue best = 0;
  for (const MatrixKey& key : keys) {
    const bool candidate = before ? key.time < t : key.time > t;
    if (candidate && (!found || (before ? key.time > best : key.time < best))) {
      best = key.time;
      found = true;
    }
  }
  if (found) keyTime = best;
  return found ? 1 : 0;
}

// With keys at 0, 100, 200 and 300 and the range 100 to 250, inserts 100 and 200 at the front of
// the table and returns 1. A return of 0 can mean either that key 0 comes first or that no key was
// found.
int MatrixKeyControl::CollectKeyTimes(Tab<TimeValue>& times, TimeValue start, TimeValue end,
                                      uint32_t) {
  const int first = FirstKeyFrom(keys, start);
  if (first == keys.Count()) return 0;
  for (int j = first; j < keys.Count() && keys[j].time <= end; ++j)
    times.Insert(j - first, 1, &keys[j].time);
  return first;
}

int MatrixKeyControl::CollectKeySelection(BitArray& selection, TimeValue start, TimeValue end,
                                          uint32_t) {
  const int first = FirstKeyFrom(keys, start);
  if (first == keys.Count()) return 0;
  // Bit 0 stands for key `first`; bits beyond the keys in range keep their old state.
  for (int j = first; j < keys.Count() && keys[j].time <= end; ++j) {
    if (keys[j].selected)
      selection.Set(j - first);
    else
      selection.Clear(j - first);
  }
  return first;
}

Interval MatrixKeyControl::GetTimeRange(uint32_t flags) {
  if (!(flags & KEY_SELECTED_ONLY)) return KeyRange();
  Interval range = NEVER;
  bool any = false;
  for (const MatrixKey& key : keys) {
    if (!key.selected) continue;
    // Start stays at the first selected key and end moves to the latest one visited, in index
    // order. Without a selected key the result is NEVER.
    range.Set(any ? range.Start() : key.time, key.time);
    any = true;
  }
  return range;
}

int MatrixKeyControl::SelectedKeyCount() {
  int count = 0;
  for (const MatrixKey& key : keys) count += key.selected ? 1 : 0;
  return count;
}

int MatrixKeyControl::MarkedKeyIndex() {
  for (int i = 0; i < keys.Count(); ++i)
    if (keys[i].marked) return i;
  return -1;
}

// The steps run in the order clear, select, deselect, so deselecting wins when both bits are set.
// Each hit index must name an existing key.
void MatrixKeyControl::SelectKeysFromHits(TrackHitTab& hits, uint32_t flags) {
  if (flags & HIT_IGNORE) return;
  if (flags & HIT_CLEAR_ALL)
    for (MatrixKey& key : keys) key.selected = 0;
  if (flags & HIT_SELECT)
    for (const HitRecord& hit : hits) keys[hit.index].selected = 1;
  if (flags & HIT_DESELECT)
    for (const HitRecord& hit : hits) keys[hit.index].selected = 0;
}

// Leaves at most one key marked; an index outside the table clears every mark.
void MatrixKeyControl::MarkKeyAt(int index, int) {
  for (int i = 0; i < keys.Count(); ++i) keys[i].marked = i == index ? 1 : 0;
}
