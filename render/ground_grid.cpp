/*
 * Builds a grid of world-axis lines behind the motion and draws it, along with a small set of
 * labelled axes. GridUnder picks plane, step and extent from the motion's bounds, CornersOf gives
 * the extent to the code that fits the view, and DrawGrid strokes the lines through the resulting
 * fit, so the grid has to be made before the fit. A grid whose ends are equal counts as empty: it
 * has no corners and draws nothing.
 */
#include "render/ground_grid.h"

#include <algorithm>
#include <cmath>

#include "render/axis_ticks.h"

namespace render {
namespace {

double& Coordinate(Vec3& p, int axis) {
  return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}
double Coordinate(const Vec3& p, int axis) {
  return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

// The grid's three axes must differ, or one assignment would overwrite another and leave a
// coordinate at its default.
Vec3 OnGrid(const GroundGrid& grid, double across, double along) {
  Vec3 p;
  Coordinate(p, grid.across) = across;
  Coordinate(p, grid.along) = along;
  Coordinate(p, grid.normal) = grid.level;
  return p;
}

void StrokeLine(cairo_t* cr, const Point2& a, const Point2& b) {
  cairo_move_to(cr, a.x, a.y);
  cairo_line_to(cr, b.x, b.y);
  cairo_stroke(cr);
}

}  // namespace

GroundGrid GridUnder(const Bounds3& motion, View view) {
  GroundGrid grid;
  if (motion.Empty()) return grid;
  if (view == View::kFront) grid.along = 2, grid.normal = 1;
  if (view == View::kSide) grid.across = 1, grid.along = 2, grid.normal = 0;
  const double spanAcross =
      Coordinate(motion.high, grid.across) - Coordinate(motion.low, grid.across);
  const double spanAlong = Coordinate(motion.high, grid.along) - Coordinate(motion.low, grid.along);
  const double span = std::max(spanAcross, spanAlong);
  // Infinite bounds leave here with low and high still equal, so the grid reads as empty.
  if (!std::isfinite(span)) return grid;
  grid.step = NiceStep(std::max(span, 1e-6) / 14);
  for (int k = 0; k < 2; ++k) {
    const int axis = k == 0 ? grid.across : grid.along;
    // Rounding outwards keeps the motion inside the grid: with a step of 0.5, bounds of 0.7 to 2.1
    // become 0.5 to 2.5.
    grid.low[k] = std::floor(Coordinate(motion.low, axis) / grid.step) * grid.step;
    grid.high[k] = std::ceil(Coordinate(motion.high, axis) / grid.step) * grid.step;
    // Flat motion lying exactly on a grid line gives equal ends, which Empty() would take for no
    // grid.
    if (grid.high[k] <= grid.low[k]) grid.high[k] = grid.low[k] + grid.step;
  }
  // Only the iso view sees where the plane lies; the others look straight along its normal.
  if (view != View::kIso) return grid;
  const double low = Coordinate(motion.low, 2), high = Coordinate(motion.high, 2);
  // Zero when the heights straddle the ground. Heights of 50.3 to 52 with a span of 3 give 50.3 >
  // 3, so at a step of 0.5 the plane moves to 50, just under the motion.
  const double fromZero = low > 0 ? low : high < 0 ? -high : 0;
  if (fromZero > std::max(span, high - low)) grid.level = std::floor(low / grid.step) * grid.step;
  return grid;
}

std::vector<Vec3> CornersOf(const GroundGrid& grid) {
  if (grid.Empty()) return {};
  return {OnGrid(grid, grid.low[0], grid.low[1]), OnGrid(grid, grid.high[0], grid.low[1]),
          OnGrid(grid, grid.low[0], grid.high[1]), OnGrid(grid, grid.high[0], grid.high[1])};
}

void DrawGrid(cairo_t* cr, const GroundGrid& grid, const ScreenAxes& axes, const Fit& fit) {
  if (grid.Empty()) return;
  const auto at = [&](double across, double along) {
    return fit(Project(axes, OnGrid(grid, across, along)));
  };
  // k = 0: lines of constant `across`, which run along `along`; k = 1 the others.
  for (int k = 0; k < 2; ++k) {
    // The extent is a whole number of steps up to rounding error, hence lround: -1 to 2 at 0.5
    // gives 6 steps and 7 lines.
    const int count = int(std::lround((grid.high[k] - grid.low[k]) / grid.step));
    for (int i = 0; i <= count; ++i) {
      const double v = grid.low[k] + i * grid.step;
      const bool throughOrigin = std::fabs(v) < grid.step * 1e-6;
      // Only at level 0 does such a line coincide with a world axis; on a moved plane it stays
      // grey, though still wider.
      const Rgb color = throughOrigin && grid.level == 0
                            ? Mixed(kAxisColors[k == 0 ? grid.along : grid.across], kWhite, 0.45)
                            : Rgb{0.87, 0.87, 0.87};
      cairo_set_source_rgb(cr, color.r, color.g, color.b);
      cairo_set_line_width(cr, throughOrigin ? 1.4 : 0.8);
      if (k == 0)
        StrokeLine(cr, at(v, grid.low[1]), at(v, grid.high[1]));
      else
        StrokeLine(cr, at(grid.low[0], v), at(grid.high[0], v));
    }
  }
}

void DrawAxesGizmo(cairo_t* cr, const ScreenAxes& axes, const Point2& origin, double length,
                   TextLabels& text) {
  const Vec3 units[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const char* names[3] = {"x", "y", "z"};
  cairo_set_line_width(cr, 2);
  for (int a = 0; a < 3; ++a) {
    const Point2 d = Project(axes, units[a]);
    const double shown = std::hypot(d.x, d.y);
    // Skipping strongly foreshortened axes also keeps the division by `shown` below away from
    // zero.
    if (shown < 0.2) continue;
    const Point2 tip{origin.x + d.x * length, origin.y - d.y * length};
    cairo_set_source_rgb(cr, kAxisColors[a].r, kAxisColors[a].g, kAxisColors[a].b);
    StrokeLine(cr, origin, tip);
    // The label sits 8 units past the tip whatever the foreshortening; the extra 4 lowers the text
    // to centre it on that point.
    const Point2 beyond{tip.x + d.x / shown * 8, tip.y - d.y / shown * 8 + 4};
    text.Add(beyond.x, beyond.y, names[a], {11, kAxisColors[a], Anchor::kMiddle, true});
  }
}

}  // namespace render
