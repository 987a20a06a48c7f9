#include "gltf/gltf_cube.h"

namespace gltf_export {

namespace {

void Append(std::vector<float>& to, const Vec3& v) {
  for (double x : v) to.push_back(float(x));
}

// One face: normal n, spanned by a and b with a × b = n, so that its corners run counter-
// clockwise seen from outside.
void AddFace(CubeMesh& mesh, const Vec3& n, const Vec3& a, const Vec3& b, const Vec3& color,
             UpAxis up) {
  const auto first = uint16_t(mesh.positions.size() / 3);
  for (auto [s, t] : {std::pair{-1, -1}, std::pair{1, -1}, std::pair{1, 1}, std::pair{-1, 1}}) {
    const Vec3 corner = Sum(Scaled(n, 0.5), Sum(Scaled(a, 0.5 * s), Scaled(b, 0.5 * t)));
    Append(mesh.positions, ToGltfAxes(corner, up));
    Append(mesh.normals, ToGltfAxes(n, up));
    Append(mesh.colors, color);
  }
  for (int k : {0, 1, 2, 0, 2, 3}) mesh.indices.push_back(uint16_t(first + k));
}

}  // namespace

CubeMesh AxisCube(UpAxis up) {
  CubeMesh mesh;
  const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 3; ++i) {
    const Vec3& n = axes[i];
    const Vec3& a = axes[(i + 1) % 3];
    const Vec3& b = axes[(i + 2) % 3];
    Vec3 full{0.1, 0.1, 0.1}, pale{0.75, 0.75, 0.75};
    full[i] = 0.9;
    pale[i] = 1.0;
    AddFace(mesh, n, a, b, full, up);
    AddFace(mesh, Scaled(n, -1), b, a, pale, up);
  }
  return mesh;
}

}  // namespace gltf_export
