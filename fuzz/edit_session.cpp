/*
 * Plays a host's editing session on one controller and keeps its own account of it to check
 * against. Step picks an action from the input; Group and Drag send operations through Perform
 * inside a hold, and EndGroup closes it. An entry of undo_ holds the log index and the state bytes
 * from just before the hold's first record, so that a cancel, Undo and Redo can cut or regrow the
 * log and compare states byte for byte. CheckReplay runs what is left in the log on a fresh
 * subject.
 */
#include "fuzz/edit_session.h"

#include <algorithm>
#include <array>

#include "controller/control_flags.h"
#include "controller/key_editing_flags.h"
#include "controller/track_view_flags.h"
#include "fuzz/controller_state.h"
#include "fuzz/fuzz_check.h"
#include "host/gdi_recorder.h"
#include "hostapi/hold.h"

namespace {

// Marks a hold in which no operation has put an undo record yet; no log index reaches it.
constexpr size_t kNoRecord = size_t(-1);

}  // namespace

EditSession::EditSession(ControllerClass cls, const Limits& limits)
    : cls_(cls), limits_(limits), subject_(cls) {}

EditSession::~EditSession() {
  // The records on the undo stack point at the controller.
  theHold.Reset();
}

void EditSession::Step(ParameterSource& in) {
  const DecodeLimits& decode = limits_.decode;
  // Values 0 to 9 and 31 fall to the default, so 11 of the 32 choices make a hold with a single
  // edit.
  switch (in.Below(32)) {
    case 10:
    case 11:
      Group(in, 2 + int(in.Below(3)), false);
      break;
    case 12:
    case 13:
    case 14:
      Drag(in);
      break;
    case 15:
      Group(in, 1 + int(in.Below(2)), true);
      break;
    case 16:
      Perform(DecodeEdit(in, Controller(), decode));
      break;
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: {
      const Operation op = DecodeFreeOperation(in, Controller(), decode, true);
      // Undo cannot take back the host's curves, so the history before them is let go.
      if (op.kind == OperationKind::kSetCurves) DiscardHistory();
      // Performed outside any hold, so it enters the log but gets no entry in undo_. Undoing an
      // earlier step later cuts it from the log as well.
      Perform(op);
      break;
    }
    case 22:
    case 23:
      Undo();
      break;
    case 24:
      Redo();
      break;
    case 25:
    case 26:
      Undo();
      Redo();
      break;
    case 27:
      SaveAndLoad();
      break;
    case 28:
      CheckQueries();
      break;
    case 29:
      CheckDrawing(in);
      break;
    case 30:
      Undo();
      Undo();
      Redo();
      Redo();
      break;
    default:
      Group(in, 1, false);
      break;
  }
  // With the default depth of 16, the seventeenth step drops the whole history, not just the
  // oldest step. The log stays, so the replay still covers those edits.
  if (theHold.UndoCount() > limits_.undoDepth) DiscardHistory();
  CheckInvariants();
  if (limits_.checks != Checks::kNone) CheckKeptState();
}

bool EditSession::Perform(const Operation& op) {
  const int held = theHold.HeldRecordCount();
  Apply(op, subject_, limits_.checks);
  // Logged whether or not it put a record, since the replay needs both sorts. EndGroup and Undo
  // cut the log when operations are taken back; edits_ is not reduced then.
  log_.push_back(op);
  if (IsEdit(op)) ++edits_;
  FUZZ_CHECK(SegmentCount(Controller()) == Controller().KeyCount(),
             "segments and keys differ in number");
  return theHold.HeldRecordCount() > held;
}

// Finds the point that undo leads back to: the log index of the first operation that put a record.
// With 5 operations logged, then one without a record and one with, point becomes 6 and the
// snapshot is the state between the two. A cancel then keeps the first in the log and drops the
// second.
void EditSession::Group(ParameterSource& in, int edits, bool cancel) {
  theHold.Begin();
  size_t point = kNoRecord;
  std::vector<uint8_t> snapshot;
  for (int k = 0; k < edits; ++k) {
    const Operation op = in.Chance(1) ? DecodeFreeOperation(in, Controller(), limits_.decode, false)
                                      : DecodeEdit(in, Controller(), limits_.decode);
    std::vector<uint8_t> before;
    // Whether an operation puts a record is known only afterwards, so the state is taken before
    // each one until a record appears.
    if (point == kNoRecord) before = StateBytes(Controller());
    const size_t at = log_.size();
    // Perform has to stand first in the condition: with the operands swapped, operations after the
    // first record would be skipped.
    if (Perform(op) && point == kNoRecord) {
      point = at;
      snapshot = std::move(before);
    }
  }
  EndGroup(point, snapshot, cancel);
}

