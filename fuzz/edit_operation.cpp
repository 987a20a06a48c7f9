/*
 * Turns fuzz parameters into Operations and carries them out on a matrix key controller.
 * DecodeEdit, DecodeDragStep and DecodeFreeOperation look at the controller's present keys to
 * choose times, indices and values, so an Operation should be applied to the state it was decoded
 * against. Apply switches on the kind, makes the host call, and for some kinds compares the result
 * with a clone or a reloaded save. The Subject owns the controller and holds the ease and
 * multiplier curves; a save and load puts a new controller in its place, so no pointer to the old
 * one may be kept across Apply.
 */
#include "fuzz/edit_operation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "controller/control_flags.h"
#include "controller/key_editing_flags.h"
#include "controller/track_view_flags.h"
#include "fuzz/controller_state.h"
#include "fuzz/fuzz_check.h"
#include "host/keyed_transform.h"
#include "host/scene_file.h"
#include "hostapi/animate.h"
#include "schemes/linear_transform.h"
#include "schemes/smooth_transform.h"

namespace {

constexpr int kFrame = 160;
constexpr float kPi = 3.14159265f;

TimeValue Saturated(int64_t t) {
  return TimeValue(std::clamp<int64_t>(t, TIME_NegInfinity, TIME_PosInfinity));
}

// --- Times -------------------------------------------------------------------------------

TimeValue GridTime(ParameterSource& in) {
  // Whole frames from -20 to 40, that is -3200 to 6400. The range is small so that separate draws
  // often meet at the same time.
  return TimeValue((int(in.Below(61)) - 20) * kFrame);
}

// Nine of the sixteen draws go straight to the grid, and a case that needs keys or the adversarial
// limit falls back to it when that is missing. Every draw therefore gives a time, even for an
// empty controller.
TimeValue DecodeTime(ParameterSource& in, MatrixKeyControl& c, const DecodeLimits& limits) {
  const int count = c.KeyCount();
  switch (in.Below(16)) {
    case 9:
    case 10:
      if (count) return c.KeyTimeAt(int(in.Below(uint32_t(count))));
      return GridTime(in);
    case 11:
      // Up to 200 ticks either side of a key, a little more than one frame, so the time may fall
      // just beside the key, on it, or past a close neighbour.
      if (count)
        return Saturated(int64_t(c.KeyTimeAt(int(in.Below(uint32_t(count))))) +
                         (int(in.Below(401)) - 200));
      return GridTime(in);
    case 12:
      // Times off the frame grid, from -4736 to 4699: 37 and 160 share no factor, so in this range
      // only 0 lies on a whole frame.
      return TimeValue((int(in.Below(256)) - 128) * 37);
    case 13:
      return TimeValue((int(in.Word() % 20001) - 10000) * kFrame);
    case 14:
      if (limits.adversarial) return TimeValue(in.Word());
      return GridTime(in);
    case 15:
      if (limits.adversarial) {
        static constexpr TimeValue kEnds[] = {TIME_NegInfinity, TIME_NegInfinity + 1,
                                              TIME_PosInfinity, TIME_PosInfinity - 1, 0};
        return kEnds[in.Below(5)];
      }
      return GridTime(in);
    default:
      return GridTime(in);
  }
}

// A key's time, most of the time, so that removals and copies find keys.
TimeValue DecodeKeyTime(ParameterSource& in, MatrixKeyControl& c, const DecodeLimits& limits) {
  const int count = c.KeyCount();
  if (count && in.Chance(5)) return c.KeyTimeAt(int(in.Below(uint32_t(count))));
  return DecodeTime(in, c, limits);
}

// --- Matrices ----------------------------------------------------------------------------

constexpr Point3 kAxes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}, {1, -2, 0.5f}};
constexpr float kAngles[] = {0.0f, kPi / 2,     kPi,     -kPi / 2, 0.1f,
                             3.0f, kPi - 1e-6f, 2 * kPi, 1e-7f,    4.5f};
constexpr float kScales[] = {1.0f, 2.0f, 0.5f, -1.0f, 1e-3f, 1e3f, 0.0f, 3.0f};
constexpr float kShears[] = {0.5f, -1.0f, 2.0f, 1e-4f};

Matrix3 Rotation(ParameterSource& in) {
  return RotAngleAxisMatrix(kAxes[in.Below(5)], kAngles[in.Below(10)]);
}

Matrix3 Translation(ParameterSource& in) {
  auto coordinate = [&in] { return (float(in.Below(21)) - 10.0f) * 0.5f; };
  // Declarators are evaluated from left to right, so x, y and z take their draws in a fixed order.
  const float x = coordinate(), y = coordinate(), z = coordinate();
  return TransMatrix(Point3(x, y, z));
}

