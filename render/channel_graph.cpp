/*
 * Draws a grid of panels, one per node track, each holding that track's plots side by side over
 * the same span of frames. LayOutGraphs comes first: its columns, panel size and count of shown
 * nodes drive DrawChannelGraphs. Within a panel, each plot's value range completes a PlotScale,
 * through which axes, key marks and curves turn frames and values into pixels. They are painted in
 * that order, so the curves lie on top. Text goes to the TextLabels passed along.
 */
#include "render/channel_graph.h"

#include <algorithm>
#include <cmath>

#include "render/axis_ticks.h"
#include "render/motion_layout.h"
#include "render/palette.h"

namespace render {
namespace {

// Sizes are in pixels. The least panel height, least plot width and column gap decide how many
// panels fit; the rest divide up a panel. At the least height of 110, the plot area keeps 42: 8 go
// to the gap between rows, 20 to the header, 16 to the title and 24 to the frame labels.
constexpr double kMinPanelHeight = 110;
constexpr double kMinPlotWidth = 220;
constexpr double kColumnGap = 24;
constexpr double kHeaderHeight = 20;
constexpr double kTitleHeight = 16;
constexpr double kFrameLabelHeight = 16;
constexpr double kValueGutter = 50;
constexpr double kCellGap = 14;
const TextStyle kTickStyle{9.5, {0.35, 0.35, 0.35}};

// The span of the plot's values, widened a little; a constant gets room either side.
void ValueRange(const ChannelPlot& plot, double& low, double& high) {
  // The range starts inverted, so a plot without a finite value still has low above high after the
  // loop and gets -1 to 1.
  low = INFINITY, high = -INFINITY;
  for (const std::vector<double>& line : plot.values)
    for (double v : line)
      if (std::isfinite(v)) low = std::min(low, v), high = std::max(high, v);
  if (!(low <= high)) low = -1, high = 1;
  const double span = high - low;
  // The test is relative to the values' size, so rounding noise on a large constant is not
  // stretched to full height. A constant 50 gets the range 45 to 55, a constant 0 gets -1 to 1.
  // Either way high ends above low, which PlotScale::Y needs for its division.
  if (span <= 1e-9 * std::max({1.0, std::fabs(low), std::fabs(high)})) {
    const double room = std::max(1.0, 0.1 * std::fabs(low));
    low -= room, high += room;
    return;
  }
  low -= 0.06 * span, high += 0.06 * span;
}

// A lone line takes its node's colour; several take the axis colours, which repeat after the
// third.
Rgb LineColor(const ChannelPlot& plot, size_t line, const Rgb& node) {
  return plot.names.size() == 1 ? node : kAxisColors[line % 3];
}

// Maps frames and values to pixels of a plot's area.
struct PlotScale {
  // Both spans must be nonzero because X and Y divide by them: DrawPanel widens an empty frame
  // span, ValueRange an empty value span.
  Box area;
  double firstFrame, lastFrame, low, high;
  double X(double frame) const {
    return area.x + (frame - firstFrame) / (lastFrame - firstFrame) * area.w;
  }
  // Pixel rows grow downwards, so values are measured up from the bottom edge: with the bottom at
  // 300, a height of 200 and a range of 0 to 10, the value 2.5 lands at 250.
  double Y(double v) const { return area.Bottom() - (v - low) / (high - low) * area.h; }
};

void DrawAxes(cairo_t* cr, const PlotScale& s, TextLabels& text) {
  cairo_set_source_rgb(cr, 0.975, 0.975, 0.975);
  cairo_rectangle(cr, s.area.x, s.area.y, s.area.w, s.area.h);
  cairo_fill(cr);
  cairo_set_line_width(cr, 1);
  // Allows about one tick per 40 pixels across and one per 34 down, but at least 3, so a plot 400
  // pixels wide gets at most 10 frame ticks.
  const Ticks frames = NiceTicks(s.firstFrame, s.lastFrame, std::max(3, int(s.area.w / 40)));
  const Ticks values = NiceTicks(s.low, s.high, std::max(3, int(s.area.h / 34)));
  cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
  for (double f : frames.values) {
    // Rounding and adding a half centres the one-pixel line on a pixel, so it fills one column
    // instead of blurring over two. The grid lines gather in one path, stroked once after both
    // loops.
    cairo_move_to(cr, std::round(s.X(f)) + 0.5, s.area.y);
    cairo_line_to(cr, std::round(s.X(f)) + 0.5, s.area.Bottom());
    text.Add(s.X(f), s.area.Bottom() + 11, TickText(f, frames.step),
             {9.5, kTickStyle.color, Anchor::kMiddle});
  }
  for (double v : values.values) {
    cairo_move_to(cr, s.area.x, std::round(s.Y(v)) + 0.5);
    cairo_line_to(cr, s.area.Right(), std::round(s.Y(v)) + 0.5);
    text.Add(s.area.x - 4, s.Y(v) + 3.5, TickText(v, values.step),
             {9.5, kTickStyle.color, Anchor::kEnd});
  }
  cairo_stroke(cr);
  cairo_set_source_rgb(cr, 0.55, 0.55, 0.55);
  cairo_rectangle(cr, s.area.x + 0.5, s.area.y + 0.5, s.area.w - 1, s.area.h - 1);
  cairo_stroke(cr);
}

// Dashed lines across the plot at the keys.
void MarkKeys(cairo_t* cr, const GraphTrack& track, const PlotScale& s, int ticksPerFrame) {
  const double dash[] = {3, 3};
  cairo_set_dash(cr, dash, 2, 0);
  cairo_set_source_rgb(cr, 0.45, 0.45, 0.45);
  cairo_set_line_width(cr, 1);
  for (size_t i = 0; i < track.times.size(); ++i) {
    // The keys run parallel to the times: keys[i] tells whether sample i is a key.
    if (!track.keys[i]) continue;
    const double x = std::round(s.X(double(track.times[i]) / ticksPerFrame)) + 0.5;
    cairo_move_to(cr, x, s.area.y);
    cairo_line_to(cr, x, s.area.Bottom());
  }
  cairo_stroke(cr);
  // There is no save and restore here, so the dash must be cleared by hand, or the curves drawn
  // next would be dashed too.
  cairo_set_dash(cr, nullptr, 0, 0);
}

// Each line, broken where a sample is not finite, with a dot at each key.
void DrawLines(cairo_t* cr, const GraphTrack& track, const ChannelPlot& plot, const PlotScale& s,
               const Rgb& node, int ticksPerFrame) {
  // A clip can only be narrowed, so restoring the saved state is what lifts it before the next
  // plot; it also brings back the line width and join.
  cairo_save(cr);
  cairo_rectangle(cr, s.area.x, s.area.y, s.area.w, s.area.h);
  cairo_clip(cr);
  cairo_set_line_width(cr, 1.6);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (size_t line = 0; line < plot.values.size(); ++line) {
    const Rgb c = LineColor(plot, line, node);
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    bool drawing = false;
    for (size_t i = 0; i < track.times.size(); ++i) {
      const double v = plot.values[line][i];
      if (!std::isfinite(v)) {
        // The next finite sample then starts a new piece with a move instead of bridging the gap.
        // A finite sample between two gaps leaves no line, only its dot if it is a key.
        drawing = false;
        continue;
      }
      const double x = s.X(double(track.times[i]) / ticksPerFrame), y = s.Y(v);
      drawing ? cairo_line_to(cr, x, y) : cairo_move_to(cr, x, y);
      drawing = true;
    }
    // Stroking also empties the path. Otherwise cairo_arc would join the first dot to the curve's
    // end with a straight line; the fill after each dot does the same for the next one.
    cairo_stroke(cr);
    for (size_t i = 0; i < track.times.size(); ++i) {
      const double v = plot.values[line][i];
      if (!track.keys[i] || !std::isfinite(v)) continue;
      cairo_arc(cr, s.X(double(track.times[i]) / ticksPerFrame), s.Y(v), 3, 0, 2 * M_PI);
      cairo_fill(cr);
    }
  }
  cairo_restore(cr);
}

// The plot's title and, after it, its lines' names in their colours.
void TitlePlot(const ChannelPlot& plot, const Box& cell, const Rgb& node, TextLabels& text) {
  const TextStyle title{11, {0.2, 0.2, 0.2}, Anchor::kStart, true};
  const double baseline = cell.y + 11;
  text.Add(cell.x, baseline, plot.title, title);
  // Each name starts where the measured width of the text before it ends, plus a gap.
  double x = cell.x + text.Width(plot.title, title) + 10;
  if (plot.names.size() == 1) return;
  for (size_t line = 0; line < plot.names.size(); ++line) {
    const TextStyle style{11, LineColor(plot, line, node), Anchor::kStart, true};
    text.Add(x, baseline, plot.names[line], style);
    x += text.Width(plot.names[line], style) + 8;
  }
}

void DrawPanel(cairo_t* cr, const GraphTrack& track, const Box& panel, const Rgb& color,
               const MotionTimes& times, TextLabels& text) {
  const TextStyle name{13, color, Anchor::kStart, true};
  // The name is held to 60% of the width, leaving the rest of the row to the controller's name,
  // set from the right edge.
  text.Add(panel.x, panel.y + 14, text.Fitted(track.node->name, name, panel.w * 0.6), name);
  CStr controller;
  track.node->controller->ClassDisplayName(controller);
  text.Add(panel.Right(), panel.y + 14, controller.data(), {11, {0.45, 0.45, 0.45}, Anchor::kEnd});
  // Counting at least one plot keeps the division valid for a track without any, whose panel then
  // shows only its header. Two plots in a panel 454 wide get 220 each.
  const size_t count = std::max<size_t>(1, track.plots.size());
  const double cellWidth = (panel.w - (count - 1) * kCellGap) / count;
  double first = double(times.start) / times.ticksPerFrame,
         last = double(times.end) / times.ticksPerFrame;
  if (last <= first) first -= 1, last += 1;  // a single time, in the middle
  for (size_t p = 0; p < track.plots.size(); ++p) {
    const Box cell{panel.x + p * (cellWidth + kCellGap), panel.y + kHeaderHeight, cellWidth,
                   panel.h - kHeaderHeight};
    // The floor of 10 keeps the area's width and height positive however small the cell. The range
    // of 0 to 1 is only a placeholder until ValueRange fills it in.
    PlotScale scale{
        {cell.x + kValueGutter, cell.y + kTitleHeight, std::max(10.0, cell.w - kValueGutter),
         std::max(10.0, cell.h - kTitleHeight - kFrameLabelHeight - 8)},
        first,
        last,
        0,
        1};
    ValueRange(track.plots[p], scale.low, scale.high);
    // The title's cell is shifted to start at the plot area's left edge, past the value labels.
    TitlePlot(track.plots[p], {scale.area.x, cell.y, cell.w, cell.h}, color, text);
    DrawAxes(cr, scale, text);
    MarkKeys(cr, track, scale, times.ticksPerFrame);
    DrawLines(cr, track, track.plots[p], scale, color, times.ticksPerFrame);
    text.Add(scale.area.Right(), scale.area.Bottom() + kFrameLabelHeight + 6, "frame",
             {9.5, kTickStyle.color, Anchor::kEnd});
  }
}

}  // namespace

GraphLayout LayOutGraphs(int width, int height, int nodes, int plotsPerPanel) {
  GraphLayout layout;
  const double across = width - 2 * kPictureMargin, room = height - 2 * kPictureMargin;
  const double panelLeast = std::max(1, plotsPerPanel) * kMinPlotWidth;
  // Columns number one more than the gaps between them, so one gap is added to the width before
  // dividing. With 700 pixels across and one plot per panel, 724 / 244 gives 2 columns.
  const int widest = std::max(1, int((across + kColumnGap) / (panelLeast + kColumnGap)));
  const auto rowsFor = [&](int columns) { return (nodes + columns - 1) / columns; };
  // As few columns as hold every node, for the tallest panels; the most there is room for
  // when none do.
  layout.columns = 1;
  // With room for 400 pixels and 7 nodes, one column needs 770 and two need 440, so it stops at
  // three, needing 330, if the width allows that many.
  while (layout.columns < std::min(widest, std::max(1, nodes)) &&
         rowsFor(layout.columns) * kMinPanelHeight > room)
    ++layout.columns;
  int rows = rowsFor(layout.columns);
  // Even the most columns leave too many rows, so only those that fit above the note about missing
  // nodes are kept, possibly none.
  if (rows * kMinPanelHeight > room)
    rows = std::max(0, int((room - kNoteRowHeight) / kMinPanelHeight));
  layout.shown = std::min(nodes, rows * layout.columns);
  const double used = room - (layout.shown < nodes ? kNoteRowHeight : 0);
  layout.panelWidth = (across - (layout.columns - 1) * kColumnGap) / layout.columns;
  // The rows share all the height left, so panels grow beyond the minimum. No rows, from no nodes
  // or no room, gives 0 instead of a division by zero.
  layout.panelHeight = rows > 0 ? used / rows : 0;
  return layout;
}

void DrawChannelGraphs(cairo_t* cr, const std::vector<GraphTrack>& tracks,
                       const GraphLayout& layout, int height, const MotionTimes& times,
                       TextLabels& text) {
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  const int nodes = int(tracks.size());
  // The palette covers all tracks, not just those shown, so a node's colour does not depend on how
  // many panels fit.
  const std::vector<Rgb> colors = NodePalette(tracks.size());
  // The layout must have been made for no more nodes than there are tracks, since its count
  // indexes them directly. Panels fill row by row.
  for (int n = 0; n < layout.shown; ++n) {
    const int row = n / layout.columns, column = n % layout.columns;
    const Box panel{kPictureMargin + column * (layout.panelWidth + kColumnGap),
                    kPictureMargin + row * layout.panelHeight, layout.panelWidth,
                    layout.panelHeight - 8};
    DrawPanel(cr, tracks[n], panel, colors[n], times, text);
  }
  // The note goes at the bottom, in the strip LayOutGraphs keeps free when it leaves nodes out.
  if (layout.shown < nodes)
    text.Add(kPictureMargin, height - kPictureMargin - 3,
             "+" + std::to_string(nodes - layout.shown) +
                 " more nodes not drawn (choose nodes, or make the picture larger)",
             {10.5, {0.35, 0.35, 0.35}});
}

}  // namespace render
