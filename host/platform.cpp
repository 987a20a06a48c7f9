/*
 * Counts the calls to the two start-up functions, which do nothing else, and hands the counts
 * back.
 */
#include "hostapi/platform.h"

#include "host/platform_counters.h"

namespace {
int customControlInits = 0;
int commonControlInits = 0;
}  // namespace

void InitCustomControls(HINSTANCE) {
  ++customControlInits;
}
void InitCommonControls() {
  ++commonControlInits;
}
int CustomControlInitCount() {
  return customControlInits;
}
int CommonControlInitCount() {
  return commonControlInits;
}