float AwkwardValue(ParameterSource& in) {
  static constexpr float kAwkward[] = {std::numeric_limits<float>::quiet_NaN(),
                                       std::numeric_limits<float>::infinity(),
                                       -std::numeric_limits<float>::infinity(),
                                       std::numeric_limits<float>::denorm_min(),
                                       1e38f,
                                       -0.0f,
                                       std::numeric_limits<float>::min(),
                                       -1e-30f};
  return kAwkward[in.Below(8)];
}

// Most cases give one simple kind of matrix. Cases 8 to 10 multiply two further draws, and depth
// stops the nesting: a product at depth 0 may hold products at depth 1, whose factors at depth 2
// can no longer be products of draws, so at most four draws are combined.
Matrix3 DecodeMatrix(ParameterSource& in, MatrixKeyControl& c, const DecodeLimits& limits,
                     int depth = 0) {
  switch (in.Below(16)) {
    case 0:
      return Matrix3(1);
    case 1:
    case 2:
      return Rotation(in);
    case 3: {
      auto component = [&in] { return float(int(in.Below(5)) - 2); };
      Point3 axis(component(), component(), component());
      // All three components can come out 0, and a zero axis has no direction to rotate about.
      if (axis == Point3()) axis = Point3(0, 0, 1);
      // The byte divides the full turn into 256 steps: 64 gives a quarter turn, and 255 stops one
      // step short of a full one.
      return RotAngleAxisMatrix(axis, float(in.Byte()) * (2 * kPi / 256));
    }
    case 4: {
      // The table holds 0 and negative factors too, so the result can be singular or mirrored.
      const float s = kScales[in.Below(8)];
      return ScaleMatrix(Point3(s, s, s));
    }
    case 5: {
      const float x = kScales[in.Below(8)], y = kScales[in.Below(8)], z = kScales[in.Below(8)];
      return ScaleMatrix(Point3(x, y, z));
    }
    case 6: {
      Matrix3 m(1);
      const int row = int(in.Below(3));
      // The column is one or two places after the row, modulo 3, so it is never the diagonal: row
      // 2 gives column 0 or 1.
      const int column = (row + 1 + int(in.Below(2))) % 3;
      m.m[row][column] = kShears[in.Below(4)];
      // The cell was written directly, so flags set for the identity must not stay on a sheared
      // matrix.
      m.flags = 0;
      return m;
    }
    case 7:
      return Translation(in);
    case 8:
    case 9:
    case 10:
      if (depth >= 2) return Rotation(in);
      return DecodeMatrix(in, c, limits, depth + 1) * DecodeMatrix(in, c, limits, depth + 1);
    case 11:
      if (c.KeyCount()) {
        // A key's own value turned by 0 to 0.35 radians, which gives keys with equal or nearly
        // equal values.
        const Matrix3 small = RotAngleAxisMatrix(kAxes[in.Below(5)], 0.05f * float(in.Below(8)));
        return c.keys[int(in.Below(uint32_t(c.KeyCount())))].value * small;
      }
      return Rotation(in);
    case 12:
      // The single negative factor makes the determinant negative, so this matrix mirrors and
      // cannot be a pure rotation.
      return ScaleMatrix(Point3(-1, 1, 1)) * Rotation(in) * Translation(in);
    case 13:
      if (limits.adversarial) {
        Matrix3 m;
        for (auto& row : m.m)
          for (float& x : row) x = in.RawFloat();
        // The flags are raw as well, so they may contradict the cells they go with.
        m.flags = in.Word();
        return m;
      }
      return Rotation(in) * ScaleMatrix(Point3(2, 0.5f, 1)) * Translation(in);
    case 14:
      if (limits.adversarial) {
        Matrix3 m = Rotation(in);
        m.m[in.Below(4)][in.Below(3)] = AwkwardValue(in);
        m.flags = 0;
        return m;
      }
      return Rotation(in) * Translation(in);
    default: {
      // The zero factor flattens one axis, so the matrix has no inverse.
      Matrix3 singular = ScaleMatrix(Point3(1, 1, 0)) * Rotation(in);
      if (in.Chance(2)) singular.NoTrans();
      return singular;
    }
  }
}

// --- Other parameters --------------------------------------------------------------------

uint32_t Pick(ParameterSource& in, std::initializer_list<uint32_t> choices) {
  return *(choices.begin() + in.Below(uint32_t(choices.size())));
}

