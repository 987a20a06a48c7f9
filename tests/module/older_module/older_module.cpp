// A module built before the optional exports: the entry point and the four library functions
// only, and no classes.

#include "hostapi/class_desc.h"
#include "hostapi/platform.h"

#define MODULE_EXPORT extern "C" __attribute__((visibility("default")))

MODULE_EXPORT int DllMain(HINSTANCE, unsigned long, void*) {
  return 1;
}

MODULE_EXPORT const char* LibDescription() {
  return "An older module";
}

MODULE_EXPORT int LibNumberClasses() {
  return 0;
}

MODULE_EXPORT ClassDesc* LibClassDesc(int) {
  return nullptr;
}

MODULE_EXPORT unsigned long LibVersion() {
  return 0x09C40500;
}
