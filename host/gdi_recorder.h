#pragma once

#include <string>
#include <vector>

#include "hostapi/gdi.h"
#include "hostapi/host_export.h"

// The stand-in's drawing calls draw nothing on a screen: they are recorded, so that tests can
// read back what was drawn and with which objects, and the drawing can be rendered to a
// picture. The recording is process-wide, like the platform's object table.
namespace gdi {

enum class Call { CreateSolidBrush, GetStockObject, SelectObject, Ellipse, DeleteObject };

enum class ObjectKind { SolidBrush, HollowBrush, Pen };

// The brush and pen of a context, with what they paint.
struct Selection {
  HBRUSH brush = nullptr;
  HPEN pen = nullptr;
  bool filled = false;  // false for the hollow brush
  COLORREF fill = 0;
  COLORREF outline = 0;
};

struct CallRecord {
  Call call = Call::Ellipse;
  HDC dc = nullptr;          // SelectObject and Ellipse only
  HGDIOBJ object = nullptr;  // the object selected or deleted
  int argument = 0;          // the colour of CreateSolidBrush, the id of GetStockObject
  Rect rect;                 // Ellipse's rectangle
  HGDIOBJ returnedObject = nullptr;
  int returned = 0;     // Ellipse and DeleteObject
  Selection selection;  // the context's objects after the call
};

// An object created since the last reset.
struct ObjectRecord {
  HGDIOBJ handle = nullptr;
  ObjectKind kind = ObjectKind::SolidBrush;
  COLORREF color = 0;
  bool deleted = false;
};

enum class Fault {
  UnknownHandle,  // not an object or context of ours, or null
  UnknownStockId,
  UseAfterDelete,  // a deleted object selected
  DoubleDelete,
  StockDeleted,
  SelectedDeleted,  // deleted while selected into a context; the object stays
};

struct FaultRecord {
  Fault fault = Fault::UnknownHandle;
  Call call = Call::Ellipse;
  const void* handle = nullptr;
};

// An ellipse as drawn, with the objects it was drawn with.
struct Shape {
  Rect rect;
  Selection selection;
};

// Forgets every call and fault, and releases every created object and context: their handles
// are meaningless afterwards. Stock objects stay.
HOST_API void ResetRecording();
// A context that keeps what is drawn into it, until the next reset.
HOST_API HDC CreateRecordingContext();
HOST_API bool IsRecordingContext(HDC dc);

HOST_API const std::vector<CallRecord>& RecordedCalls();
HOST_API std::vector<CallRecord> RecordedCalls(Call which);
HOST_API std::vector<ObjectRecord> CreatedObjects();
// Created and not deleted.
HOST_API std::vector<HGDIOBJ> LiveObjects();
HOST_API const std::vector<FaultRecord>& Faults();
// The ellipses drawn into the context, in order; empty for a bad context.
HOST_API std::vector<Shape> DrawnShapes(HDC dc);
HOST_API Selection CurrentSelection(HDC dc);

// The part of a context's drawing that a picture shows, in pixels of the drawing; each one
// becomes scale x scale pixels of the picture.
struct PictureFrame {
  Rect area;
  int scale = 1;
  COLORREF background = 0xc0c0c0;
};

// Both return false for a bad context or frame, writing nothing, and when the file cannot be
// written.
HOST_API bool WriteSvg(HDC dc, const PictureFrame& frame, const std::string& path);
HOST_API bool WritePng(HDC dc, const PictureFrame& frame, const std::string& path);

}  // namespace gdi