// Needs at least one key, since the draw is taken below the key count.
int KeyIndex(ParameterSource& in, MatrixKeyControl& c) {
  return int(in.Below(uint32_t(c.KeyCount())));
}

bool MayAddKeys(MatrixKeyControl& c, const DecodeLimits& limits, int added) {
  return c.KeyCount() + added <= limits.maxKeys;
}

std::vector<SourceKey> DecodeSourceKeys(ParameterSource& in, MatrixKeyControl& c,
                                        const DecodeLimits& limits) {
  // Between none and four keys, in no order of time and possibly with equal times.
  std::vector<SourceKey> keys(in.Below(5));
  for (SourceKey& key : keys) {
    key.time = DecodeTime(in, c, limits);
    key.value = DecodeMatrix(in, c, limits);
  }
  return keys;
}

// Gives up to three points. With ease set the values are themselves times, since the curve maps
// time to time; otherwise they are plain factors, with 0 and a negative one among them. The
// adversarial limit lets a raw double replace either.
std::vector<std::pair<TimeValue, double>> DecodeCurve(ParameterSource& in, MatrixKeyControl& c,
                                                      const DecodeLimits& limits, bool ease) {
  std::vector<std::pair<TimeValue, double>> points(in.Below(4));
  for (auto& [t, value] : points) {
    t = DecodeTime(in, c, limits);
    if (limits.adversarial && in.Chance(1))
      value = in.RawDouble();
    else if (ease)
      value = double(DecodeTime(in, c, limits));
    else
      value = std::array{1.0, 0.5, 2.0, -1.0, 0.0, 1.5}[in.Below(6)];
  }
  return points;
}

// Stands in for an edit that could push the controller past its key limit. It needs a key to
// remove: a full controller has one as long as maxKeys is at least 4, the largest room that
// DecodeEdit asks for.
Operation Removal(ParameterSource& in, MatrixKeyControl& c) {
  Operation op;
  op.kind = OperationKind::kRemoveKeyAt;
  op.index = KeyIndex(in, c);
  return op;
}

// The set request's pointer: a set packet, or the bare matrix. A bare matrix whose first word
// reads as the set command would be taken for a packet by the host's convention, so such a
// value always travels in a packet.
void* SetRequest(const Operation& op, Matrix3& bare, TransformChangePacket& packet) {
  // The result points into one of the caller's two objects, so both must live until the host call
  // has returned.
  bare = op.value;
  uint32_t firstWord;
  // Copies the bits out, because the matrix starts with a float and may not be read through an
  // integer pointer.
  std::memcpy(&firstWord, &bare, sizeof firstWord);
  if (!op.asPacket && firstWord != XFORM_SET) return &bare;
  packet = TransformChangePacket{};
  packet.command = XFORM_SET;
  packet.axisFrame = op.value;
  return &packet;
}

// The time map that a drag hands to MapKeys. Offset, scale and reverse use op.other as the
// distance or the pivot, while snap ignores it. All work in 64 bits and clamp at the end, so
// extreme times do not wrap.
class OperationMap : public TimeMap {
 public:
  explicit OperationMap(const Operation& op) : op_(op) {}
  TimeValue Map(TimeValue t) override {
    const int64_t pivot = op_.other;
    switch (op_.map) {
      case MapKind::kOffset:
        return Saturated(int64_t(t) + op_.other);
      case MapKind::kScale:
        // Multiplies before it divides, since 1 / 2 alone would be 0 in integers. With pivot 160
        // and ratio 3/2, time 480 becomes 160 + 320 * 3 / 2 = 640.
        return Saturated(pivot + (int64_t(t) - pivot) * op_.scaleNumerator / op_.scaleDenominator);
      case MapKind::kReverse:
        return Saturated(2 * pivot - t);
      default: {
        // Integer division rounds toward zero, so negative times are shifted first to round down:
        // -1 becomes -160 / 160 = -1 and snaps to -160, while -160 stays where it is.
        const int64_t frames = (int64_t(t) - (t < 0 ? kFrame - 1 : 0)) / kFrame;
        return Saturated(frames * kFrame);
      }
    }
  }

 private:
  // Held by reference, so the operation must outlive the map.
  const Operation& op_;
};

// The caller owns the result and releases it with DeleteThis.
MatrixKeyControl* SourceController(ControllerClass cls, const std::vector<SourceKey>& keys,
                                   const Matrix3& constant) {
  MatrixKeyControl* source = NewController(cls, 0);
  for (const SourceKey& key : keys) source->SetKeyValue(key.time, key.value);
  source->cachedValue = constant;
  // Without keys the constant holds for all time. With keys the cache is marked invalid, so that
  // the constant planted in it does not pass for a keyed value.
  source->cacheValidity = keys.empty() ? FOREVER : NEVER;
  return source;
}

