/*
 * Implements a few GDI calls by recording them instead of drawing. Handles are addresses of
 * objects and contexts held in one shared Recording, and they are looked up there before use. Each
 * call is logged even when it fails, and misuse is also logged as a fault; Ellipse stores its
 * shape together with the selection of that moment. The functions in namespace gdi create
 * contexts, read the recording back and reset it. Nothing guards the shared state, so use it from
 * one thread at a time.
 */
#include "hostapi/gdi.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "host/gdi_recorder.h"

using gdi::Call;
using gdi::Fault;
using gdi::ObjectKind;

// Stock objects are the four below, outside the recording; DeleteObject refuses them, so their
// `deleted` stays false.
struct GdiObject {
  ObjectKind kind;
  COLORREF color;
  bool stock;
  bool deleted = false;
};

// brush and pen are never null: a context starts with stock objects, and SelectObject stores only
// objects it has found. SelectionOf relies on this.
struct DeviceContext {
  HBRUSH brush;
  HPEN pen;
  std::vector<gdi::Shape> shapes;
};

namespace {

GdiObject whiteBrush{ObjectKind::SolidBrush, 0xffffff, true};
GdiObject grayBrush{ObjectKind::SolidBrush, 0x808080, true};
GdiObject nullBrush{ObjectKind::HollowBrush, 0, true};
GdiObject blackPen{ObjectKind::Pen, 0x000000, true};

struct Recording {
  // Deleted objects stay here until the reset, so that a second delete is recognised rather
  // than touching freed memory.
  std::vector<std::unique_ptr<GdiObject>> objects;
  // Held by pointer, as the objects are, so that handles stay valid when the vector grows.
  std::vector<std::unique_ptr<DeviceContext>> contexts;
  std::vector<gdi::CallRecord> calls;
  std::vector<gdi::FaultRecord> faults;
};

Recording& TheRecording() {
  static Recording recording;
  return recording;
}

// Handles are only compared with known addresses before any use.
GdiObject* FindObject(const void* handle) {
  for (GdiObject* stock : {&whiteBrush, &grayBrush, &nullBrush, &blackPen})
    if (stock == handle) return stock;
  for (const auto& object : TheRecording().objects)
    if (object.get() == handle) return object.get();
  return nullptr;
}

DeviceContext* FindContext(const void* handle) {
  for (const auto& context : TheRecording().contexts)
    if (context.get() == handle) return context.get();
  return nullptr;
}

bool IsSelectedAnywhere(const GdiObject* object) {
  return std::any_of(TheRecording().contexts.begin(), TheRecording().contexts.end(),
                     [&](const auto& c) { return c->brush == object || c->pen == object; });
}

// A copy of the state, so later selections do not change what was recorded. A hollow brush gives
// filled = false and a fill of 0.
gdi::Selection SelectionOf(const DeviceContext& dc) {
  gdi::Selection s;
  s.brush = dc.brush;
  s.pen = dc.pen;
  s.filled = dc.brush->kind == ObjectKind::SolidBrush;
  s.fill = s.filled ? dc.brush->color : 0;
  s.outline = dc.pen->color;
  return s;
}

// The reference points into the calls vector and holds only until the next Record or a reset, so a
// caller fills in its record before logging another. NoteFault appends to a different vector and
// leaves it valid.
gdi::CallRecord& Record(Call call, DeviceContext* dc = nullptr) {
  gdi::CallRecord record;
  record.call = call;
  record.dc = dc;
  return TheRecording().calls.emplace_back(record);
}

void NoteFault(Fault fault, Call call, const void* handle) {
  TheRecording().faults.push_back({fault, call, handle});
}

}  // namespace

HBRUSH CreateSolidBrush(COLORREF color) {
  auto& objects = TheRecording().objects;
  GdiObject* brush = objects
                         .emplace_back(std::make_unique<GdiObject>(
                             GdiObject{ObjectKind::SolidBrush, color, false}))
                         .get();
  gdi::CallRecord& record = Record(Call::CreateSolidBrush);
  record.argument = static_cast<int>(color);
  record.returnedObject = brush;
  return brush;
}

HGDIOBJ GetStockObject(int which) {
  GdiObject* stock = nullptr;
  switch (which) {
    case WHITE_BRUSH:
      stock = &whiteBrush;
      break;
    case GRAY_BRUSH:
      stock = &grayBrush;
      break;
    case NULL_BRUSH:
      stock = &nullBrush;
      break;
    case BLACK_PEN:
      stock = &blackPen;
      break;
    // An unknown id is a fault, but the call is still recorded below, with a null result.
    default:
      NoteFault(Fault::UnknownStockId, Call::GetStockObject, nullptr);
  }
  gdi::CallRecord& record = Record(Call::GetStockObject);
  record.argument = which;
  record.returnedObject = stock;
  return stock;
}

