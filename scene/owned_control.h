#pragma once

#include <memory>

#include "hostapi/class_desc.h"
#include "hostapi/control.h"
#include "hostapi/reference_target.h"

// The host releases what a module creates only through DeleteThis: the module chose how the
// object was made, so only the module knows how to unmake it.
struct ReleaseWithDeleteThis {
  void operator()(Animatable* object) const { object->DeleteThis(); }
};

using OwnedControl = std::unique_ptr<Control, ReleaseWithDeleteThis>;

// A new controller of `desc`'s class, or null when it makes none (whatever else it made is
// released). `loading` is nonzero for a controller that is about to load its chunks.
inline OwnedControl CreateController(ClassDesc& desc, int loading) {
  std::unique_ptr<Animatable, ReleaseWithDeleteThis> created(desc.Create(loading));
  auto* controller = dynamic_cast<Control*>(created.get());
  if (controller) created.release();
  return OwnedControl(controller);
}

// A copy of `controller` that evaluates as it does, for another thread to use while one thread
// uses the original; null when the module makes none (or memory ran out).
inline OwnedControl CopyController(Control& controller) {
  std::unique_ptr<Animatable, ReleaseWithDeleteThis> copy(controller.Clone(NoRemap()));
  auto* copied = dynamic_cast<Control*>(copy.get());
  if (copied) copy.release();
  return OwnedControl(copied);
}
