/*
 * Builds a fixed scene in memory from linear parts that each get their translation written in
 * afterwards.
 */
#include "scene/demo_scene.h"

#include <numbers>

namespace {

Matrix3 Keyed(const Matrix3& linear, Point3 translation) {
  Matrix3 m = linear;
  m.SetTrans(translation);
  return m;
}

Matrix3 Shear(float xy) {
  Matrix3 m(1);
  m.m[1][0] = xy;  // y picks up some x
  // Matrix3(1) marks itself as identity in its flags, and a direct write to m leaves those marks
  // standing.
  m.flags = 0;
  return m;
}

std::vector<SceneKey> DemoKeys() {
  const float pi = std::numbers::pi_v<float>;
  return {
      {0, Keyed(Matrix3(1), {0, 0, 0})},
      {2400, Keyed(RotAngleAxisMatrix({0, 0, 1}, 0.75f * pi), {3, 0, 0}), true},
      {4800, Keyed(Shear(0.8f) * ScaleMatrix({1.5f, 0.6f, 1}), {3, 3, 0})},
      {7200, Keyed(RotAngleAxisMatrix({1, 0, 0}, pi), {0, 3, 1})},
  };
}

}  // namespace

Scene DemoScene() {
  Scene scene;
  // At 160 ticks the keys fall on frames 0, 15, 30 and 45.
  scene.ticksPerFrame = 160;
  scene.nodes.push_back({"linear", "Linear Transform", 1, 1, DemoKeys()});
  scene.nodes.push_back({"smooth", "Smooth Transform", 1, 1, DemoKeys()});
  return scene;
}