// Each key goes to one part in turn: position, rotation (small angles), scale.
void KeyParts(KeyedTransformControl& keyed, const std::vector<SourceKey>& keys) {
  for (size_t i = 0; i < keys.size(); ++i) {
    const Matrix3& m = keys[i].value;
    const Point3 diagonal(m.m[0][0], m.m[1][1], m.m[2][2]);
    // Keys 0 and 3 go to position, key 1 to rotation and key 2 to scale, so a single source key
    // leaves rotation and scale without any.
    if (i % 3 == 0) keyed.position.SetKey(keys[i].time, m.GetTrans());
    if (i % 3 == 1) keyed.rotation.SetKey(keys[i].time, Point3(m.m[0][1], m.m[1][2], m.m[2][0]));
    if (i % 3 == 2) keyed.scale.SetKey(keys[i].time, diagonal);
  }
}

ControllerClass OtherClass(ControllerClass cls) {
  return cls == ControllerClass::kLinear ? ControllerClass::kSmooth : ControllerClass::kLinear;
}

void CheckHits(TrackHitTab& hits, int keyCount, uint32_t flags) {
  int previous = -1;
  for (const HitRecord& hit : hits) {
    // Starting from -1, this one test rules out negative, repeated and descending indices as well
    // as those past the last key.
    FUZZ_CHECK(hit.index > previous && hit.index < keyCount, "a hit names no key, or twice");
    FUZZ_CHECK(hit.flags == flags, "a hit does not carry the hit test's flags");
    previous = hit.index;
  }
  if (flags & HIT_FIRST_ONLY) FUZZ_CHECK(hits.Count() <= 1, "more than the first hit");
}

// Saves into memory, loads a fresh controller from that, and checks that it saves the same
// bytes and evaluates the same as the one it replaces.
void SaveAndLoad(Subject& s, Checks checks) {
  MatrixKeyControl* old = s.controller;
  const std::vector<uint8_t> saved = SavedBytes(*old);
  MatrixKeyControl* loaded = ReloadedCopy(s);
  // Compared before anything is evaluated, because evaluation moves the cache.
  FUZZ_CHECK(SavedBytes(*loaded) == saved, "a reloaded save saves different bytes");
  // From here s.ProbeCopy clones the reloaded controller. The old one is kept only for comparison,
  // and both ways out of the function release it.
  s.controller = loaded;
  if (checks == Checks::kNone) {
    old->DeleteThis();
    return;
  }
  const std::vector<TimeValue> times = ProbeTimes(*old);
  // Out-of-range types matter only outside the keys: the second pass, with the type that
  // carries the end segments on, probes there alone.
  const Interval range = old->GetTimeRange(0);
  std::vector<TimeValue> outside;
  for (TimeValue t : times)
    if (!range.InInterval(t)) outside.push_back(t);
  for (int type : {0, ORT_LINEAR}) {
    if (type && checks == Checks::kLighter) break;
    const std::vector<TimeValue>& probed = type ? outside : times;
    // The old controller no longer belongs to the Subject, so ProbeCopy cannot clone it and its
    // curves are set by hand. Each pass takes new clones, so that both sides start with a cache
    // the earlier pass has not moved.
    MatrixKeyControl* before = static_cast<MatrixKeyControl*>(old->Clone(NoRemap()));
    MatrixKeyControl* after = s.ProbeCopy();
    before->SetEaseCurve(s.ease);
    before->SetMultiplierCurve(s.multiplier);
    if (type) {
      for (MatrixKeyControl* c : {before, after}) {
        c->SetORT(type, ORT_BEFORE);
        c->SetORT(type, ORT_AFTER);
      }
    }
    FUZZ_CHECK(SameBits(Probe(*before, probed), Probe(*after, probed)),
               "a reloaded save evaluates differently");
    before->DeleteThis();
    after->DeleteThis();
  }
  old->DeleteThis();
}

}  // namespace

// The loading argument goes to the constructor: 1 for a controller that Load will fill, 0 for one
// that starts out new. A class other than kLinear gives the smooth scheme.
MatrixKeyControl* NewController(ControllerClass cls, int loading) {
  if (cls == ControllerClass::kLinear) return new LinearTransform(loading);
  return new SmoothTransform(loading);
}

Subject::Subject(ControllerClass c) : cls(c), controller(NewController(c, 0)) {}

