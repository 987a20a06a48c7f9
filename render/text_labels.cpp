/*
 * Collects a picture's labels while the shapes are drawn and puts them out later, as cairo paths
 * or as SVG text elements, in the order they were added. Each label is stored with a box estimated
 * from its measured width, and optional labels are placed only where they miss those boxes.
 * Measuring needs the context given at construction to be alive; writing SVG does not. Stored text
 * is kept as given and cleaned of broken UTF-8 when measured or put out.
 */
#include "render/text_labels.h"

#include <cstdio>

namespace render {
namespace {

constexpr const char* kFontFamily = "sans-serif";
// The stroke is centred on the letter's edge, so half of this, 1.5 pixels, shows outside it.
constexpr double kHaloWidth = 3;

// Leaves the context's font changed, also when called for measuring, so each measurement or
// drawing selects its own font first.
void SelectFont(cairo_t* cr, const TextStyle& style) {
  cairo_select_font_face(cr, kFontFamily, CAIRO_FONT_SLANT_NORMAL,
                         style.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, style.size);
}

// The bytes of one UTF-8 character starting at `at`, or 0 for a byte that starts none. Names
// are checked as UTF-8 where they are read; this keeps any other text from putting cairo into
// an error state.
size_t CharacterLength(const std::string& text, size_t at) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  // The lead byte's high bits give the length: 0xE2 shifted right by 4 is 14, so three bytes. A
  // continuation byte matches no case and gives 0, as does a character cut off by the end of the
  // text.
  const size_t length = lead < 0x80         ? 1
                        : (lead >> 5) == 6  ? 2
                        : (lead >> 4) == 14 ? 3
                        : (lead >> 3) == 30 ? 4
                                            : 0;
  if (length == 0 || at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i)
    if ((static_cast<unsigned char>(text[at + i]) >> 6) != 2) return 0;
  return length;
}

// The text as XML character data: markup escaped, and characters XML cannot hold (control
// characters, bytes that are not UTF-8) replaced by U+FFFD.
std::string XmlText(const std::string& text) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    const size_t length = CharacterLength(text, at);
    const unsigned char c = static_cast<unsigned char>(text[at]);
    // Tabs and line breaks are replaced here too. Either way one byte is consumed, so reading
    // resumes right after it.
    if (length == 0 || (length == 1 && (c < 0x20 || c == 0x7f))) {
      out += "\xEF\xBF\xBD";
      at += length == 0 ? 1 : length;
      continue;
    }
    // Testing the first byte is enough because markup characters are single bytes. Quotes stay as
    // they are, since the text goes between tags and not into an attribute.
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
      default:
        out.append(text, at, length);
    }
    at += length;
  }
  return out;
}

// The text cairo may draw: anything not UTF-8 replaced by U+FFFD.
std::string Utf8Text(const std::string& text) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    const size_t length = CharacterLength(text, at);
    out += length == 0 ? std::string("\xEF\xBF\xBD") : text.substr(at, length);
    at += length == 0 ? 1 : length;
  }
  return out;
}

// Two decimals at most, without trailing zeros: 9.50 becomes 9.5, and 12.00 becomes 12.
std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

// Adding 0.5 rounds to the nearest step: 0.25 gives 63.75 and so 64, where truncation gives 63.
// Channels must lie in 0 to 1, as nothing clamps them.
std::string SvgColor(const Rgb& c) {
  return "rgb(" + std::to_string(int(c.r * 255 + 0.5)) + "," +
         std::to_string(int(c.g * 255 + 0.5)) + "," + std::to_string(int(c.b * 255 + 0.5)) + ")";
}

const char* SvgAnchor(Anchor anchor) {
  switch (anchor) {
    case Anchor::kMiddle:
      return "middle";
    case Anchor::kEnd:
      return "end";
    case Anchor::kStart:
      break;
  }
  return "start";
}

}  // namespace

// The advance, not the inked width, so spaces at the ends count.
double TextLabels::Width(const std::string& text, const TextStyle& style) const {
  SelectFont(measure_, style);
  cairo_text_extents_t extents;
  cairo_text_extents(measure_, Utf8Text(text).c_str(), &extents);
  return extents.x_advance;
}

