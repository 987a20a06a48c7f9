/*
 * Writes the ellipses recorded for a context as an SVG or a PNG file. Both writers first refuse a
 * frame that IsDrawable rejects, then take the shapes from DrawnShapes and place them with OvalOf,
 * so the two formats share one geometry. frame.area is in drawing pixels, and frame.scale only
 * enlarges the result.
 */
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>

#include "host/gdi_recorder.h"

namespace gdi {
namespace {

// cairo's largest image side.
constexpr int64_t kMaxSide = 32767;

// Works in 64 bits so that extreme corners cannot overflow; the int arithmetic in WritePng relies
// on this check having passed. At scale 4 the longest side is 8191, as 8192 * 4 = 32768 is over
// the limit.
bool IsDrawable(HDC dc, const PictureFrame& frame) {
  const int64_t width = int64_t(frame.area.right) - frame.area.left;
  const int64_t height = int64_t(frame.area.bottom) - frame.area.top;
  return IsRecordingContext(dc) && width > 0 && height > 0 && frame.scale > 0 &&
         width * frame.scale <= kMaxSide && height * frame.scale <= kMaxSide;
}

// The ellipse inscribed in the rectangle (either corner first), with its one-pixel outline
// inside the rectangle.
struct Oval {
  double cx, cy, rx, ry;
};

// A stroke lies half on each side of its path, so each radius loses half a pixel. The rectangle 0,
// 0, 10, 6 gives centre 5, 3 and radii 4.5 and 2.5, and the outline then just reaches the edges.
// Sides of one pixel or less give a radius of 0.
Oval OvalOf(const Rect& r) {
  const double width = std::fabs(double(r.right) - r.left);
  const double height = std::fabs(double(r.bottom) - r.top);
  return {(double(r.left) + r.right) / 2, (double(r.top) + r.bottom) / 2,
          std::fmax(width / 2 - 0.5, 0.0), std::fmax(height / 2 - 0.5, 0.0)};
}

struct Rgb {
  double r, g, b;
};

// A COLORREF has red in its lowest byte, so 0x0000ff is pure red.
Rgb RgbOf(COLORREF c) {
  return {(c & 0xff) / 255.0, ((c >> 8) & 0xff) / 255.0, ((c >> 16) & 0xff) / 255.0};
}

std::string HexOf(COLORREF c) {
  // Seven characters and the terminating zero fill this exactly.
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", unsigned(c & 0xff), unsigned((c >> 8) & 0xff),
                unsigned((c >> 16) & 0xff));
  return text;
}

// The size is scaled but the viewBox is not, so shape coordinates are written unchanged and the
// viewer does the enlarging.
std::string SvgOf(const std::vector<Shape>& shapes, const PictureFrame& frame) {
  const Rect& a = frame.area;
  const long width = long(a.right) - a.left;
  const long height = long(a.bottom) - a.top;
  char line[320];
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  std::snprintf(line, sizeof line,
                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%ld\" height=\"%ld\" "
                "viewBox=\"%d %d %ld %ld\">\n"
                "<rect x=\"%d\" y=\"%d\" width=\"%ld\" height=\"%ld\" fill=\"%s\"/>\n",
                width * frame.scale, height * frame.scale, a.left, a.top, width, height, a.left,
                a.top, width, height, HexOf(frame.background).c_str());
  svg += line;
  for (const Shape& shape : shapes) {
    const Oval o = OvalOf(shape.rect);
    const std::string fill = shape.selection.filled ? HexOf(shape.selection.fill) : "none";
    std::snprintf(line, sizeof line,
                  "<ellipse cx=\"%g\" cy=\"%g\" rx=\"%g\" ry=\"%g\" fill=\"%s\" stroke=\"%s\" "
                  "stroke-width=\"1\"/>\n",
                  o.cx, o.cy, o.rx, o.ry, fill.c_str(), HexOf(shape.selection.outline).c_str());
    svg += line;
  }
  return svg + "</svg>\n";
}

void Paint(cairo_t* cr, const std::vector<Shape>& shapes, const PictureFrame& frame) {
  // Scale comes before translate, so that the offset is in drawing pixels: with left = 10 and
  // scale 2, x = 15 lands at 10. The other order would put it at 20.
  cairo_scale(cr, frame.scale, frame.scale);
  cairo_translate(cr, -frame.area.left, -frame.area.top);
  const Rgb back = RgbOf(frame.background);
  cairo_set_source_rgb(cr, back.r, back.g, back.b);
  cairo_paint(cr);
  cairo_set_line_width(cr, 1.0);
  for (const Shape& shape : shapes) {
    const Oval o = OvalOf(shape.rect);
    if (o.rx == 0 || o.ry == 0) continue;  // too thin to show; a zero scale would break cairo
    cairo_new_path(cr);
    // Built on a unit circle; the line width set above stays in drawing pixels.
    cairo_save(cr);
    cairo_translate(cr, o.cx, o.cy);
    cairo_scale(cr, o.rx, o.ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_restore(cr);
    if (shape.selection.filled) {
      const Rgb fill = RgbOf(shape.selection.fill);
      cairo_set_source_rgb(cr, fill.r, fill.g, fill.b);
      // Keeps the path for the stroke below, which goes over the edge of the fill.
      cairo_fill_preserve(cr);
    }
    const Rgb pen = RgbOf(shape.selection.outline);
    cairo_set_source_rgb(cr, pen.r, pen.g, pen.b);
    cairo_stroke(cr);
  }
}

}  // namespace

bool WriteSvg(HDC dc, const PictureFrame& frame, const std::string& path) {
  if (!IsDrawable(dc, frame)) return false;
  const std::string svg = SvgOf(DrawnShapes(dc), frame);
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) return false;
  const bool written = std::fwrite(svg.data(), 1, svg.size(), file.get()) == svg.size();
  // Closed by hand because fclose writes out the last buffered bytes and can fail. It stands first
  // in the condition so that the file is closed even after a short write.
  return std::fclose(file.release()) == 0 && written;
}

bool WritePng(HDC dc, const PictureFrame& frame, const std::string& path) {
  if (!IsDrawable(dc, frame)) return false;
  const int width = (frame.area.right - frame.area.left) * frame.scale;
  const int height = (frame.area.bottom - frame.area.top) * frame.scale;
  std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height), cairo_surface_destroy);
  // Declared after the surface, so it is destroyed before it.
  std::unique_ptr<cairo_t, void (*)(cairo_t*)> cr(cairo_create(surface.get()), cairo_destroy);
  Paint(cr.get(), DrawnShapes(dc), frame);
  // cairo objects keep their first error, so this one check also covers a failed surface and every
  // drawing call.
  if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return false;
  cairo_surface_flush(surface.get());
  return cairo_surface_write_to_png(surface.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace gdi
