#include "viewer/viewer_page.h"

#include <glib.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>

#include "viewer/viewer_template.h"

namespace viewer {
namespace {

std::string EscapedHtml(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// JSON for a <script> element: "<" only ever stands inside strings, where \u003c says the
// same, so no "</script>" or "<!--" can end or bend the element.
std::string ScriptJson(const nlohmann::json& value) {
  const std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::string out;
  for (const char c : text) out += c == '<' ? std::string("\\u003c") : std::string(1, c);
  return out;
}

nlohmann::json PageData(const PageContent& content) {
  nlohmann::json nodes = nlohmann::json::array();
  for (const PageNode& node : content.nodes) {
    nlohmann::json about = {{"name", node.name}, {"controller", node.controller}};
    if (node.dropsShear)
      about["dropped_shear"] = {{"tick", node.shear.tick}, {"residual", node.shear.residual}};
    nodes.push_back(about);
  }
  return {{"title", content.title},
          {"up", content.zUp ? "z" : "y"},
          {"flat", content.flat},
          {"nodes", nodes}};
}

std::string Base64(const std::vector<uint8_t>& bytes) {
  const std::unique_ptr<gchar, decltype(&g_free)> text(g_base64_encode(bytes.data(), bytes.size()),
                                                       &g_free);
  return text.get();
}

// `page` with the first `slot` after `from` replaced by `text`; returns where the text ends.
size_t Fill(std::string& page, size_t from, std::string_view slot, const std::string& text) {
  const size_t at = page.find(slot, from);
  page.replace(at, slot.size(), text);
  return at + text.size();
}

}  // namespace

const char* const kViewerNotBuilt =
    "the viewer is not built into this program: it is bundled from web/ when the build finds "
    "Node.js and npm (apt-get install nodejs npm, or bash tools/install-deps.sh) and XF_VIEWER "
    "is ON, as it is by default; install them and build again (cmake --preset release && "
    "cmake --build build/release)";

bool ViewerBuilt() {
  return !ViewerTemplate().empty();
}

std::string ViewerPage(const PageContent& content) {
  std::string page(ViewerTemplate());
  // The slots come in this order, ahead of the script, each once (web/build.mjs checks).
  size_t at = Fill(page, 0, "<!--xf:title-->", EscapedHtml(content.title));
  at = Fill(page, at, "<!--xf:data-->", ScriptJson(PageData(content)));
  Fill(page, at, "<!--xf:glb-->", Base64(content.glb));
  return page;
}

}  // namespace viewer
