#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace viewer {

// Where the one-node form strays furthest from a node's motion: it cannot hold a shear.
struct DroppedShear {
  int64_t tick = 0;
  double residual = 0;
};

struct PageNode {
  std::string name;
  std::string controller;  // the controller's class
  bool dropsShear = false;
  DroppedShear shear;
};

// What a page shows: the glb as the export writes it, and what the export knows of the scene
// that the file does not say.
struct PageContent {
  std::string title;
  std::vector<uint8_t> glb;
  bool zUp = true;
  bool flat = false;
  std::vector<PageNode> nodes;
};

// Whether this build holds the viewer (made where Node.js and npm were found).
bool ViewerBuilt();

// How to get the viewer where it is not built, for a message.
extern const char* const kViewerNotBuilt;

// The page: the template with the title escaped for HTML, the content's data as JSON that
// cannot end its script element, and the glb in base64. Needs ViewerBuilt().
std::string ViewerPage(const PageContent& content);

}  // namespace viewer
