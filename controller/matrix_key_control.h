#pragma once

#include "controller/matrix_key.h"
#include "hostapi/control.h"

class DecompositionRequests;

// Module-wide: a key drag left the keys of some controller unsorted; the next
// MouseCycleCompleted of any controller sorts and merges.
extern int keysPendingSort;

// The shared base of both transform controllers: the key table, a one-entry cache of the
// value, and every host controller operation. How the value moves between keys is left to
// eight scheme operations that each derived class fills in.
class MatrixKeyControl : public Control {
 public:
  explicit MatrixKeyControl(int loading);
  ~MatrixKeyControl() override;

  SClass_ID SuperClassID() override { return CTRL_MATRIX3_CLASS_ID; }
  void DeleteThis() override;
  ReferenceTarget* Clone(RemapDir& remap) override;
  void CopyFrom(Control* from) override;

  // Key queries, selection and edits of the track view.
  int KeyCount() override { return keys.Count(); }
  TimeValue KeyTimeAt(int index) override { return keys[index].time; }
  int KeyIndexAt(TimeValue t) override;
  int AdjacentKeyTime(TimeValue t, uint32_t flags, TimeValue& keyTime) override;
  void CopyKeyToTime(TimeValue source, TimeValue target, uint32_t flags) override;
  void RemoveKeyAtTime(TimeValue t) override;
  int HasKeyAtTime(TimeValue t, uint32_t flags) override;
  int CollectKeyTimes(Tab<TimeValue>& times, TimeValue start, TimeValue end,
                      uint32_t flags) override;
  int CollectKeySelection(BitArray& selection, TimeValue start, TimeValue end,
                          uint32_t flags) override;
  Interval GetTimeRange(uint32_t flags) override;
  void MapKeys(TimeMap* map, uint32_t flags) override;
  void RemoveKeys(uint32_t flags) override;
  void RemoveKeyAt(int index) override;
  void SelectKeysFromHits(TrackHitTab& hits, uint32_t flags) override;
  int IsKeySelectedAt(int index) override { return keys[index].selected; }
  void MarkKeyAt(int index, int unused) override;
  int MarkedKeyIndex() override;
  int SelectedKeyCount() override;
  void DuplicateSelectedKeys(int offset) override;
  void AddKeyAtTime(TimeValue t, uint32_t flags) override;
  int HitTestKeys(TrackHitTab& hits, const Box2& hitRect, const Rect& trackRect, float zoom,
                  int scroll, uint32_t flags) override;
  int DrawKeys(void* unused, HDC dc, const Rect& trackRect, const Rect& paintRect, float zoom,
               int scroll, uint32_t flags) override;
  void MouseCycleCompleted(TimeValue t) override;
  IOResult Save(ISave* stream) override;
  IOResult Load(ILoad* stream) override;
  int ReparentKeys(TimeValue t, const Matrix3& oldParent, const Matrix3& newParent,
                   const Matrix3& unused) override;

  // Value path.
  RefResult ReferenceChanged(Interval changeInterval, ReferenceTarget* target, PartID& part,
                             RefMessage message) override;
  void EvaluateAt(TimeValue t, void* val, Interval& valid, int method) override;
  void AssignValueAt(TimeValue t, void* val, int commit, int method) override;

  // Scheme operations.
  virtual MatrixKeyControl* NewOfSameClass(int loading) = 0;
  virtual int CopySegments(MatrixKeyControl* target, MatrixKeyControl* source) = 0;
  virtual int InsertSegment(int index) = 0;
  virtual int DeleteSegment(int index) = 0;
  // The value `seconds` after key `segment`, strictly inside that key's segment.
  virtual Matrix3 EvalSegment(int segment, double seconds) = 0;
  virtual void ComputeSegment(int index) = 0;
  virtual void UpdateSegmentsAt(int index) = 0;
  // The value at t outside the key range [start, end].
  virtual Matrix3 EvalBeyondKeys(TimeValue start, TimeValue end, TimeValue t) = 0;
  // What EvalSegment and EvalBeyondKeys would decompose and the scheme does not keep, asked of
  // `requests`, which hands the decompositions back to be kept; nothing by default. True when
  // the scheme asked for anything.
  virtual bool AskForSegment(int segment, DecompositionRequests& requests);
  virtual bool AskBeyondKeys(TimeValue start, TimeValue end, TimeValue t,
                             DecompositionRequests& requests);

