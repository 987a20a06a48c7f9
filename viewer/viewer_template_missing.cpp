// Built instead of the page's bytes where CMake found no Node.js or npm to bundle web/.
#include "viewer/viewer_template.h"

namespace viewer {

std::string_view ViewerTemplate() {
  return {};
}

}  // namespace viewer
