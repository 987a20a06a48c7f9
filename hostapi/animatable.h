#pragma once

#include <cstdint>

#include "hostapi/bit_array.h"
#include "hostapi/class_id.h"
#include "hostapi/cstr.h"
#include "hostapi/gdi.h"
#include "hostapi/host_export.h"
#include "hostapi/interval.h"
#include "hostapi/point3.h"
#include "hostapi/scene_stream.h"
#include "hostapi/tab.h"

class TimeMap;
struct HitRecord;
using TrackHitTab = Tab<HitRecord>;

// One hit of a track view hit test: the key index and the flags of the test that found it.
struct HitRecord {
  int32_t index = 0;
  uint32_t flags = 0;
};

// The host's time map: the mapping of a key drag.
class HOST_API TimeMap {
 public:
  virtual ~TimeMap();
  virtual TimeValue Map(TimeValue t) = 0;
};

// Root of the host's object model. Holds the host flag word; every key operation of the
// track view has a default that reports no keys and changes nothing.
class HOST_API Animatable {
 public:
  Animatable() = default;
  Animatable(const Animatable&) = delete;
  Animatable& operator=(const Animatable&) = delete;
  virtual ~Animatable();

  virtual void ClassDisplayName(CStr& name);
  virtual Class_ID ClassID();
  virtual SClass_ID SuperClassID();
  // Destroys the object; the host owns every object and releases it only this way.
  virtual void DeleteThis();

  virtual int KeyCount();
  virtual TimeValue KeyTimeAt(int index);
  virtual int KeyIndexAt(TimeValue t);
  virtual int AdjacentKeyTime(TimeValue t, uint32_t flags, TimeValue& keyTime);
  virtual void CopyKeyToTime(TimeValue source, TimeValue target, uint32_t flags);
  virtual void RemoveKeyAtTime(TimeValue t);
  virtual int HasKeyAtTime(TimeValue t, uint32_t flags);
  virtual int CollectKeyTimes(Tab<TimeValue>& times, TimeValue start, TimeValue end,
                              uint32_t flags);
  virtual int CollectKeySelection(BitArray& selection, TimeValue start, TimeValue end,
                                  uint32_t flags);
  virtual Interval GetTimeRange(uint32_t flags);
  virtual void MapKeys(TimeMap* map, uint32_t flags);
  virtual void RemoveKeys(uint32_t flags);
  virtual void RemoveKeyAt(int index);
  virtual void SelectKeysFromHits(TrackHitTab& hits, uint32_t flags);
  virtual int IsKeySelectedAt(int index);
  virtual void MarkKeyAt(int index, int unused);
  virtual int MarkedKeyIndex();
  virtual int SelectedKeyCount();
  virtual void DuplicateSelectedKeys(int offset);
  virtual void AddKeyAtTime(TimeValue t, uint32_t flags);
  // Track view: hits of the keys whose dots lie in hitRect, and drawing of the dots.
  virtual int HitTestKeys(TrackHitTab& hits, const Box2& hitRect, const Rect& trackRect, float zoom,
                          int scroll, uint32_t flags);
  virtual int DrawKeys(void* unused, HDC dc, const Rect& trackRect, const Rect& paintRect,
                       float zoom, int scroll, uint32_t flags);
  virtual void MouseCycleCompleted(TimeValue t);
  // The object's own data in the scene file.
  virtual IOResult Save(ISave* stream);
  virtual IOResult Load(ILoad* stream);

  uint32_t aflag = 0;  // the host flag word
  void SetAFlag(uint32_t mask) { aflag |= mask; }
  void ClearAFlag(uint32_t mask) { aflag &= ~mask; }
  bool TestAFlag(uint32_t mask) const { return (aflag & mask) != 0; }
};
