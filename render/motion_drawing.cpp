#include "render/motion_drawing.h"

#include <algorithm>
#include <cmath>

#include "render/axis_ticks.h"
#include "render/ground_grid.h"
#include "render/motion_layout.h"
#include "render/node_motion.h"
#include "render/palette.h"
#include "render/track_strips.h"

namespace render {
namespace {

constexpr double kLegendRow = 16;
constexpr double kSwatchWidth = 18;
const TextStyle kNoteStyle{10.5, {0.4, 0.4, 0.4}};

// Wide enough for the longest name, within a fifth of the picture; none in a picture too
// narrow to give the view room beside it.
double LegendWidth(const std::vector<NodeTrack>& tracks, int width, const TextLabels& text) {
  if (width < 240) return 0;
  double widest = 0;
  for (const NodeTrack& t : tracks) widest = std::max(widest, text.Width(t.node->name, {12}));
  return std::clamp(kSwatchWidth + 8 + widest, 118.0, std::max(118.0, 0.2 * width));
}

// As wide as the longest name, within a sixth of the picture.
double StripNameWidth(const std::vector<NodeTrack>& tracks, int width, const TextLabels& text) {
  double widest = 0;
  for (const NodeTrack& t : tracks) widest = std::max(widest, text.Width(t.node->name, {12}));
  return std::clamp(widest + 14, 50.0, std::max(50.0, width / 6.0));
}

// Every cube corner at every sample, where the motion reaches.
Bounds3 MotionBounds(const std::vector<NodeTrack>& tracks) {
  Bounds3 bounds;
  for (const NodeTrack& t : tracks)
    for (const Sample& s : t.samples)
      for (double x : {-0.5, 0.5})
        for (double y : {-0.5, 0.5})
          for (double z : {-0.5, 0.5}) bounds.Add(Transform(s.value, {x, y, z}));
  return bounds;
}

Fit FitView(const std::vector<NodeTrack>& tracks, const GroundGrid& grid, const ScreenAxes& axes,
            const Box& view) {
  std::vector<Point2> points;
  for (const NodeTrack& t : tracks)
    for (const Sample& s : t.samples)
      for (double x : {-0.5, 0.5})
        for (double y : {-0.5, 0.5})
          for (double z : {-0.5, 0.5})
            points.push_back(Project(axes, Transform(s.value, {x, y, z})));
  for (const Vec3& c : CornersOf(grid)) points.push_back(Project(axes, c));
  return FitPoints(points, view);
}

// A short line from light to dark, as the node's path runs.
void DrawSwatch(cairo_t* cr, double x, double y, const Rgb& color) {
  const MotionTimes ramp{0, 3};
  cairo_set_line_width(cr, 3);
  for (int k = 0; k < 3; ++k) {
    const Rgb c = RampColor(color, TimeValue(k + 1), ramp);
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    cairo_move_to(cr, x + k * kSwatchWidth / 3, y);
    cairo_line_to(cr, x + (k + 1) * kSwatchWidth / 3, y);
    cairo_stroke(cr);
  }
}

constexpr double kLegendTitle = 18;
constexpr double kNoteLine = 14;
constexpr double kFootHeight = 5 * kNoteLine + 56;

// The world axes, the grid's step and how to read the view, at the foot of the legend.
void DrawLegendFoot(cairo_t* cr, const Box& legend, const GroundGrid& grid, const ScreenAxes& axes,
                    TextLabels& text) {
  double line = legend.Bottom() - 5 * kNoteLine + 10;
  DrawAxesGizmo(cr, axes, {legend.x + 30, line - 36}, 24, text);
  const std::string notes[] = {
      "numbers: key frames", "arrows: direction", "paths: light to dark", "as time runs",
      grid.Empty() ? std::string() : "grid squares: " + TickText(grid.step, grid.step)};
  for (const std::string& note : notes) {
    text.Add(legend.x, line, text.Fitted(note, kNoteStyle, legend.w), kNoteStyle);
    line += kNoteLine;
  }
}

// The nodes in their colours at the top of the legend column, and the foot under them where
// it leaves room for a few nodes; the nodes that do not fit are counted.
void DrawLegend(cairo_t* cr, const std::vector<NodeTrack>& tracks, const std::vector<Rgb>& colors,
                const Box& legend, const GroundGrid& grid, const ScreenAxes& axes,
                TextLabels& text) {
  if (legend.w <= 0) return;
  const int count = int(tracks.size());
  const int roomWithFoot = int((legend.h - kLegendTitle - kFootHeight) / kLegendRow);
  const bool foot = roomWithFoot >= std::min(count, 3);
  const int room = std::max(0, foot ? roomWithFoot : int((legend.h - kLegendTitle) / kLegendRow));
  const int shown = count <= room ? count : std::max(0, room - 1);
  text.Add(legend.x, legend.y + 11, "nodes", {11, {0.35, 0.35, 0.35}, Anchor::kStart, true});
  double y = legend.y + kLegendTitle + kLegendRow / 2;
  for (int n = 0; n < shown; ++n, y += kLegendRow) {
    DrawSwatch(cr, legend.x, y, colors[n]);
    TextStyle style{12, colors[n]};
    text.Add(legend.x + kSwatchWidth + 6, y + 4,
             text.Fitted(tracks[n].node->name, style, legend.w - kSwatchWidth - 6), style);
  }
  if (shown < count)
    text.Add(legend.x, y + 4, "+" + std::to_string(count - shown) + " more", kNoteStyle);
  if (foot) DrawLegendFoot(cr, legend, grid, axes, text);
}

int GhostsPerNode(size_t nodes) {
  return std::clamp(int(std::lround(8 / std::sqrt(double(std::max<size_t>(1, nodes))))), 1, 6);
}

}  // namespace

void DrawMotion(cairo_t* cr, const std::vector<NodeTrack>& tracks, View view, int width, int height,
                bool strips, const MotionTimes& times, TextLabels& text) {
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  const std::vector<Rgb> colors = NodePalette(tracks.size());
  const MotionLayout layout =
      LayOutMotion(width, height, int(tracks.size()), strips, LegendWidth(tracks, width, text));
  const ScreenAxes axes = AxesOf(view);
  const GroundGrid grid = GridUnder(MotionBounds(tracks), view);
  const Fit fit = FitView(tracks, grid, axes, layout.view);
  DrawGrid(cr, grid, axes, fit);
  std::vector<NodeLook> looks;
  for (size_t n = 0; n < tracks.size(); ++n)
    looks.push_back({&axes, &fit, colors[n], &times, GhostsPerNode(tracks.size())});
  for (size_t n = 0; n < tracks.size(); ++n) DrawGhosts(cr, tracks[n], looks[n]);
  for (size_t n = 0; n < tracks.size(); ++n) DrawPath(cr, tracks[n], looks[n]);
  for (size_t n = 0; n < tracks.size(); ++n) DrawKeyPoses(cr, tracks[n], looks[n]);
  for (size_t n = 0; n < tracks.size(); ++n) LabelKeyFrames(tracks[n], looks[n], text);
  DrawLegend(cr, tracks, colors, layout.legend, grid, axes, text);
  DrawTrackStrips(cr, tracks, colors, layout.strips, StripNameWidth(tracks, width, text), times,
                  text);
}

}  // namespace render
