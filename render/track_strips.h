#pragma once

#include <cairo.h>

#include <vector>

#include "render/motion_drawing.h"
#include "render/motion_layout.h"
#include "render/palette.h"
#include "render/text_labels.h"

namespace render {

// Each shown node's track view strip as its controller draws it, with its name in its colour,
// the frames marked across it and labelled (under each strip, or once under them all), and
// a note of the nodes left without one.
void DrawTrackStrips(cairo_t* cr, const std::vector<NodeTrack>& tracks,
                     const std::vector<Rgb>& colors, const StripPanel& panel, double nameWidth,
                     const MotionTimes& times, TextLabels& text);

}  // namespace render
