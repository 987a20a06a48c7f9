#pragma once

#include <string_view>

namespace viewer {

// The viewer's page as web/build.mjs makes it: HTML with three.js and the viewer's script
// inlined and three slots for a scene (<!--xf:title-->, <!--xf:data-->, <!--xf:glb-->).
// Empty when the build had no Node.js and npm to make it.
std::string_view ViewerTemplate();

}  // namespace viewer