std::string TextLabels::Fitted(const std::string& text, const TextStyle& style,
                               double width) const {
  if (Width(text, style) <= width) return text;
  // Cleaned first, so that stepping back over continuation bytes removes exactly one whole
  // character.
  std::string cut = Utf8Text(text);
  while (!cut.empty()) {
    // Drop one character, with its continuation bytes.
    do cut.pop_back();
    while (!cut.empty() && (static_cast<unsigned char>(cut.back()) >> 6) == 2);
    // Measured with the ellipsis on. When nothing fits, the ellipsis alone is returned, even if it
    // is wider than the width.
    if (Width(cut + "\xE2\x80\xA6", style) <= width) break;
  }
  return cut + "\xE2\x80\xA6";
}

// Placed without any overlap test, but its box still blocks later AddWhereFree calls, so fixed
// labels belong first.
void TextLabels::Add(double x, double y, const std::string& text, const TextStyle& style) {
  labels_.push_back({x, y, text, style});
  boxes_.push_back(BoxOf(labels_.back()));
}

TextLabels::Box TextLabels::BoxOf(const TextLabel& label) const {
  const double width = Width(label.text, label.style);
  const double left = label.style.anchor == Anchor::kStart    ? label.x
                      : label.style.anchor == Anchor::kMiddle ? label.x - width / 2
                                                              : label.x - width;
  // Height is estimated from the font size, with y growing downwards: size 12 on baseline 100
  // spans 90.4 to 103. The extra pixel on either side keeps neighbours apart.
  return {left - 1, label.y - 0.8 * label.style.size, left + width + 1,
          label.y + 0.25 * label.style.size};
}

// Places are tried in order of preference, and each one's anchor replaces the anchor in style. An
// empty list gives false.
bool TextLabels::AddWhereFree(double x, double y, const std::string& text, TextStyle style,
                              const std::vector<Offset>& places) {
  for (const Offset& place : places) {
    style.anchor = place.anchor;
    const TextLabel candidate{x + place.dx, y + place.dy, text, style};
    const Box box = BoxOf(candidate);
    bool free = true;
    for (const Box& other : boxes_) {
      // Strict comparisons, so boxes that merely touch count as free.
      if (box.left < other.right && other.left < box.right && box.top < other.bottom &&
          other.top < box.bottom) {
        free = false;
        break;
      }
    }
    if (!free) continue;
    labels_.push_back(candidate);
    boxes_.push_back(box);
    return true;
  }
  return false;
}

void TextLabels::Draw(cairo_t* cr) const {
  for (const TextLabel& label : labels_) {
    SelectFont(cr, label.style);
    const std::string text = Utf8Text(label.text);
    const double width = Width(label.text, label.style);
    const double shift = label.style.anchor == Anchor::kStart    ? 0
                         : label.style.anchor == Anchor::kMiddle ? width / 2
                                                                 : width;
    // Drops any path left on the context, which would otherwise be stroked and filled with the
    // letters.
    cairo_new_path(cr);
    cairo_move_to(cr, label.x - shift, label.y);
    cairo_text_path(cr, text.c_str());
    if (label.style.halo) {
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_set_line_width(cr, kHaloWidth);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      // Keeps the path for the fill, which then covers the inner half of the halo and leaves the
      // letters at full weight.
      cairo_stroke_preserve(cr);
    }
    cairo_set_source_rgb(cr, label.style.color.r, label.style.color.g, label.style.color.b);
    cairo_fill(cr);
  }
}

std::string TextLabels::Svg() const {
  std::string svg = "<g font-family=\"" + std::string(kFontFamily) + "\" xml:space=\"preserve\">\n";
  for (const TextLabel& label : labels_) {
    const TextStyle& s = label.style;
    svg += "<text x=\"" + Number(label.x) + "\" y=\"" + Number(label.y) + "\" font-size=\"" +
           Number(s.size) + "\" fill=\"" + SvgColor(s.color) + "\"";
    if (s.anchor != Anchor::kStart)
      svg += std::string(" text-anchor=\"") + SvgAnchor(s.anchor) + "\"";
    if (s.bold) svg += " font-weight=\"bold\"";
    // The paint order puts the stroke under the fill, as Draw does; by default the white would
    // cover the letters' edges.
    if (s.halo)
      svg += " stroke=\"white\" stroke-width=\"" + Number(kHaloWidth) +
             "\" stroke-linejoin=\"round\" paint-order=\"stroke\"";
    svg += ">" + XmlText(label.text) + "</text>\n";
  }
  return svg + "</g>\n";
}

// The elements go in verbatim, so they must already be escaped markup. Placed last, they are
// painted over the shapes.
std::string WithElements(const std::string& svg, const std::string& elements) {
  const size_t end = svg.rfind("</svg>");
  if (end == std::string::npos) return svg;
  return svg.substr(0, end) + elements + svg.substr(end);
}

}  // namespace render