Subject::~Subject() {
  if (controller) controller->DeleteThis();
}

// Leaves the Subject's controller in place; the caller owns the copy and must either install it or
// release it.
MatrixKeyControl* ReloadedCopy(const Subject& s) {
  const std::vector<uint8_t> saved = SavedBytes(*s.controller);
  MatrixKeyControl* loaded = NewController(s.cls, 1);
  MemoryLoad load(saved);
  FUZZ_CHECK(loaded->Load(&load) == IO_OK, "a controller's own save does not load");
  loaded->aflag = s.controller->aflag;  // the host's flags, out-of-range types included
  loaded->hostWord = s.controller->hostWord;
  // The curves, like the two words above, are carried over here and not through the save, so that
  // the copy evaluates under the same conditions as its source.
  loaded->SetEaseCurve(s.ease);
  loaded->SetMultiplierCurve(s.multiplier);
  return loaded;
}

// The caller releases the clone. It receives the Subject's own curves, so it can be evaluated in
// place of the controller without moving that controller's cache.
MatrixKeyControl* Subject::ProbeCopy() const {
  auto* copy = static_cast<MatrixKeyControl*>(controller->Clone(NoRemap()));
  FUZZ_CHECK(copy, "Clone gave no copy");
  copy->SetEaseCurve(ease);
  copy->SetMultiplierCurve(multiplier);
  return copy;
}

Operation DecodeEdit(ParameterSource& in, MatrixKeyControl& c, const DecodeLimits& limits) {
  Operation op;
  // Edits that may add keys need room for two. With maxKeys at 32 they become removals from 31
  // keys on.
  const bool full = !MayAddKeys(c, limits, 2);
  switch (in.Below(16)) {
    case 0:
    case 1:
    case 2:
    case 3:
      op.kind = OperationKind::kSetValue;
      op.animating = in.Chance(6);
      // Only a set made while animating is held to the key limit; any other goes through even when
      // the controller is full.
      if (op.animating && full) return Removal(in, c);
      op.asPacket = in.Chance(2);
      op.time = DecodeTime(in, c, limits);
      op.value = DecodeMatrix(in, c, limits);
      return op;
    case 4:
      op.kind = OperationKind::kSetRelative;
      op.animating = in.Chance(4);
      if (op.animating && full) return Removal(in, c);
      op.time = DecodeTime(in, c, limits);
      op.packet.command = in.Below(5);  // move, rotate, scale, and two the default path takes
      op.packet.frame = DecodeMatrix(in, c, limits);
      op.packet.axisFrame = DecodeMatrix(in, c, limits);
      op.packet.vector = Point3(kScales[in.Below(8)], kScales[in.Below(8)], kScales[in.Below(8)]);
      op.packet.axis = kAxes[in.Below(5)];
      op.packet.angle = kAngles[in.Below(10)];
      return op;
    case 5:
    case 6:
      if (full) return Removal(in, c);
      op.kind = OperationKind::kAddKey;
      op.time = DecodeTime(in, c, limits);
      op.flags = Pick(in, {0, ADD_SELECT, ADD_MARK, ADD_SELECT | ADD_MARK});
      return op;
    case 7:
      if (full) return Removal(in, c);
      op.kind = OperationKind::kCopyKey;
      op.time = DecodeKeyTime(in, c, limits);
      op.other = DecodeTime(in, c, limits);
      return op;
    case 8:
      op.kind = OperationKind::kRemoveKeyAtTime;
      op.time = DecodeKeyTime(in, c, limits);
      return op;
    case 9:
      // There is no key to remove, so another edit is drawn; the recursion ends at the first draw
      // other than 9.
      if (c.KeyCount() == 0) return DecodeEdit(in, c, limits);
      return Removal(in, c);
    case 10:
      op.kind = OperationKind::kRemoveKeys;
      op.flags = in.Chance(7) ? KEY_SELECTED_ONLY : Pick(in, {KEY_ALL, 0});
      return op;
    case 11:
      // DecodeSourceKeys gives at most four keys, and room for four is asked for here.
      if (!MayAddKeys(c, limits, 4)) return Removal(in, c);
      op.kind = OperationKind::kResample;
      op.side = in.Chance(3) ? 1 : 0;  // 1: the host's keyed transform, made of parts
      op.sourceKeys = DecodeSourceKeys(in, c, limits);
      op.value = DecodeMatrix(in, c, limits);
      return op;
    case 12:
      op.kind = OperationKind::kPaste;
      op.sourceKeys = DecodeSourceKeys(in, c, limits);
      op.value = DecodeMatrix(in, c, limits);
      return op;
    case 13:
      op.kind = OperationKind::kReparent;
      op.time = DecodeTime(in, c, limits);
      op.value = DecodeMatrix(in, c, limits);
      op.second = DecodeMatrix(in, c, limits);
      return op;
    case 14:
      op.kind = OperationKind::kSetOutOfRange;
      // Type 0 is drawn only under the adversarial limit; otherwise the types run from 1 to 7.
      op.index = limits.adversarial ? int(in.Below(8)) : 1 + int(in.Below(7));
      op.side = in.Chance(4) ? ORT_BEFORE : ORT_AFTER;
      return op;
    default:
      op.kind = OperationKind::kEvaluate;
      op.time = DecodeTime(in, c, limits);
      op.flags = in.Chance(2) ? CTRL_RELATIVE : CTRL_ABSOLUTE;
      op.value = DecodeMatrix(in, c, limits);
      return op;
  }
}

