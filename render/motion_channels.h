#pragma once

#include <string>
#include <vector>

#include "hostapi/matrix3.h"

namespace render {

// The channels a graph can show, each set in plots of its own (docs/render.md defines them):
// the twelve numbers of the matrix, or the translation, rotation, scale and shear of the polar
// decomposition M = S·R (a symmetric stretch S in the node's own axes, then a rotation R),
// taken from the glTF export's split so that the values follow on from sample to sample.
enum class ChannelSet { kMatrix, kTranslation, kRotation, kScale, kShear };

// The sets named in a comma-separated list, each once, in the order named. False with `error`
// saying which name is wrong and which are taken.
bool ChannelSetsNamed(const std::string& list, std::vector<ChannelSet>& sets, std::string& error);

// One plot: a few channels of one kind over the samples, NaN where a sample is not finite.
struct ChannelPlot {
  std::string title;
  std::vector<std::string> names;           // of the lines, as they are labelled
  std::vector<std::vector<double>> values;  // [line][sample]
};

// The plots of `sets` for a node's samples in time order.
std::vector<ChannelPlot> ChannelPlots(const std::vector<Matrix3>& motion,
                                      const std::vector<ChannelSet>& sets);

}  // namespace render
