#pragma once

#include <vector>

#include "hostapi/animatable.h"

class ReferenceTarget;

using PartID = uint32_t;
using RefMessage = int;
using RefResult = int;
inline constexpr RefResult REF_FAIL = 0;
inline constexpr RefResult REF_SUCCEED = 1;
inline constexpr PartID PART_ALL = 0xfff;
inline constexpr RefMessage REFMSG_CHANGE = 0x50;
// The superclass filter that addresses every dependent.
inline constexpr SClass_ID NOTIFY_ALL = 0xfffffff0;

// Everything a change notification carries, as the sender passed it.
struct RefNotification {
  Interval changeInterval;
  PartID partMask = 0;
  RefMessage message = 0;
  SClass_ID filter = NOTIFY_ALL;
  bool propagate = true;
  ReferenceTarget* target = nullptr;  // as passed; null means the sender itself
  ReferenceTarget* sender = nullptr;
};

// An object that depends on others and hears of their changes.
class HOST_API ReferenceMaker : public Animatable {
 public:
  ~ReferenceMaker() override;

  virtual RefResult ReferenceChanged(Interval changeInterval, ReferenceTarget* target, PartID& part,
                                     RefMessage message);
  // Delivery point of a notification; the default passes it to ReferenceChanged.
  virtual RefResult NotifyRefChanged(const RefNotification& notification);

  // Starts or stops hearing of `target`'s changes.
  void DependOn(ReferenceTarget* target);
  void StopDependingOn(ReferenceTarget* target);

 private:
  friend class ReferenceTarget;
  std::vector<ReferenceTarget*> targets_;
};

// How a clone remaps references; this host keeps every reference as it is.
class HOST_API RemapDir {
 public:
  virtual ~RemapDir();
  virtual ReferenceTarget* Remap(ReferenceTarget* target) { return target; }
};
HOST_API RemapDir& NoRemap();

// An object that others can depend on.
class HOST_API ReferenceTarget : public ReferenceMaker {
 public:
  ~ReferenceTarget() override;

  virtual ReferenceTarget* Clone(RemapDir& remap);

  // Delivers the notification to every dependent the filter addresses; with `propagate`,
  // a dependent that is itself a target passes it on to its own dependents.
  RefResult NotifyDependents(Interval changeInterval, PartID partMask, RefMessage message,
                             SClass_ID filter = NOTIFY_ALL, bool propagate = true,
                             ReferenceTarget* target = nullptr);

  int DependentCount() const { return static_cast<int>(dependents_.size()); }

  // One word of host bookkeeping, zero when constructed; copies of an object carry it.
  uint32_t hostWord = 0;

 private:
  friend class ReferenceMaker;
  RefResult Deliver(const RefNotification& notification);
  std::vector<ReferenceMaker*> dependents_;
  bool notifying_ = false;
};