Operation DecodeDragStep(ParameterSource& in, MatrixKeyControl& c, const DecodeLimits& limits) {
  Operation op;
  const int choice = int(in.Below(8));
  // Duplicating adds a key for each selected one, so room for all of them is needed. Without it
  // this draw falls through to mapping keys, like choices 2 to 7.
  if (choice == 0 && MayAddKeys(c, limits, c.SelectedKeyCount())) {
    op.kind = OperationKind::kDuplicate;
    op.index = in.Chance(4) ? 1 : 0;
    return op;
  }
  if (choice == 1) {
    op.kind = OperationKind::kEvaluate;
    op.time = DecodeTime(in, c, limits);
    op.flags = CTRL_ABSOLUTE;
    return op;
  }
  op.kind = OperationKind::kMapKeys;
  op.flags =
      Pick(in, {KEY_ALL, KEY_SELECTED_ONLY, KEY_SELECTED_ONLY | KEY_FOLLOW,
                KEY_SELECTED_ONLY | KEY_FOLLOW | KEY_BACKWARD, KEY_SELECTED_ONLY | KEY_BACKWARD});
  op.map = MapKind(in.Below(4));
  switch (op.map) {
    case MapKind::kOffset:
      // Offsets go in half frames from -1600 to 1600, so an odd draw moves keys off the frame
      // grid: 21 gives 80.
      op.other = limits.adversarial && in.Chance(1) ? TimeValue(in.Word())
                                                    : (int(in.Below(41)) - 20) * kFrame / 2;
      break;
    case MapKind::kScale: {
      // 0/1 brings all mapped keys together at the pivot, and -1/1 reflects them about it, which
      // reverses their order.
      static constexpr std::pair<int, int> kRatios[] = {{1, 2}, {2, 1}, {3, 2}, {0, 1}, {-1, 1}};
      const auto [numerator, denominator] = kRatios[in.Below(5)];
      op.scaleNumerator = numerator;
      op.scaleDenominator = denominator;
      op.other = DecodeKeyTime(in, c, limits);
      break;
    }
    case MapKind::kReverse:
      op.other = DecodeKeyTime(in, c, limits);
      break;
    case MapKind::kSnap:
      break;
  }
  return op;
}