  // Asks for the decompositions that EvaluateAt (t) would make and not find kept, so that those
  // of many controllers can be made together; the value at t is the same whether they are
  // made or not. True when anything was asked for: asking again after those are kept may ask
  // for more that depend on them.
  bool AskDecompositions(TimeValue t, DecompositionRequests& requests);

  // Index of the first key at or after t (the key count if none); returns 1 when that key
  // lies exactly at t. The answer of a scan from the first key in every state: by bisection
  // while the keys are known to be in time order, by the scan itself otherwise.
  int FindKey(TimeValue t, int& index);
  // Index of the first key after t (the key count if none), as a scan from the first key
  // finds it; by bisection too while the keys are known to be in time order.
  int FirstKeyAfter(TimeValue t);
  // Code that moves key times directly, as a drag does, says so here: FindKey then checks
  // the order again before it bisects.
  void KeyTimesChanged() { keyOrder = KeyOrder::kUnknown; }
  // False, with nothing inserted, when the key table or the scheme's table cannot grow.
  bool InsertKeyAt(int index, const MatrixKey& key);
  void RemoveKeyRecordAt(int index);
  // Overwrites the value of the key at t, or inserts a new key there.
  void SetKeyValue(TimeValue t, const Matrix3& m);
  // Every key's value := value * m; then every segment is recomputed.
  void TransformAllKeys(const Matrix3& m);
  // By time, unstable; the segments are left as they are.
  void SortKeys();
  // Takes 64 bits, since the difference of two tick times may not fit in 32.
  static double TicksToSeconds(int64_t ticks) { return double(ticks) / 4800.0; }
  // Tells the dependents that the whole animation may have changed.
  void NotifyChange();
  // Puts this controller's undo record on the host's hold, once per hold.
  void HoldForUndo();

  // The value from the keys alone at t, through the cache.
  void UpdateCache(TimeValue t);
  void EvaluateRaw(TimeValue t, Matrix3& out, Interval& valid);
  // Out-of-range types 5 to 7 (and no value of our own for 6).
  void EvaluateOutOfRange(TimeValue start, TimeValue end, TimeValue t, Matrix3& out,
                          Interval& valid, int type);
  // Raises the linear part to the power x; the translation stays.
  static void ApplyMultiplier(Matrix3& m, float x);
  void ApplySetValue(TimeValue t, void* val, int commit, int method);
  // [first key time, last key time] in index order; empty without keys.
  Interval KeyRange();

  Tab<MatrixKey> keys;
  Matrix3 previousValue;
  Matrix3 cachedValue;
  Interval cacheValidity;
  // Whether the key times are known to be non-decreasing in index order.
  enum class KeyOrder { kUnknown, kSorted, kUnsorted };
  KeyOrder keyOrder = KeyOrder::kSorted;  // an empty table is sorted

 protected:
  // Same-class copy of the animation state: flags, keys, matrices, cache and segments. False
  // when memory ran out before every table was copied.
  bool CopyStateFrom(MatrixKeyControl& other);
  // Resamples a controller of another class into this one.
  void ResampleFrom(Control* other);
  void RecomputeAllSegments();

 private:
  // Settles an unknown key order by one pass over the keys.
  bool KeysKnownSorted();
  // AskDecompositions at a time that the out-of-range types have taken into the key range.
  bool AskInRange(TimeValue t, DecompositionRequests& requests);
};