void EditSession::Drag(ParameterSource& in) {
  theHold.Begin();
  size_t point = kNoRecord;
  std::vector<uint8_t> snapshot;
  const int steps = 1 + int(in.Below(3));
  for (int k = 0; k < steps; ++k) {
    const Operation op = DecodeDragStep(in, Controller(), limits_.decode);
    std::vector<uint8_t> before;
    if (point == kNoRecord) before = StateBytes(Controller());
    const size_t at = log_.size();
    if (Perform(op) && point == kNoRecord) {
      point = at;
      snapshot = std::move(before);
    }
  }
  // Runs before the hold closes, because CheckInvariants expects no key drag to be pending after
  // the step. The time is a multiple of 160 from 0 to 10080. The result goes unused: the drag
  // steps alone set point.
  Perform(MouseCycleOperation(TimeValue(in.Below(64) * 160)));
  EndGroup(point, snapshot, in.Below(16) == 0);
}

void EditSession::EndGroup(size_t point, const std::vector<uint8_t>& snapshot, bool cancel) {
  const int undoSteps = theHold.UndoCount();
  if (cancel) {
    theHold.Cancel();
    FUZZ_CHECK(theHold.UndoCount() == undoSteps, "a cancelled hold changed the undo stack");
    // Without a record the cancel has nothing to take back, so the operations stay in the log as
    // still in effect.
    if (point == kNoRecord) return;
    FUZZ_CHECK(StateBytes(Controller()) == snapshot,
               "a cancelled hold did not bring back the state before it");
    log_.resize(point);
    return;
  }
  theHold.Accept("edit");
  FUZZ_CHECK(!Controller().TestAFlag(kUndoRecordInHold), "the end of the hold left its flag set");
  if (point == kNoRecord) {
    FUZZ_CHECK(theHold.UndoCount() == undoSteps, "a hold without a record made an undo step");
    return;
  }
  FUZZ_CHECK(theHold.UndoCount() == undoSteps + 1, "a hold with a record made no undo step");
  undo_.push_back({point, snapshot});
  redo_.clear();  // a new step discards what was undone
}

void EditSession::Undo() {
  if (undo_.empty()) {
    FUZZ_CHECK(theHold.UndoCount() == 0, "the host has an undo step the session did not make");
    return;
  }
  std::vector<uint8_t> state = StateBytes(Controller());
  FUZZ_CHECK(theHold.Undo(), "the host did not undo");
  UndoStep step = std::move(undo_.back());
  undo_.pop_back();
  FUZZ_CHECK(StateBytes(Controller()) == step.snapshot,
             "undo did not bring back the state before the edit");
  // Takes the hold's operations from its first record on, and also those performed after it
  // outside a hold. With 9 operations logged and a point of 6, operations 6 to 8 move to the tail
  // and 6 remain in the log.
  std::vector<Operation> tail(log_.begin() + std::ptrdiff_t(step.point), log_.end());
  log_.resize(step.point);
  redo_.push_back({std::move(step), std::move(tail), std::move(state)});
}

void EditSession::Redo() {
  if (redo_.empty()) {
    FUZZ_CHECK(theHold.RedoCount() == 0, "the host has a redo step the session did not make");
    return;
  }
  FUZZ_CHECK(theHold.Redo(), "the host did not redo");
  RedoStep step = std::move(redo_.back());
  redo_.pop_back();
  FUZZ_CHECK(StateBytes(Controller()) == step.state,
             "undo and redo did not give back the same controller, bit for bit");
  // Whatever happened since the undo is gone: redo brings back the state of that moment.
  log_.resize(step.undo.point);
  log_.insert(log_.end(), step.tail.begin(), step.tail.end());
  undo_.push_back(std::move(step.undo));
}

void EditSession::SaveAndLoad() {
  // A host that reloads a scene starts a new undo history: the records name the old objects.
  DiscardHistory();
  Perform(SaveLoadOperation());
}

// Host and session must be emptied together, as CheckInvariants compares their counts. log_ is
// kept: its operations remain in effect and just cannot be undone any more.
void EditSession::DiscardHistory() {
  theHold.Reset();
  undo_.clear();
  redo_.clear();
}

