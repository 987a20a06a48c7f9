#include "render/motion_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "host/gdi_recorder.h"

namespace render {
namespace {

constexpr int kStripHeight = 28;
constexpr int kMargin = 24;
constexpr int kLabelWidth = 90;

struct Color {
  double r, g, b;
};
const Color kNodeColors[] = {{0.15, 0.35, 0.8}, {0.85, 0.4, 0.1}, {0.2, 0.6, 0.3}, {0.6, 0.2, 0.6}};
const Color kAxisColors[] = {{0.85, 0.1, 0.1}, {0.1, 0.65, 0.1}, {0.1, 0.25, 0.9}};

struct Vec3 {
  double x, y, z;
};

Vec3 Transform(const Matrix3& m, const Vec3& p) {
  Vec3 out;
  double* o[3] = {&out.x, &out.y, &out.z};
  for (int c = 0; c < 3; ++c)
    *o[c] = p.x * m.m[0][c] + p.y * m.m[1][c] + p.z * m.m[2][c] + m.m[3][c];
  return out;
}

// An orthographic view: the scene directions of screen x and screen y (up).
struct ScreenAxes {
  Vec3 right, up;
};

ScreenAxes AxesOf(View view) {
  switch (view) {
    case View::kTop:
      return {{1, 0, 0}, {0, 1, 0}};
    case View::kFront:
      return {{1, 0, 0}, {0, 0, 1}};
    case View::kSide:
      return {{0, 1, 0}, {0, 0, 1}};
    case View::kIso:
      break;
  }
  const double s = std::sqrt(0.5), k = 1.0 / std::sqrt(6.0);
  return {{s, s, 0}, {-k, k, 2 * k}};  // isometric, z up
}

struct Point2 {
  double x, y;
};

Point2 Project(const ScreenAxes& v, const Vec3& p) {
  return {p.x * v.right.x + p.y * v.right.y + p.z * v.right.z,
          p.x * v.up.x + p.y * v.up.y + p.z * v.up.z};
}

// The cube's eight corners and twelve edges, centred on the origin.
const Vec3 kCorners[8] = {{-.5, -.5, -.5}, {.5, -.5, -.5}, {.5, .5, -.5}, {-.5, .5, -.5},
                          {-.5, -.5, .5},  {.5, -.5, .5},  {.5, .5, .5},  {-.5, .5, .5}};
const int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                           {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

// Maps scene units to pixels of the view area so that every drawn point fits.
struct Fit {
  double scale = 1, offsetX = 0, offsetY = 0;
  Point2 operator()(const Point2& p) const {
    return {offsetX + p.x * scale, offsetY - p.y * scale};
  }
};

Fit FitAll(const std::vector<NodeTrack>& tracks, const ScreenAxes& axes, double x0, double y0,
           double w, double h) {
  double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
  for (const NodeTrack& t : tracks)
    for (const Sample& s : t.samples)
      for (const Vec3& c : kCorners) {
        const Point2 p = Project(axes, Transform(s.value, c));
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
      }
  Fit fit;
  if (!(minX <= maxX)) return fit;
  const double spanX = std::max(maxX - minX, 1e-6), spanY = std::max(maxY - minY, 1e-6);
  fit.scale = std::min(w / spanX, h / spanY);
  fit.offsetX = x0 + (w - spanX * fit.scale) / 2 - minX * fit.scale;
  fit.offsetY = y0 + h - (h - spanY * fit.scale) / 2 + minY * fit.scale;
  return fit;
}

void Line(cairo_t* cr, const Point2& a, const Point2& b) {
  if (!std::isfinite(a.x + a.y + b.x + b.y)) return;
  cairo_move_to(cr, a.x, a.y);
  cairo_line_to(cr, b.x, b.y);
  cairo_stroke(cr);
}

void DrawCube(cairo_t* cr, const Fit& fit, const ScreenAxes& axes, const Matrix3& m,
              const Color& color, double alpha, bool key) {
  Point2 p[8];
  for (int i = 0; i < 8; ++i) p[i] = fit(Project(axes, Transform(m, kCorners[i])));
  cairo_set_line_width(cr, key ? 2.0 : 1.0);
  cairo_set_source_rgba(cr, color.r, color.g, color.b, alpha);
  for (const auto& e : kEdges) Line(cr, p[e[0]], p[e[1]]);
  if (!key) return;
  const Point2 origin = fit(Project(axes, Transform(m, {0, 0, 0})));
  const Vec3 tips[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  cairo_set_line_width(cr, 2.5);
  for (int a = 0; a < 3; ++a) {
    cairo_set_source_rgb(cr, kAxisColors[a].r, kAxisColors[a].g, kAxisColors[a].b);
    Line(cr, origin, fit(Project(axes, Transform(m, tips[a]))));
  }
}

void DrawPath(cairo_t* cr, const Fit& fit, const ScreenAxes& axes, const NodeTrack& track,
              const Color& color) {
  cairo_set_source_rgba(cr, color.r, color.g, color.b, 0.9);
  cairo_set_line_width(cr, 1.5);
  bool started = false;
  for (const Sample& s : track.samples) {
    const Point2 p = fit(Project(axes, Transform(s.value, {0, 0, 0})));
    if (!std::isfinite(p.x + p.y)) continue;
    started ? cairo_line_to(cr, p.x, p.y) : cairo_move_to(cr, p.x, p.y);
    started = true;
  }
  cairo_stroke(cr);
}

void SetColor(cairo_t* cr, COLORREF c) {
  cairo_set_source_rgb(cr, (c & 0xff) / 255.0, ((c >> 8) & 0xff) / 255.0,
                       ((c >> 16) & 0xff) / 255.0);
}

// How the track view shows ticks in a strip: pixel = floor(t * zoom + 0.5) - scroll.
struct StripView {
  float zoom;
  int scroll;
};

// The track view takes the scroll as an int and saturates its pixels at the int range, so the
// strip's pixels, with a margin for dots cut by its edges, must lie inside that range.
constexpr int64_t kPixelMargin = 16;
bool WithinTrackViewPixels(int64_t scroll, int width) {
  return scroll - kPixelMargin >= INT32_MIN && scroll + width + kPixelMargin <= INT32_MAX;
}

// Ticks first to last across the strip, 10 pixels in from either edge. Near the ends of the
// tick range that zoom would take pixels beyond the track view's range: there the zoom is the
// largest that stays inside it, and first to last is centred in the strip. The scroll is formed
// in 64 bits.
StripView ViewOfStrip(int64_t first, int64_t last, int width) {
  const double span = double(last - first);
  const float fitted = static_cast<float>((width - 20) / span);
  const auto scrollAt = [&](float zoom) {
    const int64_t room = zoom < fitted ? int64_t(((width - 20) - span * double(zoom)) / 2) : 0;
    return int64_t(std::floor(double(first) * double(zoom) + 0.5)) - 10 - room;
  };
  float zoom = fitted;
  if (!WithinTrackViewPixels(scrollAt(zoom), width)) {
    const double farthest = double(std::max(first < 0 ? -first : first, last < 0 ? -last : last));
    zoom = static_cast<float>((double(INT32_MAX) - width - 2 * kPixelMargin) / farthest);
    // The rounding to single precision may have gone up.
    while (!WithinTrackViewPixels(scrollAt(zoom), width)) zoom = std::nextafter(zoom, 0.0f);
  }
  return {zoom, int(scrollAt(zoom))};
}

// The node's track view strip, drawn by its controller into a recording device context and
// replayed here.
void DrawStrip(cairo_t* cr, const NodeTrack& track, const Color& color, int top, int width,
               TimeValue start, TimeValue end) {
  const int left = kMargin + kLabelWidth, right = width - kMargin;
  cairo_set_source_rgb(cr, 0.78, 0.78, 0.78);
  cairo_rectangle(cr, left, top, right - left, kStripHeight - 4);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, color.r, color.g, color.b);
  cairo_move_to(cr, kMargin, top + kStripHeight / 2 + 4);
  cairo_show_text(cr, track.node->name.c_str());
  cairo_new_path(cr);  // the text leaves a current point that the first dot would join

  // A single time (a node with one key) gets some room either side, so that its key is drawn
  // inside the strip rather than on its edge, where the track view leaves it out; the room keeps
  // the zoom small enough for the track view's pixel arithmetic.
  constexpr int64_t kSingleTimeRoom = 80;
  int64_t first = start, last = end;
  if (last <= first) first -= kSingleTimeRoom, last += kSingleTimeRoom;
  const StripView view = ViewOfStrip(first, last, right - left);
  gdi::ResetRecording();
  HDC dc = gdi::CreateRecordingContext();
  const Rect strip{0, 0, right - left, kStripHeight - 4};
  track.node->controller->DrawKeys(nullptr, dc, strip, strip, view.zoom, view.scroll, 0x1);
  for (const gdi::Shape& shape : gdi::DrawnShapes(dc)) {
    const double cx = left + (shape.rect.left + shape.rect.right) / 2.0;
    const double cy = top + (shape.rect.top + shape.rect.bottom) / 2.0;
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

}  // namespace

void DrawMotion(cairo_t* cr, const std::vector<NodeTrack>& tracks, View view, int width, int height,
                TimeValue start, TimeValue end) {
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 13);
  const int strips = int(tracks.size()) * kStripHeight;
  const ScreenAxes axes = AxesOf(view);
  const Fit fit =
      FitAll(tracks, axes, kMargin, kMargin, width - 2 * kMargin, height - 3 * kMargin - strips);
  for (size_t n = 0; n < tracks.size(); ++n) {
    const Color color = kNodeColors[n % 4];
    const size_t count = tracks[n].samples.size();
    for (size_t i = 0; i < count; ++i) {
      const Sample& s = tracks[n].samples[i];
      const double fade = 0.08 + 0.35 * double(i) / double(std::max<size_t>(1, count - 1));
      DrawCube(cr, fit, axes, s.value, color, s.key ? 1.0 : fade, s.key);
    }
    DrawPath(cr, fit, axes, tracks[n], color);
  }
  int top = height - kMargin - strips;
  for (size_t n = 0; n < tracks.size(); ++n, top += kStripHeight)
    DrawStrip(cr, tracks[n], kNodeColors[n % 4], top, width, start, end);
}

}  // namespace render
