/*
 * Sends failed assertions to a replaceable handler, which by default prints the place and aborts.
 */
#include "hostapi/assert1.h"

#include <cstdio>
#include <cstdlib>

namespace {

void ReportAndAbort(int line, const char* file) {
  std::fprintf(stderr, "assertion failed: %s, line %d\n", file ? file : "?", line);
  std::abort();
}

AssertHandler currentHandler = ReportAndAbort;

}  // namespace

void assert1(int line, const char* file) {
  currentHandler(line, file);
}

AssertHandler SetAssertHandler(AssertHandler handler) {
  AssertHandler previous = currentHandler;
  // Null brings back the default, so currentHandler can be called without a check.
  currentHandler = handler ? handler : ReportAndAbort;
  return previous;
}
