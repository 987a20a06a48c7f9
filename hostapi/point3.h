#pragma once

#include "hostapi/host_export.h"

struct Point3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Point3() = default;
  constexpr Point3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  friend bool operator==(const Point3&, const Point3&) = default;
};

// Integer pixel point of the track view.
struct IPoint2 {
  int x = 0;
  int y = 0;
};

// Integer rectangle of the track view, edges included.
struct Box2 {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  bool Contains(const IPoint2& p) const {
    return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
  }
};
