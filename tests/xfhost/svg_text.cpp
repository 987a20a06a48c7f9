/*
 * Finds text elements by plain string search, without an XML parser, and undoes the five
 * predefined escapes in each.
 */
#include "xfhost/svg_text.h"

namespace {

std::string Unescaped(std::string text) {
  const std::pair<const char*, const char*> escapes[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  // The ampersand comes last: "&amp;lt;" stands for the text "&lt;", and undoing it first would
  // turn that into "<".
  for (const auto& [escaped, plain] : escapes)
    for (size_t at = text.find(escaped); at != std::string::npos; at = text.find(escaped, at + 1))
      text.replace(at, std::string(escaped).size(), plain);
  return text;
}

}  // namespace

std::vector<std::string> SvgTexts(const std::string& svg) {
  std::vector<std::string> texts;
  for (size_t at = svg.find("<text"); at != std::string::npos; at = svg.find("<text", at + 1)) {
    const size_t open = svg.find('>', at), close = svg.find("</text>", at);
    if (open == std::string::npos || close == std::string::npos) break;
    texts.push_back(Unescaped(svg.substr(open + 1, close - open - 1)));
  }
  return texts;
}
