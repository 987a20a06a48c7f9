/*
 * Default behaviour of an Animatable that has no keys: counts and flags are 0, key indices are -1,
 * the time range is NEVER, and the editing methods do nothing. Save and Load report success
 * without touching the stream.
 */
#include "hostapi/animatable.h"

TimeMap::~TimeMap() = default;

Animatable::~Animatable() = default;

void Animatable::ClassDisplayName(CStr& name) {
  name = "";
}
Class_ID Animatable::ClassID() {
  return {};
}
SClass_ID Animatable::SuperClassID() {
  return 0;
}
// The object must have been made with new, and the caller must not touch it afterwards.
void Animatable::DeleteThis() {
  delete this;
}

int Animatable::KeyCount() {
  return 0;
}
// 0 is also a valid time, so only KeyCount tells that there is no key.
TimeValue Animatable::KeyTimeAt(int) {
  return 0;
}
// -1, because 0 would name the first key.
int Animatable::KeyIndexAt(TimeValue) {
  return -1;
}
// The time passed by reference is left unwritten; callers must look at the result first.
int Animatable::AdjacentKeyTime(TimeValue, uint32_t, TimeValue&) {
  return 0;
}
void Animatable::CopyKeyToTime(TimeValue, TimeValue, uint32_t) {}
void Animatable::RemoveKeyAtTime(TimeValue) {}
int Animatable::HasKeyAtTime(TimeValue, uint32_t) {
  return 0;
}
int Animatable::CollectKeyTimes(Tab<TimeValue>&, TimeValue, TimeValue, uint32_t) {
  return 0;
}
int Animatable::CollectKeySelection(BitArray&, TimeValue, TimeValue, uint32_t) {
  return 0;
}
Interval Animatable::GetTimeRange(uint32_t) {
  return NEVER;
}
void Animatable::MapKeys(TimeMap*, uint32_t) {}
void Animatable::RemoveKeys(uint32_t) {}
void Animatable::RemoveKeyAt(int) {}
void Animatable::SelectKeysFromHits(TrackHitTab&, uint32_t) {}
int Animatable::IsKeySelectedAt(int) {
  return 0;
}
void Animatable::MarkKeyAt(int, int) {}
int Animatable::MarkedKeyIndex() {
  return -1;
}
int Animatable::SelectedKeyCount() {
  return 0;
}
void Animatable::DuplicateSelectedKeys(int) {}
void Animatable::AddKeyAtTime(TimeValue, uint32_t) {}
int Animatable::HitTestKeys(TrackHitTab&, const Box2&, const Rect&, float, int, uint32_t) {
  return 1;
}
int Animatable::DrawKeys(void*, HDC, const Rect&, const Rect&, float, int, uint32_t) {
  return 1;
}
void Animatable::MouseCycleCompleted(TimeValue) {}
IOResult Animatable::Save(ISave*) {
  return IO_OK;
}
IOResult Animatable::Load(ILoad*) {
  return IO_OK;
}
