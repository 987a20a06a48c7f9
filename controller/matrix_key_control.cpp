/*
 * Keeps a controller's key table in step with the derived class's segment table, where entry i
 * belongs to key i. Lookups bisect while keyOrder says the times ascend and scan otherwise, so an
 * edit has to keep that state true or reset it. SetKeyValue shows the usual path: find the index,
 * overwrite or insert there, then let the scheme update its segments at that index. A same-class
 * copy takes keys, cache and segments together, while any other source is resampled into keys.
 */
#include "controller/matrix_key_control.h"

#include <algorithm>

int keysPendingSort = 0;

MatrixKeyControl::MatrixKeyControl(int loading) {
  SetORT(ORT_CONSTANT, ORT_BEFORE);
  SetORT(ORT_CONSTANT, ORT_AFTER);
  cachedValue.IdentityMatrix();
  previousValue.IdentityMatrix();
  // A fresh controller without keys is the identity at every time; one made for loading
  // waits for the stored cache.
  cacheValidity = loading ? NEVER : FOREVER;
}

MatrixKeyControl::~MatrixKeyControl() {
  keys.Free();
}

void MatrixKeyControl::DeleteThis() {
  delete this;
}

ReferenceTarget* MatrixKeyControl::Clone(RemapDir&) {
  MatrixKeyControl* copy = NewOfSameClass(1);
  if (!copy) return nullptr;
  if (!copy->CopyStateFrom(*this)) {  // the copy ran out of memory
    copy->DeleteThis();
    return nullptr;
  }
  return copy;
}

void MatrixKeyControl::CopyFrom(Control* from) {
  if (!from || from == this) return;
  auto* other = dynamic_cast<MatrixKeyControl*>(from);
  // Sharing this base is not enough: each scheme fills its own segment table, so CopySegments is
  // only used between controllers with equal class IDs.
  if (other && other->ClassID() == ClassID()) {
    CopyStateFrom(*other);
    NotifyChange();
    return;
  }
  ResampleFrom(from);
}

bool MatrixKeyControl::CopyStateFrom(MatrixKeyControl& other) {
  aflag = other.aflag;
  hostWord = other.hostWord;
  const bool keysCopied = keys.CopyFrom(other.keys) == other.keys.Count();
  keyOrder = KeyOrder::kUnknown;  // checked again on the next lookup
  previousValue = other.previousValue;
  cachedValue = other.cachedValue;
  cacheValidity = other.cacheValidity;
  // CopySegments stands first so that && cannot skip it: after a short key copy the segments are
  // still copied, and the result is false all the same.
  return CopySegments(this, &other) >= 0 && keysCopied;
}

namespace {

bool TimesAscend(const Tab<MatrixKey>& keys) {
  const MatrixKey* k = keys.begin();
  const int count = keys.Count();
  for (int i = 1; i < count; ++i)
    if (k[i - 1].time > k[i].time) return false;
  return true;
}

}  // namespace

bool MatrixKeyControl::KeysKnownSorted() {
  if (keyOrder == KeyOrder::kUnknown)
    keyOrder = TimesAscend(keys) ? KeyOrder::kSorted : KeyOrder::kUnsorted;
  return keyOrder == KeyOrder::kSorted;
}

// Steps past keys that lie exactly at t, where FindKey stops at the first of them: with keys at 0,
// 10, 10, 20 and t = 10 this gives 3 and FindKey gives 1.
int MatrixKeyControl::FirstKeyAfter(TimeValue t) {
  const int count = keys.Count();
  if (KeysKnownSorted()) {
    const MatrixKey* first = keys.begin();
    return int(std::upper_bound(first, first + count, t,
                                [](TimeValue time, const MatrixKey& k) { return time < k.time; }) -
               first);
  }
  int i = 0;
  while (i < count && keys[i].time <= t) ++i;
  return i;
}

int MatrixKeyControl::FindKey(TimeValue t, int& index) {
  const int count = keys.Count();
  int i = 0;
  if (KeysKnownSorted()) {
    // In non-decreasing order the first key at or after t is the lower bound of t.
    const MatrixKey* first = keys.begin();
    i = int(std::lower_bound(first, first + count, t,
                             [](const MatrixKey& k, TimeValue time) { return k.time < time; }) -
            first);
  } else {
    while (i < count && keys[i].time < t) ++i;
  }
  index = i;
  return i < count && keys[i].time == t ? 1 : 0;
}

bool MatrixKeyControl::InsertKeyAt(int index, const MatrixKey& key) {
  const int count = keys.Count();
  if (keys.Insert(index, 1, &key) < 0) return false;
  // The two tables stay index-aligned: a key whose segment entry has no room goes again.
  if (InsertSegment(index) < 0) {
    keys.Delete(index, 1);
    return false;
  }
  // Only the two neighbours of the new key can break the order. The count dates from before the
  // insertion, so index == count means the key went last and has no following key to compare.
  if (keyOrder == KeyOrder::kSorted) {
    const bool afterPrevious = index == 0 || keys[index - 1].time <= key.time;
    const bool beforeNext = index == count || key.time <= keys[index + 1].time;
    if (!afterPrevious || !beforeNext) keyOrder = KeyOrder::kUnsorted;
  }
  return true;
}

// keyOrder can stand: taking a key out never unsorts a sorted table, and a table marked unsorted
// merely goes on being scanned.
void MatrixKeyControl::RemoveKeyRecordAt(int index) {
  keys.Delete(index, 1);
  DeleteSegment(index);
}

void MatrixKeyControl::SetKeyValue(TimeValue t, const Matrix3& m) {
  int index = 0;
  if (FindKey(t, index))
    keys[index].value = m;
  else if (!InsertKeyAt(index, MatrixKey(t, m)))
    return;  // no memory for the key: the keys stay as they were
  UpdateSegmentsAt(index);
}

void MatrixKeyControl::TransformAllKeys(const Matrix3& m) {
  // All values change before the first segment is computed, so no segment is built from one old
  // and one new key.
  for (MatrixKey& key : keys) key.value = key.value * m;
  RecomputeAllSegments();
}

void MatrixKeyControl::RecomputeAllSegments() {
  for (int i = 0; i < keys.Count(); ++i) ComputeSegment(i);
}

void MatrixKeyControl::SortKeys() {
  std::sort(keys.begin(), keys.end(),
            [](const MatrixKey& a, const MatrixKey& b) { return a.time < b.time; });
  keyOrder = KeyOrder::kSorted;
}

void MatrixKeyControl::NotifyChange() {
  NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE, NOTIFY_ALL, true, nullptr);
}
