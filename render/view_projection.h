#pragma once

#include <cmath>
#include <vector>

#include "hostapi/matrix3.h"
#include "render/render_scene.h"

namespace render {

struct Vec3 {
  double x = 0, y = 0, z = 0;
};
struct Point2 {
  double x = 0, y = 0;
};
// A rectangle of the picture, in pixels, y down.
struct Box {
  double x = 0, y = 0, w = 0, h = 0;
  double Right() const { return x + w; }
  double Bottom() const { return y + h; }
};

// Where a host matrix (row vectors) takes the point p.
Vec3 Transform(const Matrix3& m, const Vec3& p);

// An orthographic view: the scene directions of screen x and screen y (up).
struct ScreenAxes {
  Vec3 right, up;
};
ScreenAxes AxesOf(View view);
Point2 Project(const ScreenAxes& axes, const Vec3& p);

// Maps the view's plane to pixels of a box so that every point it was fitted to shows.
struct Fit {
  double scale = 1, offsetX = 0, offsetY = 0;
  Point2 operator()(const Point2& p) const {
    return {offsetX + p.x * scale, offsetY - p.y * scale};
  }
};
// Points that are not finite are left out; with none, the identity fit.
Fit FitPoints(const std::vector<Point2>& points, const Box& box);

// The scene's axis-aligned box around some points.
struct Bounds3 {
  Vec3 low{INFINITY, INFINITY, INFINITY}, high{-INFINITY, -INFINITY, -INFINITY};
  bool Empty() const { return !(low.x <= high.x); }
  void Add(const Vec3& p);
};

}  // namespace render