void EditSession::CheckInvariants() {
  MatrixKeyControl& c = Controller();
  FUZZ_CHECK(keysPendingSort == 0, "a key drag was left pending");
  FUZZ_CHECK(!theHold.Holding(), "a hold was left open");
  FUZZ_CHECK(theHold.UndoCount() == int(undo_.size()) && theHold.RedoCount() == int(redo_.size()),
             "the host's undo stack and the session disagree");
  FUZZ_CHECK(!c.TestAFlag(kUndoRecordInHold), "the record flag outlived its hold");
  FUZZ_CHECK(SegmentCount(c) == c.KeyCount(), "segments and keys differ in number");
  int marked = 0;
  for (int i = 0; i < c.KeyCount(); ++i) {
    const MatrixKey& key = c.keys[i];
    if (i > 0)
      FUZZ_CHECK(c.keys[i - 1].time < key.time,
                 "keys out of time order, or two at one time, after a mouse cycle");
    FUZZ_CHECK(key.selected == 0 || key.selected == 1, "a selection flag other than 0 or 1");
    FUZZ_CHECK(key.marked == 0 || key.marked == 1, "a mark other than 0 or 1");
    // The sum is a count of marked keys only because the check above confines each mark to 0 or 1.
    marked += key.marked;
  }
  FUZZ_CHECK(marked <= 1, "more than one key marked");
}

// The key queries of the track view against the key table itself.
void EditSession::CheckQueries() {
  MatrixKeyControl& c = Controller();
  const int n = c.KeyCount();
  std::vector<TimeValue> times;
  for (int i = 0; i < n; ++i) times.push_back(c.keys[i].time);
  std::vector<TimeValue> probes = {0, TIME_NegInfinity, TIME_PosInfinity};
  // Adds each key's time and one tick to either side. The sum is made in 64 bits and clamped, so a
  // key at an end of time cannot overflow.
  for (TimeValue t : times)
    for (int64_t d : {-1, 0, 1})
      probes.push_back(TimeValue(std::clamp<int64_t>(t + d, TIME_NegInfinity, TIME_PosInfinity)));
  for (TimeValue t : probes) {
    const auto at = std::find(times.begin(), times.end(), t);
    const int index = at == times.end() ? -1 : int(at - times.begin());
    FUZZ_CHECK(c.KeyIndexAt(t) == index, "KeyIndexAt disagrees with the keys");
    FUZZ_CHECK(c.HasKeyAtTime(t, 0) == (index >= 0 ? 1 : 0), "HasKeyAtTime disagrees");
    for (uint32_t flags : {KEY_BEFORE, KEY_AFTER}) {
      bool found = false;
      TimeValue best = 0;
      for (TimeValue k : times) {
        const bool candidate = flags == KEY_BEFORE ? k < t : k > t;
        if (candidate && (!found || (flags == KEY_BEFORE ? k > best : k < best))) best = k;
        found |= candidate;
      }
      // An arbitrary value that must survive when there is no neighbour, so a stray write to the
      // result shows.
      TimeValue got = 12345;
      FUZZ_CHECK(
          c.AdjacentKeyTime(t, flags, got) == (found ? 1 : 0) && got == (found ? best : 12345),
          "AdjacentKeyTime disagrees with the keys");
    }
    TimeValue untouched = 7;
    FUZZ_CHECK(c.AdjacentKeyTime(t, 0, untouched) == 0 && untouched == 7,
               "AdjacentKeyTime answered without a direction");
  }
  for (size_t a = 0; a < probes.size(); a += 3) {
    // The stride mixes ordinary and backward ranges. Keys at 0, 160 and 320 give 12 probes; a = 9
    // starts at 319, and end index 65 % 12 = 5 is time 1. Nothing may be listed then, yet the
    // first index expected is still 2.
    const TimeValue start = probes[a], end = probes[(a * 7 + 2) % probes.size()];
    int first = 0;
    while (first < n && times[first] < start) ++first;
    Tab<TimeValue> listed;
    BitArray bits(n);
    const int got = c.CollectKeyTimes(listed, start, end, 0);
    const int gotSelection = c.CollectKeySelection(bits, start, end, 0);
    // If no key lies at or after start, the index expected is 0, not the key count.
    FUZZ_CHECK(got == (first == n ? 0 : first) && gotSelection == got,
               "CollectKeyTimes or CollectKeySelection gave the wrong first index");
    int j = first;
    for (; j < n && times[j] <= end; ++j) {
      FUZZ_CHECK(j - first < listed.Count() && listed[j - first] == times[j],
                 "CollectKeyTimes listed the wrong times");
      FUZZ_CHECK(bits[j - first] == (c.keys[j].selected != 0),
                 "CollectKeySelection gave the wrong bits");
    }
    FUZZ_CHECK(listed.Count() == j - first, "CollectKeyTimes listed too many times");
  }
  int selected = 0, firstMarked = -1;
  Interval selection = NEVER;
  for (int i = 0; i < n; ++i) {
    FUZZ_CHECK(c.IsKeySelectedAt(i) == c.keys[i].selected, "IsKeySelectedAt disagrees");
    FUZZ_CHECK(c.KeyTimeAt(i) == times[i], "KeyTimeAt disagrees");
    if (c.keys[i].selected) {
      // Spans the first to the last selected key, whatever lies between: keys selected at 160 and
      // 480 give that range even if one at 320 is not selected.
      selection = Interval(selected ? selection.Start() : times[i], times[i]);
      ++selected;
    }
    if (c.keys[i].marked && firstMarked < 0) firstMarked = i;
  }
  FUZZ_CHECK(c.SelectedKeyCount() == selected, "SelectedKeyCount disagrees");
  FUZZ_CHECK(c.MarkedKeyIndex() == firstMarked, "MarkedKeyIndex disagrees");
  FUZZ_CHECK(c.GetTimeRange(KEY_SELECTED_ONLY) == selection, "GetTimeRange of the selection");
  FUZZ_CHECK(c.GetTimeRange(0) == (n ? Interval(times.front(), times.back()) : NEVER),
             "GetTimeRange of the keys");
}

