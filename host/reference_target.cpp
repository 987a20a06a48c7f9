/*
 * Maintains a dependency graph in which makers list their targets and targets list their
 * dependents. Both lists change together, and each destructor removes its object from the lists at
 * the other end. A change enters through NotifyDependents, and Deliver hands it to each
 * dependent's ReferenceChanged by way of NotifyRefChanged. Dependents that are targets themselves
 * can pass it on to their own dependents.
 */
#include "hostapi/reference_target.h"

#include <algorithm>

namespace {

template <class T>
void EraseOne(std::vector<T*>& list, T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

}  // namespace

ReferenceMaker::~ReferenceMaker() {
  for (ReferenceTarget* target : targets_) EraseOne(target->dependents_, this);
}

RefResult ReferenceMaker::ReferenceChanged(Interval, ReferenceTarget*, PartID&, RefMessage) {
  return REF_SUCCEED;
}

RefResult ReferenceMaker::NotifyRefChanged(const RefNotification& n) {
  // ReferenceChanged takes the part mask by reference, so it gets a copy; what one dependent
  // changes in it does not reach the next.
  PartID part = n.partMask;
  return ReferenceChanged(n.changeInterval, n.sender, part, n.message);
}

void ReferenceMaker::DependOn(ReferenceTarget* target) {
  // A repeated target is ignored, so a single StopDependingOn undoes any number of DependOn calls.
  if (!target || std::find(targets_.begin(), targets_.end(), target) != targets_.end()) return;
  targets_.push_back(target);
  target->dependents_.push_back(this);
}

void ReferenceMaker::StopDependingOn(ReferenceTarget* target) {
  if (!target) return;
  EraseOne(targets_, target);
  EraseOne(target->dependents_, static_cast<ReferenceMaker*>(this));
}

RemapDir::~RemapDir() = default;

RemapDir& NoRemap() {
  static RemapDir identity;
  return identity;
}

ReferenceTarget::~ReferenceTarget() {
  for (ReferenceMaker* dependent : dependents_) EraseOne(dependent->targets_, this);
}

ReferenceTarget* ReferenceTarget::Clone(RemapDir&) {
  return nullptr;
}

RefResult ReferenceTarget::NotifyDependents(Interval changeInterval, PartID partMask,
                                            RefMessage message, SClass_ID filter, bool propagate,
                                            ReferenceTarget* target) {
  RefNotification n{changeInterval, partMask, message, filter, propagate, target, this};
  return Deliver(n);
}

RefResult ReferenceTarget::Deliver(const RefNotification& n) {
  // A dependency cycle would otherwise pass the notification round for ever.
  if (notifying_) return REF_SUCCEED;
  // While this is set, a further notification from the same target is dropped and still reports
  // success.
  notifying_ = true;
  // A dependent may stop depending while it hears the news, so walk a copy.
  const std::vector<ReferenceMaker*> dependents = dependents_;
  for (ReferenceMaker* dependent : dependents) {
    // A dependent that the filter skips does not pass the message on either, so whatever is
    // reachable only through it hears nothing.
    if (n.filter != NOTIFY_ALL && dependent->SuperClassID() != n.filter) continue;
    const RefResult result = dependent->NotifyRefChanged(n);
    auto* further = dynamic_cast<ReferenceTarget*>(dependent);
    // A result other than REF_SUCCEED ends this branch only; the remaining dependents are still
    // told.
    if (n.propagate && further && result == REF_SUCCEED) {
      RefNotification passed = n;
      // Each hop names itself as sender, so a dependent sees the target it depends on directly,
      // not the origin of the change.
      passed.sender = further;
      further->Deliver(passed);
    }
  }
  notifying_ = false;
  return REF_SUCCEED;
}
