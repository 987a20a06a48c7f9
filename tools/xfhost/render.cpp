/*
 * Draws chosen nodes of a scene over a time range: wireframe cubes and a path for each node's
 * motion, and below them a strip with its keys. RenderScene settles the nodes and the range and
 * has each controller sampled; one scale is then fitted to the samples of all nodes, so that they
 * share a picture. Cairo makes the PNG or SVG bytes in memory, and they are written out only after
 * it reports success.
 */
#include "tools/xfhost/render.h"

#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "hostapi/gdi_recorder.h"
#include "scene/scene_io.h"
#include "tools/xfhost/output_file.h"

namespace {

constexpr int kStripHeight = 28;
constexpr int kMargin = 24;
constexpr int kLabelWidth = 90;

struct Color {
  double r, g, b;
};
// Taken in turn by node index, for the cubes and the strip alike, so a fifth node has the first
// one's colour again.
const Color kNodeColors[] = {{0.15, 0.35, 0.8}, {0.85, 0.4, 0.1}, {0.2, 0.6, 0.3}, {0.6, 0.2, 0.6}};
const Color kAxisColors[] = {{0.85, 0.1, 0.1}, {0.1, 0.65, 0.1}, {0.1, 0.25, 0.9}};

struct Vec3 {
  double x, y, z;
};

// Points are row vectors: rows 0 to 2 are the images of the axes, and row 3 is the translation, so
// the origin maps to row 3.
Vec3 Transform(const Matrix3& m, const Vec3& p) {
  Vec3 out;
  double* o[3] = {&out.x, &out.y, &out.z};
  for (int c = 0; c < 3; ++c)
    *o[c] = p.x * m.m[0][c] + p.y * m.m[1][c] + p.z * m.m[2][c] + m.m[3][c];
  return out;
}

// Orthographic views: screen x, screen y (up) and depth from a scene point.
struct View {
  Vec3 right, up;
};

View ViewNamed(const std::string& name) {
  if (name == "top") return {{1, 0, 0}, {0, 1, 0}};
  if (name == "front") return {{1, 0, 0}, {0, 0, 1}};
  if (name == "side") return {{0, 1, 0}, {0, 0, 1}};
  // Any other name gets this view. With k = 1/sqrt(6), up has length 1 (k*k + k*k + 4*k*k = 1) and
  // is at right angles to right, so that both screen axes have the same scale.
  const double s = std::sqrt(0.5), k = 1.0 / std::sqrt(6.0);
  return {{s, s, 0}, {-k, k, 2 * k}};  // isometric, z up
}

struct Point2 {
  double x, y;
};

Point2 Project(const View& v, const Vec3& p) {
  return {p.x * v.right.x + p.y * v.right.y + p.z * v.right.z,
          p.x * v.up.x + p.y * v.up.y + p.z * v.up.z};
}

// The cube's eight corners and twelve edges, centred on the origin.
const Vec3 kCorners[8] = {{-.5, -.5, -.5}, {.5, -.5, -.5}, {.5, .5, -.5}, {-.5, .5, -.5},
                          {-.5, -.5, .5},  {.5, -.5, .5},  {.5, .5, .5},  {-.5, .5, .5}};
const int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                           {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

struct Sample {
  TimeValue time;
  Matrix3 value;
  bool key;
};

struct NodeTrack {
  const LiveScene::Node* node;
  std::vector<Sample> samples;
};

// Maps scene units to pixels of the view area so that every drawn point fits.
struct Fit {
  double scale = 1, offsetX = 0, offsetY = 0;
  Point2 operator()(const Point2& p) const {
    // Cairo's y grows downwards while the view's grows upwards, hence the minus.
    return {offsetX + p.x * scale, offsetY - p.y * scale};
  }
};

Fit FitAll(const std::vector<NodeTrack>& tracks, const View& view, double x0, double y0, double w,
           double h) {
  double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
  for (const NodeTrack& t : tracks)
    for (const Sample& s : t.samples)
      for (const Vec3& c : kCorners) {
        const Point2 p = Project(view, Transform(s.value, c));
        // Left out, since a single infinite corner would make the scale useless for every node.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
      }
  Fit fit;
  // With no finite point the limits are still at their starting infinities, and the plain fit is
  // returned.
  if (!(minX <= maxX)) return fit;
  // The lower bound avoids a division by zero when the points share one x or one y.
  const double spanX = std::max(maxX - minX, 1e-6), spanY = std::max(maxY - minY, 1e-6);
  // The smaller scale serves both axes, which keeps proportions, and the room left over is split
  // evenly. For a 400 by 200 area and points from -1 to 1 both ways, the scale is 100 and offsetX
  // is x0 + 100 + 100, so x = 0 falls in the middle.
  fit.scale = std::min(w / spanX, h / spanY);
  fit.offsetX = x0 + (w - spanX * fit.scale) / 2 - minX * fit.scale;
  fit.offsetY = y0 + h - (h - spanY * fit.scale) / 2 + minY * fit.scale;
  return fit;
}

void Line(cairo_t* cr, const Point2& a, const Point2& b) {
  // An infinity or NaN in any of the four carries through the sum, so one test covers them all.
  if (!std::isfinite(a.x + a.y + b.x + b.y)) return;
  cairo_move_to(cr, a.x, a.y);
  cairo_line_to(cr, b.x, b.y);
  cairo_stroke(cr);
}

void DrawCube(cairo_t* cr, const Fit& fit, const View& view, const Matrix3& m, const Color& color,
              double alpha, bool key) {
  Point2 p[8];
  for (int i = 0; i < 8; ++i) p[i] = fit(Project(view, Transform(m, kCorners[i])));
  cairo_set_line_width(cr, key ? 2.0 : 1.0);
  cairo_set_source_rgba(cr, color.r, color.g, color.b, alpha);
  for (const auto& e : kEdges) Line(cr, p[e[0]], p[e[1]]);
  // Only keys get the three axes, each drawn from the node's origin to its transformed unit point:
  // x red, y green, z blue.
  if (!key) return;
  const Point2 origin = fit(Project(view, Transform(m, {0, 0, 0})));
  const Vec3 tips[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  cairo_set_line_width(cr, 2.5);
  for (int a = 0; a < 3; ++a) {
    cairo_set_source_rgb(cr, kAxisColors[a].r, kAxisColors[a].g, kAxisColors[a].b);
    Line(cr, origin, fit(Project(view, Transform(m, tips[a]))));
  }
}

void DrawPath(cairo_t* cr, const Fit& fit, const View& view, const NodeTrack& track,
              const Color& color) {
  cairo_set_source_rgba(cr, color.r, color.g, color.b, 0.9);
  cairo_set_line_width(cr, 1.5);
  bool started = false;
  for (const Sample& s : track.samples) {
    const Point2 p = fit(Project(view, Transform(s.value, {0, 0, 0})));
    // A sample without a finite place is passed over, and the path runs straight from the one
    // before it to the one after.
    if (!std::isfinite(p.x + p.y)) continue;
    started ? cairo_line_to(cr, p.x, p.y) : cairo_move_to(cr, p.x, p.y);
    started = true;
  }
  cairo_stroke(cr);
}

void SetColor(cairo_t* cr, COLORREF c) {
  // A COLORREF has red in its lowest byte: 0x00ff8000 is blue 255, green 128, red 0.
  cairo_set_source_rgb(cr, (c & 0xff) / 255.0, ((c >> 8) & 0xff) / 255.0,
                       ((c >> 16) & 0xff) / 255.0);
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
  // Both times equal to 100 become 20 to 180. In a strip 502 pixels wide the zoom is then 482 /
  // 160, about 3.01, and the scroll 50, which puts time 100 at pixel 251, the middle.
  if (last <= first) first -= kSingleTimeRoom, last += kSingleTimeRoom;
  const double span = double(last - first);
  // Pixels per unit of time, with 10 pixels kept free at either end; the scroll below places the
  // first time at pixel 10.
  const float zoom = static_cast<float>((right - left - 20) / span);
  const int scroll = int(std::floor(double(first) * double(zoom) + 0.5)) - 10;
  // Cleared before each node, so that the shapes replayed are its own; they are read before the
  // recording is cleared again.
  gdi::ResetRecording();
  HDC dc = gdi::CreateRecordingContext();
  const Rect strip{0, 0, right - left, kStripHeight - 4};
  track.node->controller->DrawKeys(nullptr, dc, strip, strip, zoom, scroll, 0x1);
  for (const gdi::Shape& shape : gdi::DrawnShapes(dc)) {
    const double cx = left + (shape.rect.left + shape.rect.right) / 2.0;
    const double cy = top + (shape.rect.top + shape.rect.bottom) / 2.0;
    const double rx = (shape.rect.right - shape.rect.left) / 2.0;
    const double ry = (shape.rect.bottom - shape.rect.top) / 2.0;
    // The unit circle is stretched into the shape's ellipse. The scaling is undone before the
    // stroke, so that the outline is one pixel wide all round; cairo_restore leaves the path in
    // place.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    SetColor(cr, shape.selection.fill);
    // Keeps the path, which the outline needs next.
    cairo_fill_preserve(cr);
    SetColor(cr, shape.selection.outline);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  }
  gdi::ResetRecording();
}

std::vector<NodeTrack> Sampled(const std::vector<const LiveScene::Node*>& nodes, TimeValue start,
                               TimeValue end) {
  std::vector<NodeTrack> tracks;
  for (const LiveScene::Node* node : nodes) tracks.push_back({node, {}});
  // A range of 4800 gives a step of 133 and 37 samples, the last at 4788. The lower bound of 1
  // keeps the loop moving when the range is shorter than 36.
  const int64_t step = std::max<int64_t>(1, (int64_t(end) - start) / 36);
  for (NodeTrack& track : tracks) {
    Control& c = *track.node->controller;
    for (int64_t t = start; t <= end; t += step)
      track.samples.push_back({TimeValue(t), LiveScene::Evaluate(c, TimeValue(t)), false});
    for (int k = 0; k < c.KeyCount(); ++k) {
      const TimeValue t = c.KeyTimeAt(k);
      // Keys are sampled at their exact times, which the even steps may miss; those outside the
      // range are not shown.
      if (t >= start && t <= end) track.samples.push_back({t, LiveScene::Evaluate(c, t), true});
    }
    // Stable, so that a key stays behind the even sample of the same time, which was added first,
    // and its stronger cube is drawn on top.
    std::stable_sort(track.samples.begin(), track.samples.end(),
                     [](const Sample& a, const Sample& b) { return a.time < b.time; });
  }
  return tracks;
}

void Draw(cairo_t* cr, const std::vector<NodeTrack>& tracks, const RenderOptions& options,
          TimeValue start, TimeValue end) {
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 13);
  const int strips = int(tracks.size()) * kStripHeight;
  const View view = ViewNamed(options.view);
  // Three margins: above the view, between view and strips, and below the strips. At height 480
  // with two strips, the view runs from 24 to 376 and the strips start at 400.
  const Fit fit = FitAll(tracks, view, kMargin, kMargin, options.width - 2 * kMargin,
                         options.height - 3 * kMargin - strips);
  for (size_t n = 0; n < tracks.size(); ++n) {
    const Color color = kNodeColors[n % 4];
    const size_t count = tracks[n].samples.size();
    for (size_t i = 0; i < count; ++i) {
      const Sample& s = tracks[n].samples[i];
      // Cubes between keys grow from 0.08 opaque to 0.43 at the last sample, which shows the
      // direction of time. The bound avoids dividing by zero for a single sample.
      const double fade = 0.08 + 0.35 * double(i) / double(std::max<size_t>(1, count - 1));
      DrawCube(cr, fit, view, s.value, color, s.key ? 1.0 : fade, s.key);
    }
    DrawPath(cr, fit, view, tracks[n], color);
  }
  int top = options.height - kMargin - strips;
  for (size_t n = 0; n < tracks.size(); ++n, top += kStripHeight)
    DrawStrip(cr, tracks[n], kNodeColors[n % 4], top, options.width, start, end);
}

// Cairo hands over the data in pieces, which are joined here; the vector must outlive the surface
// writing to it.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(closure);
  bytes->insert(bytes->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

// The text of the strips loads fonts through the font library, which keeps them to the end of
// the process; releasing them at exit keeps leak checkers quiet about memory that is not ours.
static void ReleaseFontsAtExit() {
  // A static is initialised once, so rendering again does not register the handler again.
  static const bool registered = std::atexit([] {
                                   // Cairo lets go of its fonts first, since it still uses
                                   // fontconfig's data until then.
                                   cairo_debug_reset_static_data();
                                   FcFini();
                                 }) == 0;
  (void)registered;
}

bool RenderScene(const LiveScene& scene, const RenderOptions& options, std::string& error) {
  ReleaseFontsAtExit();
  const std::string extension = LowerExtension(options.output);
  // Checked before any sampling, so that a wrong name costs no work.
  if (extension != ".png" && extension != ".svg") {
    error = options.output + ": expected a file name ending in .png or .svg";
    return false;
  }
  std::vector<const LiveScene::Node*> nodes;
  if (!scene.FindNodes(options.nodes, nodes, error)) return false;
  TimeValue start = options.start, end = options.end;
  if (!options.hasRange) {
    // Starts empty and grows to cover the keys of all chosen nodes: 0 to 100 and 50 to 300 give 0
    // to 300. Nodes without keys add nothing, and if none has keys, only time 0 is drawn.
    Interval range = NEVER;
    for (const LiveScene::Node* node : nodes) {
      const Interval keys = LiveScene::KeyRange(*node->controller);
      if (keys.Empty()) continue;
      range = range.Empty() ? keys
                            : Interval(std::min(range.Start(), keys.Start()),
                                       std::max(range.End(), keys.End()));
    }
    start = range.Empty() ? 0 : range.Start();
    end = range.Empty() ? 0 : range.End();
  }
  const std::vector<NodeTrack> tracks = Sampled(nodes, start, end);
  // Drawn into memory and written like every other output, so that a failed write says why.
  std::vector<uint8_t> bytes;
  // The SVG surface sends its text to bytes itself; the image surface only holds pixels, which are
  // encoded further down.
  cairo_surface_t* surface =
      extension == ".svg"
          ? cairo_svg_surface_create_for_stream(AppendBytes, &bytes, options.width, options.height)
          : cairo_image_surface_create(CAIRO_FORMAT_RGB24, options.width, options.height);
  cairo_t* cr = cairo_create(surface);
  Draw(cr, tracks, options, start, end);
  cairo_destroy(cr);
  cairo_status_t status = CAIRO_STATUS_SUCCESS;
  if (extension == ".png") status = cairo_surface_write_to_png_stream(surface, AppendBytes, &bytes);
  // The order matters: the PNG is encoded while the surface can still be read, finishing it sends
  // out the rest of an SVG, and its status is read before it is destroyed. An error from the PNG
  // step is kept, not replaced by the later status.
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    error = options.output + ": cannot draw the picture: " + cairo_status_to_string(status);
    return false;
  }
  return WriteOutput(options.output, bytes, error);
  return true;
}
