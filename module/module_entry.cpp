// The module's face to the host: the entry point that the loader calls, the four library
// functions through which the host finds the two controller classes, and the optional
// preparation of many evaluations at once.

#include <type_traits>

#include "controller/prepare_evaluations.h"
#include "hostapi/platform.h"
#include "hostapi/prepare_evaluations.h"
#include "module/transform_class_desc.h"
#include "schemes/linear_transform.h"
#include "schemes/smooth_transform.h"

#define MODULE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

bool controlsInitialised = false;
TransformClassDesc<LinearTransform> LinearTransformClassDesc;
TransformClassDesc<SmoothTransform> SmoothTransformClassDesc;

}  // namespace

// Whatever the reason of the call, the first one initialises the controls, and every call
// succeeds.
MODULE_EXPORT int DllMain(HINSTANCE instance, unsigned long /*reason*/, void* /*reserved*/) {
  if (controlsInitialised) return 1;
  controlsInitialised = true;
  InitCustomControls(instance);
  InitCommonControls();
  return 1;
}

MODULE_EXPORT const char* LibDescription() {
  return "Generic Affine Matrix oriented Transform Controllers";
}

MODULE_EXPORT int LibNumberClasses() {
  return 2;
}

MODULE_EXPORT ClassDesc* LibClassDesc(int index) {
  switch (index) {
    case 0:
      return &LinearTransformClassDesc;
    case 1:
      return &SmoothTransformClassDesc;
    default:
      return nullptr;
  }
}

// The host interface version the module is built for.
MODULE_EXPORT unsigned long LibVersion() {
  return 0x09C40500;
}

// The preparation only saves work: when memory for it runs out, nothing is prepared and each
// evaluation does its own.
MODULE_EXPORT std::size_t LibPrepareEvaluations(Control* const* controllers, const TimeValue* times,
                                                std::size_t count) {
  static_assert(std::is_same_v<decltype(&LibPrepareEvaluations), PrepareEvaluationsFn>);
  try {
    return PrepareEvaluations({controllers, count}, {times, count});
  } catch (...) {
    return 0;
  }
}
