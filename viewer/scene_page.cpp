/*
 * Builds the viewer page for a scene: exports it, turns the export into glb bytes, gathers what
 * the page says about each node and fills the template. The steps run in that order because the
 * strays and notes come from the export.
 */
#include "viewer/scene_page.h"

#include "hostapi/cstr.h"
#include "viewer/viewer_page.h"

namespace viewer {
namespace {

std::string ClassName(const LiveScene::Node& node) {
  CStr name;
  node.controller->ClassDisplayName(name);
  return name.data();
}

std::vector<PageNode> PageNodes(const std::vector<const LiveScene::Node*>& nodes,
                                const std::vector<FlatStray>& strays) {
  std::vector<PageNode> out;
  for (const LiveScene::Node* node : nodes) {
    // A node starts without a dropped shear, and strays are matched to it by name. If several
    // match, the last one is kept.
    PageNode page{node->name, ClassName(*node), false, {}};
    for (const FlatStray& stray : strays)
      if (stray.node == node->name)
        page.dropsShear = true, page.shear = {stray.time, stray.residual};
    out.push_back(page);
  }
  return out;
}

}  // namespace

bool BuildScenePage(const LiveScene& scene, const gltf_export::ExportSettings& settings,
                    const std::string& title, const std::string& path, ScenePage& page,
                    ViewError& error) {
  if (!ViewerBuilt()) {
    error = {ViewFailure::kNotBuilt, {}, kViewerNotBuilt};
    return false;
  }
  gltf_export::GltfDocument document;
  if (!gltf_export::BuildExport(scene, settings, document, page.summary, error.exportError)) {
    // BuildExport fills just exportError. Without this, kind would stay at its default kNotBuilt
    // and FailView would print an empty message.
    error.kind = ViewFailure::kExport;
    return false;
  }
  PageContent content;
  if (!gltf_export::GltfBytes(document, path, true, content.glb, error.message)) {
    error.kind = ViewFailure::kGltfLibrary;
    return false;
  }
  std::vector<const LiveScene::Node*> nodes;
  scene.FindNodes(settings.nodes, nodes, error.message);  // BuildExport found them all
  content.title = title;
  content.zUp = settings.up == gltf_export::UpAxis::kZ;
  content.flat = settings.flat;
  content.nodes = PageNodes(nodes, page.summary.strays);
  page.notes = document.notes;
  page.html = ViewerPage(content);
  return true;
}

}  // namespace viewer
