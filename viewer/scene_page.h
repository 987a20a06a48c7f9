#pragma once

#include <string>
#include <vector>

#include "gltf/export_scene.h"
#include "scene/live_scene.h"

namespace viewer {

enum class ViewFailure {
  kNotBuilt,     // this build has no viewer (kViewerNotBuilt says how to get it)
  kExport,       // the export refused: `exportError` says why, for the host to word
  kGltfLibrary,  // the glTF library could not write the file
};
struct ViewError {
  ViewFailure kind = ViewFailure::kNotBuilt;
  gltf_export::ExportError exportError;
  std::string message;
};

struct ScenePage {
  std::string html;
  gltf_export::ExportSummary summary;
  std::vector<std::string> notes;  // the export's, for the person who asked
};

// The viewer's page of `scene`: the glb that the export writes with `settings` (`xfhost
// export`'s bytes for the same options), what the export said of the one-node form's strays
// and each node's controller class; `path`, the page's file, names it in messages. False with
// `error` saying why there is no page.
bool BuildScenePage(const LiveScene& scene, const gltf_export::ExportSettings& settings,
                    const std::string& title, const std::string& path, ScenePage& page,
                    ViewError& error);

}  // namespace viewer
