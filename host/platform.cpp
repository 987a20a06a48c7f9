/*
 * Counts the calls to two control setup functions and reports the totals; neither function sets
 * anything up.
 */
#include "hostapi/platform.h"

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
