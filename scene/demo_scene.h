#pragma once

#include "scene/scene_model.h"

// The demo's scene: one node per controller class, both through the same keys, chosen to show
// what a matrix power path does that decomposed interpolation cannot: a turn above 90 degrees,
// a shear with a non-uniform scale, and a half turn.
Scene DemoScene();