void EditSession::CheckDrawing(ParameterSource& in) {
  MatrixKeyControl& c = Controller();
  gdi::ResetRecording();
  HDC dc = gdi::CreateRecordingContext();
  // Zero and a negative zoom are among the choices, and drawing must report success with them too.
  const float zoom = std::array{1.0f / 160, 0.05f, 1.0f, 0.0f, -0.5f}[in.Below(5)];
  const int scroll = int(in.Below(2001)) - 1000;
  const Rect track{0, 0, 400, 20};
  const Rect paint{int(in.Below(200)), 0, 200 + int(in.Below(400)), 20};
  FUZZ_CHECK(c.DrawKeys(nullptr, dc, track, paint, zoom, scroll, in.Below(2)) == 1,
             "drawing did not report success");
  FUZZ_CHECK(gdi::LiveObjects().empty(), "drawing left a created object behind");
  FUZZ_CHECK(gdi::Faults().empty(), "drawing misused a drawing object");
  FUZZ_CHECK(int(gdi::DrawnShapes(dc).size()) <= c.KeyCount(), "more dots than keys");
  gdi::ResetRecording();
}

// Controllers keep decompositions from one evaluation to the next. Whatever the step changed,
// the controller must evaluate bit for bit as a fresh one loaded from its save, which keeps
// none. The session's controller is evaluated itself, so that what it keeps carries over to
// later steps, and the cache it moves is put back.
void EditSession::CheckKeptState() {
  MatrixKeyControl& c = Controller();
  const std::vector<TimeValue> all = ProbeTimes(c);
  std::vector<TimeValue> times;
  for (size_t k = 0; k < all.size(); k += 3) times.push_back(all[k]);
  // Made before the session's controller is probed, so that evaluation cannot affect the save.
  MatrixKeyControl* fresh = ReloadedCopy(subject_);
  const Matrix3 cachedValue = c.cachedValue;
  const Interval cacheValidity = c.cacheValidity;
  const std::vector<Matrix3> kept = Probe(c, times);
  c.cachedValue = cachedValue;
  c.cacheValidity = cacheValidity;
  const bool same = SameBits(kept, Probe(*fresh, times));
  fresh->DeleteThis();
  FUZZ_CHECK(same, "a controller evaluates differently from a fresh one loaded from its save");
}

void EditSession::CheckReplay() {
  // A log entry wrongly kept, lost or reordered by a cancel, undo or redo can show here as a
  // differing state.
  Subject replay(cls_);
  for (const Operation& op : log_) Apply(op, replay, Checks::kNone);
  FUZZ_CHECK(StateBytes(*replay.controller) == StateBytes(Controller()),
             "the session and a replay of its edits without undo end in different states");
}
