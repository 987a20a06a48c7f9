#pragma once

#include <cairo.h>

#include <vector>

#include "render/text_labels.h"
#include "render/view_projection.h"

namespace render {

// A square grid on a plane of two world axes, behind the motion: the ground (x, y) seen from
// above or at an angle, the x-z plane from the front and the y-z plane from the side.
struct GroundGrid {
  int across = 0, along = 1;  // the world axes (0 x, 1 y, 2 z) of the plane
  int normal = 2;
  double level = 0;                          // where the plane lies on the normal axis
  double low[2] = {0, 0}, high[2] = {0, 0};  // on `across` and `along`, multiples of step
  double step = 1;
  bool Empty() const { return !(low[0] < high[0]); }
};

// The grid under the motion's bounds, a nice step wide with some ten squares across the
// longer side. The ground lies at 0 unless the motion is further from it than its own size.
GroundGrid GridUnder(const Bounds3& motion, View view);
// The grid's corners, for the view to fit them in.
std::vector<Vec3> CornersOf(const GroundGrid& grid);

// Light lines, those through the world's origin in the colour of the axis they run along.
void DrawGrid(cairo_t* cr, const GroundGrid& grid, const ScreenAxes& axes, const Fit& fit);
// The world axes as seen in this view, drawn from `origin` and labelled x, y and z; axes that
// point at the viewer are left out.
void DrawAxesGizmo(cairo_t* cr, const ScreenAxes& axes, const Point2& origin, double length,
                   TextLabels& text);

}  // namespace render
