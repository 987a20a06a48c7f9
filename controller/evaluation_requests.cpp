// The decompositions an evaluation is about to make, asked for ahead. The time takes the
// path EvaluateAt gives it; only the decompositions the schemes keep are asked for (the
// multiplier's and relative repeat's powers are made for one call and not kept).

#include "controller/control_flags.h"
#include "controller/matrix_key_control.h"
#include "controller/out_of_range.h"

bool MatrixKeyControl::AskForSegment(int, DecompositionRequests&) {
  return false;
}

bool MatrixKeyControl::AskBeyondKeys(TimeValue, TimeValue, TimeValue, DecompositionRequests&) {
  return false;
}

bool MatrixKeyControl::AskDecompositions(TimeValue t, DecompositionRequests& requests) {
  const Interval range = KeyRange();
  if (range.Empty()) return false;
  Interval unused = FOREVER;
  const TimeValue te = ApplyEase(t, unused);
  const TimeValue start = range.Start(), end = range.End();
  if (TestAFlag(kOutOfRangeTypesOff) || range.InInterval(te)) return AskInRange(te, requests);
  switch (GetORT(te > start ? ORT_AFTER : ORT_BEFORE)) {
    case ORT_CYCLE:
    case ORT_LOOP:
    case ORT_RELATIVE_REPEAT:
      return AskInRange(WrapTime(te, start, end), requests);
    case ORT_OSCILLATE:
      return AskInRange(PingPongTime(te, start, end), requests);
    case ORT_LINEAR:
      return keys.Count() >= 2 && AskBeyondKeys(start, end, te, requests);
    default:  // constant holds an end key; identity leaves the value alone
      return false;
  }
}

bool MatrixKeyControl::AskInRange(TimeValue t, DecompositionRequests& requests) {
  if (cacheValidity.InInterval(t)) return false;  // the value is cached already
  int i = 0;
  if (FindKey(t, i) || i == 0 || i == keys.Count()) return false;  // a key's own value
  return AskForSegment(i - 1, requests);
}
