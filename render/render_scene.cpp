#include "render/render_scene.h"

#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>

#include "render/motion_drawing.h"
#include "scene/scene_io.h"

namespace {

// The key range of the nodes together; [0, 0] when none has keys.
void KeyRangeOf(const std::vector<const LiveScene::Node*>& nodes, TimeValue& start,
                TimeValue& end) {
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

// About 37 evenly spaced samples of each node, and one at each key inside the range.
std::vector<NodeTrack> Sampled(const std::vector<const LiveScene::Node*>& nodes, TimeValue start,
                               TimeValue end) {
  std::vector<NodeTrack> tracks;
  for (const LiveScene::Node* node : nodes) tracks.push_back({node, {}});
  const int64_t step = std::max<int64_t>(1, (int64_t(end) - start) / 36);
  for (NodeTrack& track : tracks) {
    Control& c = *track.node->controller;
    for (int64_t t = start; t <= end; t += step)
      track.samples.push_back({TimeValue(t), LiveScene::Evaluate(c, TimeValue(t)), false});
    for (int k = 0; k < c.KeyCount(); ++k) {
      const TimeValue t = c.KeyTimeAt(k);
      if (t >= start && t <= end) track.samples.push_back({t, LiveScene::Evaluate(c, t), true});
    }
    std::stable_sort(track.samples.begin(), track.samples.end(),
                     [](const Sample& a, const Sample& b) { return a.time < b.time; });
  }
  return tracks;
}

cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(closure);
  bytes->insert(bytes->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

// The text of the strips loads fonts through the font library, which keeps them to the end of
// the process; releasing them at exit keeps leak checkers quiet about memory that is not ours.
void ReleaseFontsAtExit() {
  static const bool registered = std::atexit([] {
                                   cairo_debug_reset_static_data();
                                   FcFini();
                                 }) == 0;
  (void)registered;
}

}  // namespace

bool RenderScene(const LiveScene& scene, const RenderOptions& options, std::vector<uint8_t>& bytes,
                 std::string& error) {
  ReleaseFontsAtExit();
  const std::string extension = LowerExtension(options.output);
  if (extension != ".png" && extension != ".svg") {
    error = options.output + ": expected a file name ending in .png or .svg";
    return false;
  }
  std::vector<const LiveScene::Node*> nodes;
  if (!scene.FindNodes(options.nodes, nodes, error)) return false;
  TimeValue start = options.start, end = options.end;
  if (!options.hasRange) KeyRangeOf(nodes, start, end);
  const std::vector<NodeTrack> tracks = Sampled(nodes, start, end);
  // Drawn into memory, so that the caller writes it like every other output.
  bytes.clear();
  cairo_surface_t* surface =
      extension == ".svg"
          ? cairo_svg_surface_create_for_stream(AppendBytes, &bytes, options.width, options.height)
          : cairo_image_surface_create(CAIRO_FORMAT_RGB24, options.width, options.height);
  cairo_t* cr = cairo_create(surface);
  DrawMotion(cr, tracks, options.view, options.width, options.height, start, end);
  cairo_destroy(cr);
  cairo_status_t status = CAIRO_STATUS_SUCCESS;
  if (extension == ".png") status = cairo_surface_write_to_png_stream(surface, AppendBytes, &bytes);
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    error = options.output + ": cannot draw the picture: " + cairo_status_to_string(status);
    return false;
  }
  return true;
}
