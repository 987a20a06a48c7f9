#pragma once

#include <cstdint>
#include <vector>

#include "gltf/export_axes.h"

namespace gltf_export {

// A unit cube centred on the origin, flat-shaded, its faces coloured by the scene axis they
// face: x red, y green, z blue, full on the positive side and pale on the negative one. Given
// in glTF's axes, so that the colours name the scene's axes after the change of basis.
struct CubeMesh {
  std::vector<float> positions;  // x, y, z per vertex
  std::vector<float> normals;
  std::vector<float> colors;  // r, g, b per vertex
  std::vector<uint16_t> indices;
};

CubeMesh AxisCube(UpAxis up);

}  // namespace gltf_export
