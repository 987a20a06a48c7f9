#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "controller/matrix_key_control.h"
#include "fuzz/parameter_source.h"
#include "hostapi/transform_change.h"

// One host operation on a controller, with every parameter decided, so that it can be
// performed again on another controller in the same state and do the same.
enum class OperationKind : uint8_t {
  kSetValue,     // AssignValueAt, absolute: a bare matrix or a set packet
  kSetRelative,  // AssignValueAt, relative: a move, rotate or scale packet
  kAddKey,
  kCopyKey,
  kRemoveKeyAtTime,
  kRemoveKeyAt,
  kRemoveKeys,
  kResample,  // CopyFrom a controller of the other class
  kPaste,     // CopyFrom a controller of the same class
  kDuplicate,
  kMapKeys,
  kMouseCycle,
  kEvaluate,
  kSelectHits,
  kHitTestSelect,
  kMark,
  kSetOutOfRange,
  kOutOfRangeOff,  // toggles the host's switch that turns the out-of-range types off
  kReparent,
  kSetCurves,  // the host's ease and multiplier curves
  kSaveLoad,   // save into memory and go on with a controller loaded from that
};

enum class MapKind : uint8_t { kOffset, kScale, kReverse, kSnap };

struct SourceKey {
  TimeValue time = 0;
  Matrix3 value;
};

struct Operation {
  OperationKind kind = OperationKind::kEvaluate;
  TimeValue time = 0;
  TimeValue other = 0;  // target time, map offset or pivot
  Matrix3 value{1};
  Matrix3 second{1};
  uint32_t flags = 0;
  int index = 0;  // key index, hit mask, out-of-range type, duplicate offset
  int side = 0;
  bool animating = false;
  bool asPacket = false;
  MapKind map = MapKind::kOffset;
  int64_t scaleNumerator = 1, scaleDenominator = 1;
  TransformChangePacket packet;
  std::vector<SourceKey> sourceKeys;
  // Track view geometry of a hit test.
  Rect track;
  Box2 hitBox;
  float zoom = 1.0f;
  int scroll = 0;
  uint32_t selectFlags = 0;
  // Curves: ease time points and multiplier values; empty means no curve.
  std::vector<std::pair<TimeValue, double>> easePoints;
  std::vector<std::pair<TimeValue, double>> multiplierPoints;
};

enum class ControllerClass : uint8_t { kLinear, kSmooth };

// How wild the decoded numbers may be.
struct DecodeLimits {
  int maxKeys = 24;
  // Raw floats (NaN, infinities, denormals) and the ends of time among the choices.
  bool adversarial = true;
};

// The controller an operation works on, with the host objects attached to it.
struct Subject {
  ControllerClass cls = ControllerClass::kLinear;
  MatrixKeyControl* controller = nullptr;  // owned; released with DeleteThis
  std::shared_ptr<const TimeCurve> ease;
  std::shared_ptr<const TimeCurve> multiplier;

  explicit Subject(ControllerClass c);
  ~Subject();
  Subject(const Subject&) = delete;
  Subject& operator=(const Subject&) = delete;
  // A clone with the same curves, for evaluating without moving this one's cache.
  MatrixKeyControl* ProbeCopy() const;
};

MatrixKeyControl* NewController(ControllerClass cls, int loading);
// A fresh controller loaded from the subject's save, with the subject's flags and curves:
// it keeps nothing from evaluations the subject made.
MatrixKeyControl* ReloadedCopy(const Subject& s);

// Operations the host makes while it holds for undo (edits), during a key drag, and at any
// time (no undo record of their own).
Operation DecodeEdit(ParameterSource& in, MatrixKeyControl& c, const DecodeLimits& limits);
Operation DecodeDragStep(ParameterSource& in, MatrixKeyControl& c, const DecodeLimits& limits);
// `hostObjects`: the host's ease and multiplier curves may change too. They are no part of the
// controller, so undo does not take them back.
Operation DecodeFreeOperation(ParameterSource& in, MatrixKeyControl& c, const DecodeLimits& limits,
                              bool hostObjects);
Operation SaveLoadOperation();
Operation MouseCycleOperation(TimeValue t);

// Whether the operation is one of the host's key or value edits (counted by the soak).
bool IsEdit(const Operation& op);

// What Apply checks besides the operation's own effect: everything (an evaluation against a
// clone's, a reload against the controller it replaces under two out-of-range settings),
// the same with a reload probed once, or nothing (a replay of what was checked before).
enum class Checks : uint8_t { kAll, kLighter, kNone };

// Performs the operation on the subject.
void Apply(const Operation& op, Subject& subject, Checks checks);
