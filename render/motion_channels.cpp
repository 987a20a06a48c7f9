#include "render/motion_channels.h"

#include <algorithm>
#include <cmath>

#include "gltf/export_axes.h"
#include "gltf/export_exact_split.h"

namespace render {
namespace {

using gltf_export::Affine;
using gltf_export::ExactSample;
using gltf_export::Mat3;

const struct {
  const char* name;
  ChannelSet set;
} kSetNames[] = {{"matrix", ChannelSet::kMatrix},
                 {"translation", ChannelSet::kTranslation},
                 {"rotation", ChannelSet::kRotation},
                 {"scale", ChannelSet::kScale},
                 {"shear", ChannelSet::kShear}};

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool Finite(const Matrix3& m) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c)
      if (!std::isfinite(m.m[r][c])) return false;
  return true;
}

// The polar parts of one sample: R = U·Vᵀ and S = V·Σ·Vᵀ of the split's T·U·Σ·Vᵀ.
struct Polar {
  gltf_export::Vec3 translation{};
  double angle = 0;  // of R about its axis, in degrees
  Mat3 stretch;
};

// A unit vector's direction with its largest component positive: +z rather than -z.
gltf_export::Vec3 Canonical(const gltf_export::Vec3& v) {
  int largest = 0;
  for (int i = 1; i < 3; ++i)
    if (std::fabs(v[i]) > std::fabs(v[largest])) largest = i;
  return v[largest] < 0 ? gltf_export::Scaled(v, -1) : v;
}

// The angle of each rotation about its axis, in degrees, following on from the one before:
// the quaternion keeps the side of the previous one, so that the angle runs on past 180
// degrees, and the axis keeps its direction, so that a turn back through no rotation goes on
// to negative angles instead of folding back. The axis starts out pointing along the positive
// side of the scene axis it lies nearest, at the first turn of more than a degree, so that a
// turn about z reads as it is keyed (right-handed about +z).
class AngleFollower {
 public:
  double Next(const gltf_export::Quaternion& rotation) {
    const gltf_export::Quaternion q = gltf_export::Following(rotation, previous_);
    previous_ = q;
    const gltf_export::Vec3 v{q.x, q.y, q.z};
    const double length = gltf_export::Norm(v);
    if (!(length > 0)) return 2 * std::atan2(0.0, q.w) * 180 / M_PI;
    const gltf_export::Vec3 direction = gltf_export::Scaled(v, 1 / length);
    const bool settled = gltf_export::Norm(axis_) > 0;
    const gltf_export::Vec3 reference = settled ? axis_ : Canonical(direction);
    const double sign = gltf_export::Dot(direction, reference) < 0 ? -1 : 1;
    if (settled || length > std::sin(M_PI / 360)) axis_ = gltf_export::Scaled(direction, sign);
    return 2 * std::atan2(sign * length, q.w) * 180 / M_PI;
  }

 private:
  gltf_export::Quaternion previous_;
  gltf_export::Vec3 axis_{};  // zero until the first turn of more than a degree
};

// Each finite sample's polar parts.
std::vector<Polar> PolarParts(const std::vector<Matrix3>& motion, std::vector<bool>& finite) {
  std::vector<Affine> maps;
  for (const Matrix3& m : motion) {
    finite.push_back(Finite(m));
    if (finite.back()) maps.push_back(gltf_export::ToGltfAffine(m, gltf_export::UpAxis::kY));
  }
  std::vector<Polar> parts;
  AngleFollower angles;
  for (const ExactSample& s : gltf_export::SplitSequence(maps)) {
    const Mat3 vt = gltf_export::ToRotation(s.inner);
    Polar p;
    p.translation = s.translation;
    p.angle = angles.Next(
        gltf_export::FromRotation(gltf_export::Product(gltf_export::ToRotation(s.outer), vt)));
    p.stretch =
        gltf_export::Product(gltf_export::ColumnsScaled(gltf_export::Transpose(vt), s.scale), vt);
    parts.push_back(p);
  }
  return parts;
}

