#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "render/palette.h"

namespace render {

enum class Anchor { kStart, kMiddle, kEnd };

struct TextStyle {
  double size = 12;  // pixels
  Rgb color{0.25, 0.25, 0.25};
  Anchor anchor = Anchor::kStart;
  bool bold = false;
  bool halo = false;  // a white outline under the letters, for text over drawing
};

// A piece of text, its baseline starting, centred or ending at (x, y) as its anchor says.
struct TextLabel {
  double x = 0, y = 0;
  std::string text;
  TextStyle style;
};

// The text of a picture, kept apart from its shapes: a PNG gets it drawn by cairo over the
// shapes, an SVG gets it as <text> elements (cairo's SVG surface would draw glyph outlines,
// which cannot be searched, selected or read by a screen reader).
class TextLabels {
 public:
  // `measure` is the context the shapes are drawn with; text is measured in its font.
  explicit TextLabels(cairo_t* measure) : measure_(measure) {}

  double Width(const std::string& text, const TextStyle& style) const;
  // `text` cut to `width`, ending in an ellipsis when cut.
  std::string Fitted(const std::string& text, const TextStyle& style, double width) const;

  void Add(double x, double y, const std::string& text, const TextStyle& style);
  // Adds the label at the first of the places (x + dx, y + dy) where it overlaps no label
  // added before; false, adding nothing, when it overlaps at each.
  struct Offset {
    double dx, dy;
    Anchor anchor;
  };
  bool AddWhereFree(double x, double y, const std::string& text, TextStyle style,
                    const std::vector<Offset>& places);

  void Draw(cairo_t* cr) const;
  // The labels as one SVG group of <text> elements.
  std::string Svg() const;

 private:
  struct Box {
    double left, top, right, bottom;
  };
  Box BoxOf(const TextLabel& label) const;

  cairo_t* measure_;
  std::vector<TextLabel> labels_;
  std::vector<Box> boxes_;  // of each label
};

// `svg` with `elements` placed just before its closing </svg>; unchanged without one.
std::string WithElements(const std::string& svg, const std::string& elements);

}  // namespace render