// Puts the object in the context's slot and returns the one it replaces, which the caller can
// select again to restore the old state.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ handle) {
  DeviceContext* context = FindContext(dc);
  GdiObject* object = FindObject(handle);
  gdi::CallRecord& record = Record(Call::SelectObject, dc);
  record.object = handle;
  if (!context || !object) {
    // When both handles are unknown, the context is the one reported.
    const void* culprit = context ? static_cast<const void*>(handle) : dc;
    NoteFault(Fault::UnknownHandle, Call::SelectObject, culprit);
    return nullptr;
  }
  // Stored before the deleted check, so that a refused call still shows the unchanged selection; a
  // successful one overwrites it after the swap.
  record.selection = SelectionOf(*context);
  if (object->deleted) {
    NoteFault(Fault::UseAfterDelete, Call::SelectObject, handle);
    return nullptr;
  }
  // The kind picks the slot: a pen replaces the pen, and a solid or hollow brush replaces the
  // brush.
  HGDIOBJ& slot = object->kind == ObjectKind::Pen ? context->pen : context->brush;
  HGDIOBJ previous = std::exchange(slot, object);
  record.selection = SelectionOf(*context);
  record.returnedObject = previous;
  return previous;
}

int Ellipse(HDC dc, int left, int top, int right, int bottom) {
  DeviceContext* context = FindContext(dc);
  gdi::CallRecord& record = Record(Call::Ellipse, dc);
  record.rect = {left, top, right, bottom};
  if (!context) {
    NoteFault(Fault::UnknownHandle, Call::Ellipse, dc);
    return 0;
  }
  record.selection = SelectionOf(*context);
  record.returned = 1;
  context->shapes.push_back({record.rect, record.selection});
  return 1;
}

// Checks run from null onwards, because the later ones read the object. Stock comes before
// selected, so deleting the white brush of a new context is reported as StockDeleted. As selected
// objects are refused here and deleted ones in SelectObject, no context ever holds a deleted
// object.
int DeleteObject(HGDIOBJ handle) {
  GdiObject* object = FindObject(handle);
  gdi::CallRecord& record = Record(Call::DeleteObject);
  record.object = handle;
  Fault fault;
  if (!object)
    fault = Fault::UnknownHandle;
  else if (object->stock)
    fault = Fault::StockDeleted;
  else if (object->deleted)
    fault = Fault::DoubleDelete;
  else if (IsSelectedAnywhere(object))
    fault = Fault::SelectedDeleted;
  else {
    object->deleted = true;
    record.returned = 1;
    return 1;
  }
  NoteFault(fault, Call::DeleteObject, handle);
  return 0;
}

namespace gdi {

// Contexts and created brushes are destroyed here, so their handles must not be used afterwards;
// stock handles stay valid.
void ResetRecording() {
  // A fresh object rather than clear(): the vectors give their memory back.
  TheRecording() = Recording{};
}

// Starts with a white brush and a black pen, as a new GDI context does.
HDC CreateRecordingContext() {
  return TheRecording()
      .contexts
      .emplace_back(std::make_unique<DeviceContext>(DeviceContext{&whiteBrush, &blackPen, {}}))
      .get();
}

bool IsRecordingContext(HDC dc) {
  return FindContext(dc) != nullptr;
}

// This is the live log: later calls add to it and may move its elements. The overload below
// returns a copy.
const std::vector<CallRecord>& RecordedCalls() {
  return TheRecording().calls;
}

std::vector<CallRecord> RecordedCalls(Call which) {
  std::vector<CallRecord> matching;
  for (const CallRecord& record : TheRecording().calls)
    if (record.call == which) matching.push_back(record);
  return matching;
}

// In order of creation, deleted ones included and stock ones left out.
std::vector<ObjectRecord> CreatedObjects() {
  std::vector<ObjectRecord> records;
  for (const auto& object : TheRecording().objects)
    records.push_back({object.get(), object->kind, object->color, object->deleted});
  return records;
}

// Brushes created but not yet deleted: after two creations and one deletion, one handle is left.
std::vector<HGDIOBJ> LiveObjects() {
  std::vector<HGDIOBJ> live;
  for (const auto& object : TheRecording().objects)
    if (!object->deleted) live.push_back(object.get());
  return live;
}

const std::vector<FaultRecord>& Faults() {
  return TheRecording().faults;
}

// An unknown context gives an empty list, just like one with nothing drawn, and no fault is noted.
std::vector<Shape> DrawnShapes(HDC dc) {
  const DeviceContext* context = FindContext(dc);
  return context ? context->shapes : std::vector<Shape>{};
}

Selection CurrentSelection(HDC dc) {
  const DeviceContext* context = FindContext(dc);
  return context ? SelectionOf(*context) : Selection{};
}

}  // namespace gdi
