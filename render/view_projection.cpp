/*
 * Takes scene points to picture positions. Project forms dot products with the unit axes AxesOf
 * picks for a view, and FitPoints turns such plane points into one scale and two offsets.
 * FitPoints and Bounds3::Add both pass over points that are not finite, so one bad value cannot
 * spoil the extent.
 */
#include "render/view_projection.h"

#include <algorithm>
#include <cmath>

namespace render {

Vec3 Transform(const Matrix3& m, const Vec3& p) {
  Vec3 out;
  double* o[3] = {&out.x, &out.y, &out.z};
  for (int c = 0; c < 3; ++c)
    *o[c] = p.x * m.m[0][c] + p.y * m.m[1][c] + p.z * m.m[2][c] + m.m[3][c];
  return out;
}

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
  // Both axes have length 1 and are perpendicular; edges along x, y and z all shrink to sqrt(2/3)
  // of their length.
  const double s = std::sqrt(0.5), k = 1.0 / std::sqrt(6.0);
  return {{s, s, 0}, {-k, k, 2 * k}};  // isometric, z up
}

Point2 Project(const ScreenAxes& v, const Vec3& p) {
  return {p.x * v.right.x + p.y * v.right.y + p.z * v.right.z,
          p.x * v.up.x + p.y * v.up.y + p.z * v.up.z};
}

Fit FitPoints(const std::vector<Point2>& points, const Box& box) {
  double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
  for (const Point2& p : points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  Fit fit;
  if (!(minX <= maxX)) return fit;
  const double spanX = std::max(maxX - minX, 1e-6), spanY = std::max(maxY - minY, 1e-6);
  // One scale for both directions keeps proportions: spans of 10 by 10 in a 100 by 50 box give
  // min(10, 5) = 5.
  fit.scale = std::max(0.0, std::min(box.w / spanX, box.h / spanY));
  fit.offsetX = box.x + (box.w - spanX * fit.scale) / 2 - minX * fit.scale;
  fit.offsetY = box.Bottom() - (box.h - spanY * fit.scale) / 2 + minY * fit.scale;
  return fit;
}

void Bounds3::Add(const Vec3& p) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return;
  low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
  high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
}

}  // namespace render
