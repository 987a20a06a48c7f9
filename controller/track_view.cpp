#include <algorithm>
#include <cmath>
#include <cstdint>

#include "controller/matrix_key_control.h"
#include "controller/track_view_flags.h"

namespace {

// Dots reach this far from their centre.
constexpr int kDotHalfWidth = 4;
constexpr int kDotHalfHeight = 5;
// Paint rectangles are widened by this many pixels, so that dots cut by their edges are drawn.
constexpr int kPaintMargin = 8;
// Hit windows are widened by this many ticks.
constexpr int kHitMargin = 4;

int64_t ClampToInt(int64_t v) {
  return std::clamp<int64_t>(v, INT32_MIN, INT32_MAX);
}

// Rounds down. Beyond the 32-bit range the result saturates (the conversion would be
// undefined), and NaN, from a zero zoom, gives the smallest value.
int64_t FloorToInt(double v) {
  if (std::isnan(v)) return INT32_MIN;
  return int64_t(std::clamp(std::floor(v), double(INT32_MIN), double(INT32_MAX)));
}

// The pixel column of a tick time.
int64_t PixelOfTime(TimeValue t, float zoom, int scroll) {
  return FloorToInt(double(t) * double(zoom) + 0.5) - scroll;
}

// The tick time under a pixel column. scroll / zoom is rounded to single precision before it
// joins the sum, which is formed in double: which side of a range edge a key falls on
// depends on exactly this rounding.
int64_t TimeOfPixel(int64_t x, float zoom, int scroll) {
  const float scrollTicks = static_cast<float>(double(scroll) / double(zoom));
  return FloorToInt(double(x) / double(zoom) + double(scrollTicks) + 0.5);
}

int64_t MiddleOf(const Rect& r) {
  return (int64_t(r.top) + r.bottom) / 2;
}

void DrawDot(HDC dc, int64_t x, int64_t y) {
  Ellipse(dc, int(ClampToInt(x - kDotHalfWidth)), int(ClampToInt(y - kDotHalfHeight)),
          int(ClampToInt(x + kDotHalfWidth)), int(ClampToInt(y + kDotHalfHeight)));
}

}  // namespace

int MatrixKeyControl::DrawKeys(void*, HDC dc, const Rect& trackRect, const Rect& paintRect,
                               float zoom, int scroll, uint32_t flags) {
  const int64_t start = TimeOfPixel(int64_t(paintRect.left) - kPaintMargin, zoom, scroll);
  const int64_t end = TimeOfPixel(int64_t(paintRect.right) + kPaintMargin, zoom, scroll);
  HBRUSH white = CreateSolidBrush(0xffffff);
  HBRUSH gray = GetStockObject(GRAY_BRUSH);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  const int64_t y = MiddleOf(trackRect);
  // The walk relies on the key order: after an unsorted drag, keys beyond the first one out
  // of the window stay hidden until the mouse cycle completes.
  for (const MatrixKey& key : keys) {
    if (key.time > end) break;
    if (key.time <= start) continue;
    const bool whiteDot = (flags & DRAW_SHOW_SELECTED) && key.selected;
    SelectObject(dc, whiteDot ? white : gray);
    DrawDot(dc, PixelOfTime(key.time, zoom, scroll), y);
  }
  // The white brush cannot be deleted while it is selected.
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  DeleteObject(white);
  return 1;
}

int MatrixKeyControl::HitTestKeys(TrackHitTab& hits, const Box2& hitRect, const Rect& trackRect,
                                  float zoom, int scroll, uint32_t flags) {
  const int64_t start = TimeOfPixel(trackRect.left, zoom, scroll) - kHitMargin;
  const int64_t end = TimeOfPixel(trackRect.right, zoom, scroll) + kHitMargin;
  const int y = int(ClampToInt(MiddleOf(trackRect)));
  for (int i = 0; i < keys.Count(); ++i) {
    const MatrixKey& key = keys[i];
    // The selection filters come before the stop, so a filtered key never ends the walk.
    if ((flags & HIT_SELECTED_ONLY) && !key.selected) continue;
    if ((flags & HIT_UNSELECTED_ONLY) && key.selected) continue;
    if (key.time > end) break;
    if (key.time <= start) continue;
    const IPoint2 centre{int(ClampToInt(PixelOfTime(key.time, zoom, scroll))), y};
    if (!hitRect.Contains(centre)) continue;
    const HitRecord hit{i, flags};
    hits.Append(1, &hit);
    if (flags & HIT_FIRST_ONLY) break;
  }
  return 1;
}
