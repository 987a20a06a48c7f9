#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gltf/gltf_document.h"
#include "scene/live_scene.h"

// Where the one-node form strays furthest from a node's motion, when it strays at all.
struct FlatStray {
  std::string node;
  int64_t time = 0;
  double residual = 0;
};

// Beyond this share of (1 + the largest entry), the one-node form is said to stray.
inline constexpr double kFlatTolerance = 1e-4;

// The glTF nodes of `nodes` in the document, without samples: two per node (the node, and its
// shape "<node>_shape", renamed where another node has that name, the rename noted), or one
// with `flat`, each with the ticks of its keys from tick `first` to `last`, the first and last
// sample. Sets the document's up axis.
void AddDocumentNodes(const std::vector<const LiveScene::Node*>& nodes, gltf_export::UpAxis up,
                      bool flat, int64_t first, int64_t last, gltf_export::GltfDocument& document);

// What stops an export at a sample of node `node` at `ticks`.
std::string NotFiniteMatrixMessage(const std::string& node, int64_t ticks);
std::string TooLargeForFloatMessage(const std::string& node, int64_t ticks);

// Samples each node at every time through its controller, as `xfhost eval` does, and splits
// each matrix into glTF nodes: two per node (exact), or one with `flat`. False with `error`
// when a value cannot be written (not finite, or beyond a float). The nodes are spread over
// `jobs` threads (0: one per core), a few evaluated together on each so that `module`, whose
// controllers they are, prepares their decompositions together; the document is the same for
// any number.
bool SampleNodes(const ModuleLibrary& module, const std::vector<const LiveScene::Node*>& nodes,
                 const std::vector<int64_t>& times, gltf_export::UpAxis up, bool flat,
                 gltf_export::GltfDocument& document, std::vector<FlatStray>& strays,
                 std::string& error, int jobs = 1);
