/*
 * Draws one node's motion in layers: faint in-between cubes, the path with its arrows, the key
 * poses, and the frame numbers. Each layer reads the same time-ordered samples and takes
 * projection, fit, colour and time range from a shared NodeLook, so they line up on the picture.
 * The layers are separate functions so that a caller can draw one layer for all nodes before
 * starting the next. Points that are not finite are dropped where lines, arrowheads and labels are
 * made.
 */
#include "render/node_motion.h"

#include <algorithm>
#include <cmath>

#include "render/axis_ticks.h"

namespace render {
namespace {

// The cube's eight corners and twelve edges, centred on the origin.
const Vec3 kCorners[8] = {{-.5, -.5, -.5}, {.5, -.5, -.5}, {.5, .5, -.5}, {-.5, .5, -.5},
                          {-.5, -.5, .5},  {.5, -.5, .5},  {.5, .5, .5},  {-.5, .5, .5}};
// Pairs of indices into kCorners: the ring at z = -0.5, the ring at z = 0.5, then the four edges
// joining them. Reordering the corners would break these pairs.
const int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                           {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

bool Finite(const Point2& p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}

// Takes a point from the node's own space to the world, then through the view's projection and the
// fit to the picture. The default point {} gives the node's origin.
Point2 OnScreen(const NodeLook& look, const Matrix3& m, const Vec3& p) {
  return (*look.fit)(Project(*look.axes, Transform(m, p)));
}

// Skipping a line with a bad end leaves a gap in the drawing instead of passing NaN or infinity to
// cairo. Colour and width are whatever the caller has set.
void Line(cairo_t* cr, const Point2& a, const Point2& b) {
  if (!Finite(a) || !Finite(b)) return;
  cairo_move_to(cr, a.x, a.y);
  cairo_line_to(cr, b.x, b.y);
  cairo_stroke(cr);
}

void DrawCube(cairo_t* cr, const NodeLook& look, const Matrix3& m, const Rgb& color, double alpha,
              double lineWidth) {
  Point2 p[8];
  for (int i = 0; i < 8; ++i) p[i] = OnScreen(look, m, kCorners[i]);
  cairo_set_line_width(cr, lineWidth);
  cairo_set_source_rgba(cr, color.r, color.g, color.b, alpha);
  for (const auto& e : kEdges) Line(cr, p[e[0]], p[e[1]]);
}

// A filled arrowhead at `at`, pointing along `direction` (a screen vector of any length).
void DrawArrowhead(cairo_t* cr, const Point2& at, const Point2& direction, const Rgb& color) {
  const double length = std::hypot(direction.x, direction.y);
  // Written as a negation so that a NaN length is rejected as well as zero, before the division
  // below.
  if (!(length > 0) || !Finite(at)) return;
  const Point2 d{direction.x / length, direction.y / length}, side{-d.y, d.x};
  constexpr double kHalfLength = 5.5, kHalfWidth = 4.5;
  // `at` is the middle of the head, not its tip: the head reaches 5.5 units ahead and 5.5 behind,
  // and its base is 9 wide.
  cairo_move_to(cr, at.x + d.x * kHalfLength, at.y + d.y * kHalfLength);
  cairo_line_to(cr, at.x - d.x * kHalfLength + side.x * kHalfWidth,
                at.y - d.y * kHalfLength + side.y * kHalfWidth);
  cairo_line_to(cr, at.x - d.x * kHalfLength - side.x * kHalfWidth,
                at.y - d.y * kHalfLength - side.y * kHalfWidth);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, color.r, color.g, color.b);
  cairo_fill(cr);
}

// The times halfway between neighbouring keys, or the middle of the times without two keys.
std::vector<double> ArrowTimes(const NodeTrack& track, const MotionTimes& times) {
  std::vector<double> keys, halfway;
  for (const Sample& s : track.samples)
    if (s.key) keys.push_back(s.time);
  // Keys at 0, 160 and 480 give arrows at 80 and 320; two keys at the same time give none between
  // them.
  for (size_t k = 1; k < keys.size(); ++k)
    if (keys[k] > keys[k - 1]) halfway.push_back((keys[k - 1] + keys[k]) / 2);
  if (halfway.empty()) halfway.push_back((double(times.start) + times.end) / 2);
  return halfway;
}

}  // namespace

Rgb RampColor(const Rgb& color, TimeValue t, const MotionTimes& times) {
  const double span = double(times.end) - times.start;
  // Times outside the range take the nearest end's colour, and a range of no length takes the dark
  // end. In a range of 0 to 480, time 120 gives 0.25.
  const double s = span > 0 ? std::clamp((double(t) - times.start) / span, 0.0, 1.0) : 1.0;
  return Mixed(Mixed(color, kWhite, 0.7), Mixed(color, kBlack, 0.25), s);
}

void DrawGhosts(cairo_t* cr, const NodeTrack& track, const NodeLook& look) {
  std::vector<const Sample*> between;
  for (const Sample& s : track.samples)
    if (!s.key) between.push_back(&s);
  // The first and last in-between samples are never used, so at least three are needed to leave
  // one to draw.
  if (between.size() < 3 || look.ghosts < 1) return;
  // Evenly among the in-between samples, leaving out the ends, which sit on the end keys.
  const int count = std::min<int>(look.ghosts, int(between.size()) - 2);
  for (int g = 0; g < count; ++g) {
    // Takes the middle of each of `count` equal shares. With 12 in-between samples and 4 ghosts
    // the offsets 1.25, 3.75, 6.25 and 8.75 select indices 2, 4, 7 and 9; the index cannot reach
    // the last sample.
    const Sample& s = *between[1 + size_t((g + 0.5) * double(between.size() - 2) / count)];
    DrawCube(cr, look, s.value, RampColor(look.color, s.time, *look.times), 0.45, 0.8);
  }
}

void DrawPath(cairo_t* cr, const NodeTrack& track, const NodeLook& look) {
  cairo_set_line_width(cr, 2.2);
  // Each segment is stroked on its own because its colour differs from the last; round caps cover
  // the notches where segments meet at an angle.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (size_t i = 1; i < track.samples.size(); ++i) {
    const Sample &a = track.samples[i - 1], &b = track.samples[i];
    const Rgb c = RampColor(look.color, b.time, *look.times);
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    Line(cr, OnScreen(look, a.value, {}), OnScreen(look, b.value, {}));
  }
  // Line caps persist in the cairo context, so later strokes would otherwise come out rounded too.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  const std::vector<Sample>& s = track.samples;
  for (double t : ArrowTimes(track, *look.times)) {
    // Finds the segment that contains the arrow's time, which relies on the samples being sorted
    // by time.
    const auto at = std::lower_bound(s.begin(), s.end(), t,
                                     [](const Sample& x, double v) { return x.time < v; });
    // No segment ends here: the time is at or before the first sample, or after the last.
    if (at == s.begin() || at == s.end()) continue;
    const Point2 from = OnScreen(look, (at - 1)->value, {}), to = OnScreen(look, at->value, {});
    // A NaN distance does not pass this comparison and goes on to DrawArrowhead, which rejects it.
    if (std::hypot(to.x - from.x, to.y - from.y) < 1) continue;  // standing still here
    const Point2 middle{(from.x + to.x) / 2, (from.y + to.y) / 2};
    DrawArrowhead(cr, middle, {to.x - from.x, to.y - from.y},
                  RampColor(look.color, at->time, *look.times));
  }
}

