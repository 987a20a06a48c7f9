#pragma once

#include <cairo.h>

#include "render/motion_drawing.h"
#include "render/palette.h"
#include "render/text_labels.h"
#include "render/view_projection.h"

namespace render {

// How one node is drawn in the view.
struct NodeLook {
  const ScreenAxes* axes;
  const Fit* fit;
  Rgb color;
  const MotionTimes* times;
  int ghosts;  // faint cubes between the keys
};

// The colour of the path at time t: light at the start of the times, dark at their end.
Rgb RampColor(const Rgb& color, TimeValue t, const MotionTimes& times);

// In layers, so that every node's keys show above every node's in-between cubes.
void DrawGhosts(cairo_t* cr, const NodeTrack& track, const NodeLook& look);
void DrawPath(cairo_t* cr, const NodeTrack& track, const NodeLook& look);
// The keys' poses with their axes; without keys, the poses at the ends of the times.
void DrawKeyPoses(cairo_t* cr, const NodeTrack& track, const NodeLook& look);
// Each key's frame number beside its origin, where it overlaps no other label.
void LabelKeyFrames(const NodeTrack& track, const NodeLook& look, TextLabels& text);

}  // namespace render