// A plot of `names.size()` lines, each sample's values from `value(part, line)`, NaN at the
// samples that are not finite.
template <typename Value>
ChannelPlot PlotOf(std::string title, std::vector<std::string> names,
                   const std::vector<Polar>& parts, const std::vector<bool>& finite, Value value) {
  ChannelPlot plot{std::move(title), std::move(names), {}};
  plot.values.assign(plot.names.size(), {});
  size_t next = 0;
  for (bool f : finite) {
    for (size_t line = 0; line < plot.names.size(); ++line)
      plot.values[line].push_back(f ? value(parts[next], int(line)) : NAN);
    if (f) ++next;
  }
  return plot;
}

// The matrix rows as the host holds them: row i of 0-2 the image of axis i, row 3 the
// translation, each line one of its three columns.
std::vector<ChannelPlot> MatrixPlots(const std::vector<Matrix3>& motion) {
  const char* titles[4] = {"row 0: image of x", "row 1: image of y", "row 2: image of z",
                           "row 3: translation"};
  std::vector<ChannelPlot> plots;
  for (int row = 0; row < 4; ++row) {
    ChannelPlot plot{titles[row], {"x", "y", "z"}, std::vector<std::vector<double>>(3)};
    for (const Matrix3& m : motion)
      for (int c = 0; c < 3; ++c) plot.values[c].push_back(m.m[row][c]);
    plots.push_back(plot);
  }
  return plots;
}

}  // namespace

std::vector<ChannelPlot> ChannelPlots(const std::vector<Matrix3>& motion,
                                      const std::vector<ChannelSet>& sets) {
  std::vector<bool> finite;
  const std::vector<Polar> parts = PolarParts(motion, finite);
  std::vector<ChannelPlot> plots;
  const int offDiagonal[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  for (ChannelSet set : sets) {
    switch (set) {
      case ChannelSet::kMatrix:
        for (ChannelPlot& p : MatrixPlots(motion)) plots.push_back(std::move(p));
        break;
      case ChannelSet::kTranslation:
        plots.push_back(PlotOf("translation", {"x", "y", "z"}, parts, finite,
                               [](const Polar& p, int i) { return p.translation[i]; }));
        break;
      case ChannelSet::kRotation:
        plots.push_back(PlotOf("rotation angle (degrees)", {"angle"}, parts, finite,
                               [](const Polar& p, int) { return p.angle; }));
        break;
      case ChannelSet::kScale:
        plots.push_back(PlotOf("scale", {"x", "y", "z"}, parts, finite,
                               [](const Polar& p, int i) { return p.stretch(i, i); }));
        break;
      case ChannelSet::kShear:
        plots.push_back(
            PlotOf("shear", {"xy", "xz", "yz"}, parts, finite, [&](const Polar& p, int i) {
              return p.stretch(offDiagonal[i][0], offDiagonal[i][1]);
            }));
        break;
    }
  }
  return plots;
}

bool ChannelSetsNamed(const std::string& list, std::vector<ChannelSet>& sets, std::string& error) {
  sets.clear();
  size_t at = 0;
  do {
    const size_t comma = std::min(list.find(',', at), list.size());
    const std::string name = Trimmed(list.substr(at, comma - at));
    const auto known = std::find_if(std::begin(kSetNames), std::end(kSetNames),
                                    [&](const auto& k) { return name == k.name; });
    if (known == std::end(kSetNames)) {
      error =
          "expected a comma-separated list of matrix, translation, rotation, scale and "
          "shear, got \"" +
          list + "\"" + (name.empty() ? "" : " (\"" + name + "\" is none of them)");
      return false;
    }
    if (std::find(sets.begin(), sets.end(), known->set) == sets.end()) sets.push_back(known->set);
    at = comma + 1;
  } while (at <= list.size());
  return true;
}

}  // namespace render