void DrawKeyPoses(cairo_t* cr, const NodeTrack& track, const NodeLook& look) {
  std::vector<const Sample*> poses;
  for (const Sample& s : track.samples)
    if (s.key) poses.push_back(&s);
  // Without a key in the times, the node is shown where they start and end.
  if (poses.empty() && !track.samples.empty())
    poses = {&track.samples.front(), &track.samples.back()};
  // The tips lie one unit out while the cube's faces are at 0.5, so half of each axis shows beyond
  // the cube.
  const Vec3 tips[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (const Sample* s : poses) {
    DrawCube(cr, look, s->value, Mixed(look.color, kBlack, 0.1), 1, 1.8);
    const Point2 origin = OnScreen(look, s->value, {});
    // Has to follow DrawCube, which sets its own line width on the same context.
    cairo_set_line_width(cr, 2.5);
    for (int a = 0; a < 3; ++a) {
      cairo_set_source_rgb(cr, kAxisColors[a].r, kAxisColors[a].g, kAxisColors[a].b);
      Line(cr, origin, OnScreen(look, s->value, tips[a]));
    }
  }
}

// Only real keys are numbered: the start and end poses that DrawKeyPoses substitutes for a track
// without keys get no label.
void LabelKeyFrames(const NodeTrack& track, const NodeLook& look, TextLabels& text) {
  TextStyle style{12, Mixed(look.color, kBlack, 0.15), Anchor::kStart, true, true};
  // Candidate offsets from the node's origin, with negative y upwards: the four diagonals, then
  // centred above and below, then level to either side. The anchors make the text at the sides
  // extend away from the origin.
  const std::vector<TextLabels::Offset> places = {
      {7, -7, Anchor::kStart}, {-7, -7, Anchor::kEnd},    {7, 16, Anchor::kStart},
      {-7, 16, Anchor::kEnd},  {0, -14, Anchor::kMiddle}, {0, 24, Anchor::kMiddle},
      {20, 4, Anchor::kStart}, {-20, 4, Anchor::kEnd}};
  for (const Sample& s : track.samples) {
    const Point2 origin = OnScreen(look, s.value, {});
    if (!s.key || !Finite(origin)) continue;
    text.AddWhereFree(origin.x, origin.y, FrameText(s.time, look.times->ticksPerFrame), style,
                      places);
  }
}

}  // namespace render
