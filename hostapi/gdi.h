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

// Stock objects.
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int BLACK_PEN = 7;

HOST_API HBRUSH CreateSolidBrush(COLORREF color);
HOST_API HGDIOBJ GetStockObject(int which);
// Selects a brush or pen into the context; returns the one it replaces.
HOST_API HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Outlines with the selected pen and fills with the selected brush the ellipse inscribed in
// the rectangle.
HOST_API int Ellipse(HDC dc, int left, int top, int right, int bottom);
// Releases a created object; stock objects are not deleted.
HOST_API int DeleteObject(HGDIOBJ object);
