#pragma once

#include "scene/scene_model.h"

// Same ticks per frame, and node for node the same name, class, out-of-range types and keys
// (time, the 12 elements bit for bit, selection). The matrices' flags words are not compared:
// the scene JSON does not hold them.
bool SameScene(const Scene& a, const Scene& b);

// The scene with every node's keys in time order, as controllers hold them.
Scene WithKeysInTimeOrder(Scene scene);

// Whether the scene JSON can say everything the scene holds: ticks per frame and out-of-range
// types in the JSON's ranges, names present and unique, key times unique in each node, every
// element finite.
bool JsonCanHold(const Scene& scene);
