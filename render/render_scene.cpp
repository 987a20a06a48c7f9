/*
 * Turns a scene and picture settings into PNG or SVG bytes in the caller's vector. RenderPicture
 * finds the nodes and the tick range, Draw samples the controllers for the motion view or the
 * channel graphs, and cairo renders the shapes. Text gathers in one TextLabels instead, to be
 * painted over the shapes before a PNG is encoded or inserted into the finished SVG. Labels are
 * measured with the drawing context, so they must be added before it is destroyed.
 */
#include "render/render_scene.h"

#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>

#include "render/channel_graph.h"
#include "render/motion_drawing.h"
#include "render/text_labels.h"
#include "scene/scene_io.h"

namespace render {
namespace {

// The key range of the nodes together; [0, 0] when none has keys.
void KeyRangeOf(const std::vector<const LiveScene::Node*>& nodes, TimeValue& start,
                TimeValue& end) {
  // Starts empty so that the first node with keys replaces it and later ones widen it: keys over 0
  // to 4800 and over 1600 to 8000 give 0 to 8000.
  Interval range = NEVER;
  for (const LiveScene::Node* node : nodes) {
    const Interval keys = LiveScene::KeyRange(*node->controller);
    if (keys.Empty()) continue;
    range = range.Empty() ? keys
                          : Interval(std::min(range.Start(), keys.Start()),
                                     std::max(range.End(), keys.End()));
  }
  start = range.Empty() ? 0 : range.Start();
  end = range.Empty() ? 0 : range.End();
}

// About a hundred evenly spaced samples of each node, for a smooth path, and one at each key
// inside the range.
std::vector<NodeTrack> Sampled(const std::vector<const LiveScene::Node*>& nodes, TimeValue start,
                               TimeValue end) {
  std::vector<NodeTrack> tracks;
  for (const LiveScene::Node* node : nodes) tracks.push_back({node, {}});
  // Taken in 64 bits because two times can lie further apart than a TimeValue holds. Ticks 0 to
  // 9600 give a step of 100 and 97 samples; the minimum of 1 keeps the loop moving when the range
  // is under 96 ticks.
  const int64_t step = std::max<int64_t>(1, (int64_t(end) - start) / 96);
  for (NodeTrack& track : tracks) {
    Control& c = *track.node->controller;
    for (int64_t t = start; t <= end; t += step)
      track.samples.push_back({TimeValue(t), LiveScene::Evaluate(c, TimeValue(t)), false});
    for (int k = 0; k < c.KeyCount(); ++k) {
      const TimeValue t = c.KeyTimeAt(k);
      if (t >= start && t <= end) track.samples.push_back({t, LiveScene::Evaluate(c, t), true});
    }
    // A key on a grid time has two samples there; the stable sort keeps the grid one first because
    // keys were appended later.
    std::stable_sort(track.samples.begin(), track.samples.end(),
                     [](const Sample& a, const Sample& b) { return a.time < b.time; });
  }
  return tracks;
}

// Evenly spaced times, a few hundred for a smooth curve, and each key inside the range.
GraphTrack GraphOf(const LiveScene::Node* node, TimeValue start, TimeValue end,
                   const std::vector<ChannelSet>& channels) {
  Control& c = *node->controller;
  std::vector<std::pair<TimeValue, bool>> times;
  const int64_t step = std::max<int64_t>(1, (int64_t(end) - start) / 400);
  for (int64_t t = start; t <= end; t += step) times.push_back({TimeValue(t), false});
  for (int k = 0; k < c.KeyCount(); ++k) {
    const TimeValue t = c.KeyTimeAt(k);
    if (t >= start && t <= end) times.push_back({t, true});
  }
  std::sort(times.begin(), times.end());
  GraphTrack track{node, {}, {}, {}};
  std::vector<Matrix3> motion;
  for (size_t i = 0; i < times.size(); ++i) {
    // Of equal times only the last stays, so (100, false) before (100, true) leaves one entry with
    // its key mark, and motion holds one matrix per entry.
    if (i + 1 < times.size() && times[i + 1].first == times[i].first) continue;  // keys sort last
    track.times.push_back(times[i].first);
    track.keys.push_back(times[i].second);
    motion.push_back(LiveScene::Evaluate(c, times[i].first));
  }
  track.plots = ChannelPlots(motion, channels);
  return track;
}

void Draw(cairo_t* cr, const std::vector<const LiveScene::Node*>& nodes,
          const PictureSettings& settings, const MotionTimes& times, TextLabels& text) {
  if (!settings.graph) {
    DrawMotion(cr, Sampled(nodes, times.start, times.end), settings.view, settings.width,
               settings.height, settings.strips, times, text);
    return;
  }
  // Only the nodes that get a panel are sampled.
  size_t plots = 0;
  // kMatrix fills four plots and any other set one, so kMatrix with one other set makes five.
  for (ChannelSet set : settings.channels) plots += set == ChannelSet::kMatrix ? 4 : 1;
  const GraphLayout layout =
      LayOutGraphs(settings.width, settings.height, int(nodes.size()), int(plots));
  std::vector<GraphTrack> tracks;
  for (size_t n = 0; n < nodes.size(); ++n)
    tracks.push_back(int(n) < layout.shown
                         ? GraphOf(nodes[n], times.start, times.end, settings.channels)
                         : GraphTrack{nodes[n], {}, {}, {}});
  DrawChannelGraphs(cr, tracks, layout, settings.height, times, text);
}

// Cairo's stream callback for both formats. The closure is the output vector, which must outlive
// the surface's finish, when SVG data can still arrive.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(closure);
  bytes->insert(bytes->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

// The text of the strips loads fonts through the font library, which keeps them to the end of
// the process; releasing them at exit keeps leak checkers quiet about memory that is not ours.
void ReleaseFontsAtExit() {
  // A static's initialiser runs once per process, so repeated pictures register a single handler.
  static const bool registered = std::atexit([] {
                                   // Cairo goes first because its cached fonts hold fontconfig
                                   // objects that must be released before FcFini.
                                   cairo_debug_reset_static_data();
                                   FcFini();
                                 }) == 0;
  (void)registered;
}

}  // namespace

bool PictureFormatOf(const std::string& path, PictureFormat& format, std::string& error) {
  const std::string extension = LowerExtension(path);
  if (extension != ".png" && extension != ".svg") {
    error = path + ": expected a file name ending in .png or .svg";
    return false;
  }
  format = extension == ".svg" ? PictureFormat::kSvg : PictureFormat::kPng;
  return true;
}

// Matches the exact lower-case name and leaves view untouched when nothing matches.
bool ViewNamed(const std::string& name, View& view) {
  const struct {
    const char* name;
    View view;
  } kViews[] = {
      {"iso", View::kIso}, {"top", View::kTop}, {"front", View::kFront}, {"side", View::kSide}};
  for (const auto& known : kViews)
    if (name == known.name) {
      view = known.view;
      return true;
    }
  return false;
}

// Use bytes only after a true result: an unknown node leaves the old content, and a drawing
// failure can leave part of a picture.
bool RenderPicture(const LiveScene& scene, const PictureSettings& settings,
                   std::vector<uint8_t>& bytes, RenderError& error) {
  ReleaseFontsAtExit();
  std::vector<const LiveScene::Node*> nodes;
  if (!scene.FindNodes(settings.nodes, nodes, error.message)) {
    error.kind = RenderFailure::kUnknownNode;
    return false;
  }
  TimeValue start = settings.start, end = settings.end;
  if (!settings.hasRange) KeyRangeOf(nodes, start, end);
  // Drawn into memory, so that the caller writes it like every other output.
  bytes.clear();
  const bool svg = settings.format == PictureFormat::kSvg;
  // Cairo reports failed creation through an object in an error state, not a null pointer, so the
  // status can wait until the end.
  cairo_surface_t* surface =
      svg ? cairo_svg_surface_create_for_stream(AppendBytes, &bytes, settings.width,
                                                settings.height)
          : cairo_image_surface_create(CAIRO_FORMAT_RGB24, settings.width, settings.height);
  if (svg) cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
  cairo_t* cr = cairo_create(surface);
  TextLabels text(cr);
  const MotionTimes times{start, end, scene.TicksPerFrame()};
  Draw(cr, nodes, settings, times, text);
  // An SVG skips this, or its text would appear twice, as outlines and as elements.
  if (!svg) text.Draw(cr);
  // The context keeps its first error, so one look covers all the drawing, but it must come before
  // the destroy.
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  if (!svg && status == CAIRO_STATUS_SUCCESS)
    status = cairo_surface_write_to_png_stream(surface, AppendBytes, &bytes);
  // Finishing flushes the rest of the SVG, closing tag included, into bytes, so both are read only
  // afterwards.
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (svg && status == CAIRO_STATUS_SUCCESS) {
    // Svg() works from the stored labels alone, so it can run although the context is gone.
    const std::string withText = WithElements(std::string(bytes.begin(), bytes.end()), text.Svg());
    bytes.assign(withText.begin(), withText.end());
  }
  if (status != CAIRO_STATUS_SUCCESS) {
    error = {RenderFailure::kCannotDraw,
             std::string("cannot draw the picture: ") + cairo_status_to_string(status)};
    return false;
  }
  return true;
}

}  // namespace render
