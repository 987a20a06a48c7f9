#pragma once

#include "gltf/export_linear3.h"
#include "hostapi/matrix3.h"

namespace gltf_export {

// The axis that points up in the scene. glTF is Y-up; a Z-up scene is turned by the change
// of basis (x, y, z) -> (x, z, -y), which a Z-up importer undoes.
enum class UpAxis { kZ, kY };

// A scene direction or point in glTF's axes.
Vec3 ToGltfAxes(const Vec3& v, UpAxis up);

// A host matrix (row vectors: rows 0-2 the images of the axes, row 3 the translation) as a
// column-form map in glTF's axes.
Affine ToGltfAffine(const Matrix3& m, UpAxis up);

}  // namespace gltf_export
