#pragma once

#include <cstdint>

#include "hostapi/host_export.h"

// The platform's drawing calls that the track view uses, on a device context of the host's.

// An integer rectangle: left, top, right, bottom.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

using COLORREF = uint32_t;  // 0x00bbggrr
struct GdiObject;
struct DeviceContext;
using HGDIOBJ = GdiObject*;
using HBRUSH = GdiObject*;
using HPEN = GdiObject*;
using HDC = DeviceContext*;

// Stock objects. A new device context starts with the white brush and the black pen.
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int BLACK_PEN = 7;

// Calls that fail return a null handle or 0; no handle, however bad, is dereferenced.
HOST_API HBRUSH CreateSolidBrush(COLORREF color);
// Null for an unknown id.
HOST_API HGDIOBJ GetStockObject(int which);
// Selects a brush or pen into the context; returns the one it replaces.
HOST_API HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Outlines with the selected pen and fills with the selected brush the ellipse inscribed in
// the rectangle. Returns 1, or 0 for a bad context.
HOST_API int Ellipse(HDC dc, int left, int top, int right, int bottom);
// Releases a created object and returns 1. Returns 0 and deletes nothing for a stock object,
// an object still selected into a context, one already deleted or an unknown handle.
HOST_API int DeleteObject(HGDIOBJ object);
