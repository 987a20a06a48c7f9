#include "render/track_strips.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "host/gdi_recorder.h"
#include "render/axis_ticks.h"

namespace render {
namespace {

// The pixel mapping the controller draws keys with: column = floor(t * zoom + 0.5) - scroll.
struct StripScale {
  float zoom = 1;
  int scroll = 0;
  double first = 0, last = 0;  // ticks shown
  double Column(double t) const { return std::floor(t * double(zoom) + 0.5) - scroll; }
};

// The track view takes the scroll as an int and saturates its pixels at the int range, so the
// strip's pixels, with a margin for dots cut by its edges, must lie inside that range.
constexpr int64_t kPixelMargin = 16;
bool WithinTrackViewPixels(int64_t scroll, double width) {
  return scroll - kPixelMargin >= INT32_MIN && double(scroll) + width + kPixelMargin <= INT32_MAX;
}

// Ticks first to last across the bar, 10 pixels in from either edge. A single time (a node with
// one key) gets some room either side, so that its key is drawn inside the strip rather than on
// its edge, where the track view leaves it out. Near the ends of the tick range the fitted zoom
// would take pixels beyond the track view's range: there the zoom is the largest that stays
// inside it, and first to last is centred in the bar. The scroll is formed in 64 bits.
StripScale ScaleFor(const MotionTimes& times, double barWidth) {
  constexpr int64_t kSingleTimeRoom = 80;
  int64_t first = times.start, last = times.end;
  if (last <= first) first -= kSingleTimeRoom, last += kSingleTimeRoom;
  const double span = double(last - first);
  const float fitted = static_cast<float>((barWidth - 20) / span);
  const auto scrollAt = [&](float zoom) {
    const int64_t room = zoom < fitted ? int64_t(((barWidth - 20) - span * double(zoom)) / 2) : 0;
    return int64_t(std::floor(double(first) * double(zoom) + 0.5)) - 10 - room;
  };
  float zoom = fitted;
  if (!WithinTrackViewPixels(scrollAt(zoom), barWidth)) {
    const double farthest = double(std::max(first < 0 ? -first : first, last < 0 ? -last : last));
    zoom = static_cast<float>((double(INT32_MAX) - barWidth - 2 * kPixelMargin) / farthest);
    // The rounding to single precision may have gone up.
    while (!WithinTrackViewPixels(scrollAt(zoom), barWidth)) zoom = std::nextafter(zoom, 0.0f);
  }
  StripScale scale;
  scale.zoom = zoom;
  scale.scroll = int(scrollAt(zoom));
  scale.first = double(first), scale.last = double(last);
  return scale;
}

void SetColor(cairo_t* cr, COLORREF c) {
  cairo_set_source_rgb(cr, (c & 0xff) / 255.0, ((c >> 8) & 0xff) / 255.0,
                       ((c >> 16) & 0xff) / 255.0);
}

// The controller draws into a recording device context; its ellipses are replayed here.
void DrawKeyDots(cairo_t* cr, const NodeTrack& track, const Box& bar, const StripScale& scale) {
  gdi::ResetRecording();
  HDC dc = gdi::CreateRecordingContext();
  const Rect strip{0, 0, int(bar.w), int(bar.h)};
  track.node->controller->DrawKeys(nullptr, dc, strip, strip, scale.zoom, scale.scroll, 0x1);
  for (const gdi::Shape& shape : gdi::DrawnShapes(dc)) {
    const double cx = bar.x + (shape.rect.left + shape.rect.right) / 2.0;
    const double cy = bar.y + (shape.rect.top + shape.rect.bottom) / 2.0;
    const double rx = (shape.rect.right - shape.rect.left) / 2.0;
    const double ry = (shape.rect.bottom - shape.rect.top) / 2.0;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    SetColor(cr, shape.selection.fill);
    cairo_fill_preserve(cr);
    SetColor(cr, shape.selection.outline);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  }
  gdi::ResetRecording();
}

// The frames to mark: a nice step with labels some 70 pixels apart.
Ticks FrameTicks(const StripScale& scale, const MotionTimes& times, double barWidth) {
  const double tpf = times.ticksPerFrame;
  return NiceTicks(scale.first / tpf, scale.last / tpf, std::max(2, int(barWidth / 70)));
}

void DrawBar(cairo_t* cr, const Box& bar, const StripScale& scale, const Ticks& ticks,
             int ticksPerFrame) {
  cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);
  cairo_rectangle(cr, bar.x, bar.y, bar.w, bar.h);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.93, 0.93, 0.93);
  cairo_set_line_width(cr, 1);
  for (double frame : ticks.values) {
    const double x = bar.x + scale.Column(frame * ticksPerFrame) + 0.5;
    cairo_move_to(cr, x, bar.y);
    cairo_line_to(cr, x, bar.Bottom());
    cairo_stroke(cr);
  }
}

void LabelFrames(const Box& bar, double baseline, const StripScale& scale, const Ticks& ticks,
                 int ticksPerFrame, TextLabels& text) {
  const TextStyle style{9.5, {0.4, 0.4, 0.4}, Anchor::kMiddle};
  for (double frame : ticks.values)
    text.Add(bar.x + scale.Column(frame * ticksPerFrame) + 0.5, baseline,
             TickText(frame, ticks.step), style);
  text.Add(bar.x - 8, baseline, "frame", {9.5, {0.4, 0.4, 0.4}, Anchor::kEnd});
}

}  // namespace

void DrawTrackStrips(cairo_t* cr, const std::vector<NodeTrack>& tracks,
                     const std::vector<Rgb>& colors, const StripPanel& panel, double nameWidth,
                     const MotionTimes& times, TextLabels& text) {
  if (panel.shown == 0) return;
  const double barLeft = panel.box.x + nameWidth;
  const double barWidth = std::max(24.0, panel.box.Right() - barLeft);
  const StripScale scale = ScaleFor(times, barWidth);
  const Ticks ticks = FrameTicks(scale, times, barWidth);
  const TextStyle nameStyle{panel.labelsOnEach ? 12.0 : 11.0};
  double top = panel.box.y;
  for (int n = 0; n < panel.shown; ++n, top += panel.rowHeight) {
    const Box bar{barLeft, top, barWidth, panel.barHeight};
    DrawBar(cr, bar, scale, ticks, times.ticksPerFrame);
    DrawKeyDots(cr, tracks[n], bar, scale);
    TextStyle style = nameStyle;
    style.color = colors[n];
    text.Add(panel.box.x, bar.y + bar.h / 2 + style.size * 0.35,
             text.Fitted(tracks[n].node->name, style, nameWidth - 10), style);
    if (panel.labelsOnEach)
      LabelFrames(bar, bar.Bottom() + 11, scale, ticks, times.ticksPerFrame, text);
  }
  if (!panel.labelsOnEach)
    LabelFrames({barLeft, top, barWidth, 0}, top + 11, scale, ticks, times.ticksPerFrame, text);
  if (panel.hidden > 0)
    text.Add(barLeft, panel.box.Bottom() - 4,
             "+" + std::to_string(panel.hidden) +
                 " more nodes without a strip (choose nodes to see theirs)",
             {10.5, {0.35, 0.35, 0.35}});
}

}  // namespace render