Operation DecodeFreeOperation(ParameterSource& in, MatrixKeyControl& c, const DecodeLimits& limits,
                              bool hostObjects) {
  Operation op;
  const int count = c.KeyCount();
  // The last two choices, which set curves, can only be drawn with hostObjects.
  switch (in.Below(hostObjects ? 12 : 10)) {
    case 0:
    case 1:
    case 2:
    case 3:
      op.kind = OperationKind::kEvaluate;
      op.time = DecodeTime(in, c, limits);
      op.flags = in.Chance(2) ? CTRL_RELATIVE : CTRL_ABSOLUTE;
      op.value = DecodeMatrix(in, c, limits);
      return op;
    case 4:
    case 5:
      op.kind = OperationKind::kSelectHits;
      // Bit i stands for key i. With three keys the mask is 7, so the word 13 becomes 5 and picks
      // keys 0 and 2. The mask stops at 31 bits to keep the index from going negative, so later
      // keys are not picked this way.
      op.index = count ? int(in.Word() & ((count >= 31 ? 0x7fffffffu : (1u << count) - 1))) : 0;
      op.selectFlags =
          Pick(in, {HIT_SELECT, HIT_DESELECT, HIT_CLEAR_ALL | HIT_SELECT, HIT_CLEAR_ALL,
                    HIT_IGNORE | HIT_SELECT, HIT_SELECT | HIT_DESELECT});
      return op;
    case 6: {
      op.kind = OperationKind::kHitTestSelect;
      op.zoom = std::array{1.0f / kFrame, 0.05f, 0.01f, 1.0f, 2.5f}[in.Below(5)];
      const double at = count ? double(c.KeyTimeAt(KeyIndex(in, c))) : 0.0;
      // Scrolls so that the chosen key falls near x = 200, the middle of the track and of the hit
      // box. A key at 1600 with zoom 0.05 lies at 80, so the scroll is -120 and 80 + 120 = 200.
      // The clamp keeps the value within the range of an int.
      op.scroll = int(std::clamp(std::floor(at * op.zoom) - 200.0, -2e9, 2e9));
      if (limits.adversarial && in.Chance(1)) {
        op.zoom = in.RawFloat();
        op.scroll = int(in.Word());
      }
      op.track = Rect{0, 0, 400, 20};
      // A half width of 0 gives a box without width, and 400 gives one that reaches past both ends
      // of the track.
      const int half = std::array{0, 3, 50, 400}[in.Below(4)];
      op.hitBox = Box2{200 - half, 0, 200 + half, 20};
      op.flags = in.Below(8);
      op.selectFlags = Pick(in, {HIT_CLEAR_ALL | HIT_SELECT, HIT_SELECT, HIT_DESELECT});
      return op;
    }
    case 7:
      op.kind = OperationKind::kMark;
      // Runs from -1 to count, so an index just outside either end of the key table is tried too.
      op.index = int(in.Below(uint32_t(count + 2))) - 1;
      return op;
    case 8:
      op.kind = OperationKind::kSetOutOfRange;
      op.index = limits.adversarial ? int(in.Below(8)) : 1 + int(in.Below(7));
      op.side = in.Chance(4) ? ORT_BEFORE : ORT_AFTER;
      return op;
    case 9:
      op.kind = in.Chance(6) ? OperationKind::kReparent : OperationKind::kOutOfRangeOff;
      op.time = DecodeTime(in, c, limits);
      op.value = DecodeMatrix(in, c, limits);
      op.second = DecodeMatrix(in, c, limits);
      return op;
    default:
      op.kind = OperationKind::kSetCurves;
      op.easePoints = DecodeCurve(in, c, limits, true);
      op.multiplierPoints = DecodeCurve(in, c, limits, false);
      return op;
  }
}

Operation SaveLoadOperation() {
  Operation op;
  op.kind = OperationKind::kSaveLoad;
  return op;
}

Operation MouseCycleOperation(TimeValue t) {
  Operation op;
  op.kind = OperationKind::kMouseCycle;
  op.time = t;
  return op;
}

// A kind that is not listed counts as no edit, as selection, marks, out-of-range settings and
// curves do; a new kind that changes keys has to be added here.
bool IsEdit(const Operation& op) {
  switch (op.kind) {
    case OperationKind::kSetValue:
    case OperationKind::kSetRelative:
    case OperationKind::kAddKey:
    case OperationKind::kCopyKey:
    case OperationKind::kRemoveKeyAtTime:
    case OperationKind::kRemoveKeyAt:
    case OperationKind::kRemoveKeys:
    case OperationKind::kResample:
    case OperationKind::kPaste:
    case OperationKind::kDuplicate:
    case OperationKind::kMapKeys:
    case OperationKind::kReparent:
      return true;
    default:
      return false;
  }
}

