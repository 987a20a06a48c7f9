#pragma once

// The text an SVG picture holds as <text> elements, as a reader (or a search) finds it.

#include <string>
#include <vector>

// The content of each <text> element, in document order, with XML's escapes undone.
std::vector<std::string> SvgTexts(const std::string& svg);
