#pragma once

#include <tiny_gltf.h>

#include "gltf/gltf_document.h"

namespace gltf_export {

// The glTF library's model of a document, as GltfBytes writes it.
tinygltf::Model GltfModel(const GltfDocument& document);

}  // namespace gltf_export