void Apply(const Operation& op, Subject& s, Checks checks) {
  // This reference dies with the old controller in kSaveLoad, so nothing after the switch may use
  // it.
  MatrixKeyControl& c = *s.controller;
  switch (op.kind) {
    case OperationKind::kSetValue: {
      Matrix3 bare;
      TransformChangePacket packet;
      void* request = SetRequest(op, bare, packet);
      // The animate state is shared by the whole program. Suspending first means the set sees only
      // the state this operation asks for, and the matching resume puts the earlier state back.
      SuspendAnimate();
      if (op.animating) AnimateOn();
      c.AssignValueAt(op.time, request, 1, CTRL_ABSOLUTE);
      ResumeAnimate();
      break;
    }
    case OperationKind::kSetRelative: {
      // A copy, because the operation is const and the host call takes a pointer it may write
      // through.
      TransformChangePacket packet = op.packet;
      SuspendAnimate();
      if (op.animating) AnimateOn();
      c.AssignValueAt(op.time, &packet, 1, CTRL_RELATIVE);
      ResumeAnimate();
      break;
    }
    case OperationKind::kAddKey:
      c.AddKeyAtTime(op.time, op.flags);
      break;
    case OperationKind::kCopyKey:
      c.CopyKeyToTime(op.time, op.other, 0);
      break;
    case OperationKind::kRemoveKeyAtTime:
      c.RemoveKeyAtTime(op.time);
      break;
    case OperationKind::kRemoveKeyAt:
      c.RemoveKeyAt(op.index);
      break;
    case OperationKind::kRemoveKeys:
      c.RemoveKeys(op.flags);
      break;
    case OperationKind::kResample:
      if (op.side == 1) {
        KeyedTransformControl keyed;
        KeyParts(keyed, op.sourceKeys);
        c.CopyFrom(&keyed);
        break;
      }
      [[fallthrough]];
    case OperationKind::kPaste: {
      // A paste reads from a controller of the same class; a resample that fell through reads from
      // the other one.
      const ControllerClass cls = op.kind == OperationKind::kPaste ? s.cls : OtherClass(s.cls);
      MatrixKeyControl* source = SourceController(cls, op.sourceKeys, op.value);
      c.CopyFrom(source);
      source->DeleteThis();
      break;
    }
    case OperationKind::kDuplicate:
      c.DuplicateSelectedKeys(op.index);
      break;
    case OperationKind::kMapKeys: {
      OperationMap map(op);
      c.MapKeys(&map, op.flags);
      break;
    }
    case OperationKind::kMouseCycle:
      c.MouseCycleCompleted(op.time);
      break;
    case OperationKind::kEvaluate: {
      if (checks == Checks::kNone) {
        Matrix3 value = op.value;
        Interval valid = FOREVER;
        c.EvaluateAt(op.time, &value, valid, int(op.flags));
        break;
      }
      // A clone in the same state must give the same bits.
      MatrixKeyControl* copy = s.ProbeCopy();
      // Both start from op.value, which a relative evaluation builds on, and both results and
      // validity intervals must agree.
      Matrix3 expected = op.value, value = op.value;
      Interval expectedValid = FOREVER, valid = FOREVER;
      copy->EvaluateAt(op.time, &expected, expectedValid, int(op.flags));
      copy->DeleteThis();
      c.EvaluateAt(op.time, &value, valid, int(op.flags));
      FUZZ_CHECK(SameBits(value, expected) && valid == expectedValid,
                 "a clone evaluates differently from its source");
      break;
    }
    case OperationKind::kSelectHits: {
      TrackHitTab hits;
      // Turns the bits back into hits in ascending key order, the order that CheckHits also asks
      // of a real hit test.
      for (int i = 0; i < 31; ++i) {
        if (!(op.index & (1 << i))) continue;
        const HitRecord hit{i, 0};
        hits.Append(1, &hit);
      }
      c.SelectKeysFromHits(hits, op.selectFlags);
      break;
    }
    case OperationKind::kHitTestSelect: {
      TrackHitTab hits;
      FUZZ_CHECK(c.HitTestKeys(hits, op.hitBox, op.track, op.zoom, op.scroll, op.flags) == 1,
                 "hit testing did not report success");
      CheckHits(hits, c.KeyCount(), op.flags);
      c.SelectKeysFromHits(hits, op.selectFlags);
      break;
    }
    case OperationKind::kMark:
      c.MarkKeyAt(op.index, 0);
      break;
    case OperationKind::kSetOutOfRange:
      c.SetORT(op.index, op.side);
      break;
    case OperationKind::kOutOfRangeOff:
      // A toggle: applying this operation twice leaves the flag as it was.
      if (c.TestAFlag(kOutOfRangeTypesOff))
        c.ClearAFlag(kOutOfRangeTypesOff);
      else
        c.SetAFlag(kOutOfRangeTypesOff);
      break;
    case OperationKind::kReparent:
      FUZZ_CHECK(c.ReparentKeys(op.time, op.value, op.second, Matrix3(1)) == 1,
                 "ReparentKeys did not report success");
      break;
    case OperationKind::kSetCurves:
      // An empty list of points removes the curve. The Subject keeps what was set, so that
      // ProbeCopy and ReloadedCopy can give their copies the same curves.
      s.ease = op.easePoints.empty() ? nullptr : std::make_shared<LinearCurve>(op.easePoints);
      s.multiplier = op.multiplierPoints.empty()
                         ? nullptr
                         : std::make_shared<LinearCurve>(op.multiplierPoints);
      c.SetEaseCurve(s.ease);
      c.SetMultiplierCurve(s.multiplier);
      break;
    case OperationKind::kSaveLoad:
      SaveAndLoad(s, checks);
      break;
  }
}
