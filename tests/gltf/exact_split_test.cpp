// The two-node split T·U·Σ·Vᵀ: exact on every kind of affine map, and chosen sample by sample
// so that glTF's interpolation between samples stays near the path.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "gltf/export_exact_split.h"
#include "gltf/export_test_maps.h"
#include "gltf/split_choices.h"

namespace gltf_export {
namespace {

// Affine maps are split into an outer rotation, a scale and an inner rotation, and the results are
// judged by recomposing each sample, by playing halfway between neighbours and by direct checks of
// the chosen axes and signs. Three tables feed the parameterised tests: single maps, smooth paths
// over u, and paths that pass a singular pose. An ExactSplitter carries its choices from one Next
// call to the next, so a test of an isolated map starts a fresh one, while a test of continuity
// feeds one splitter in path order. SplitSequence takes the whole sequence at once, and the
// regular sequences tie its results to those of the sample-by-sample splitter.
const Vec3 kX{1, 0, 0}, kY{0, 1, 0}, kZ{0, 0, 1};
const Vec3 kDiagonal{1 / std::sqrt(3.0), 1 / std::sqrt(3.0), 1 / std::sqrt(3.0)};
const Vec3 kTilted{0.6, 0, 0.8};

struct MapCase {
  std::string name;
  Mat3 linear;
};

// The table mixes both handednesses with degenerate maps, where the factors are not unique: half
// turns, equal singular values, and maps of rank two, one and zero. Each name must stay distinct
// after its punctuation is replaced, because it becomes a test name.
std::vector<MapCase> SingleMaps() {
  std::vector<MapCase> cases;
  for (auto [axis, label] : {std::pair{kX, "x"}, std::pair{kY, "y"}, std::pair{kZ, "z"}})
    for (double degrees : {1.0, 45.0, 90.0, 135.0, 179.0, 180.0})
      cases.push_back({"turn about " + std::string(label) + " by " + std::to_string(degrees),
                       Rotation(axis, degrees)});
  cases.push_back({"half turn about a diagonal", Rotation(kDiagonal, 180)});
  cases.push_back({"mirror in x", Diagonal(-1, 1, 1)});
  cases.push_back({"mirror in y", Diagonal(1, -1, 1)});
  cases.push_back({"turned mirror", Product(Rotation(kTilted, 70), Diagonal(1, 1, -1))});
  // Three negative scales amount to a half turn and one mirror, so this must come out with a
  // single negative scale.
  cases.push_back({"point reflection", Diagonal(-1, -1, -1)});
  cases.push_back({"non-uniform scale", Diagonal(2, 0.5, 3)});
  cases.push_back({"turned non-uniform scale", Product(Rotation(kZ, 30), Diagonal(2, 0.5, 3))});
  // The determinant is positive here, (-2)(-0.5)(1) = 1, so the two signs can move into a half
  // turn about z and leave the scales 2, 0.5 and 1.
  cases.push_back({"two negative scales", Diagonal(-2, -0.5, 1)});
  cases.push_back({"one negative scale", Diagonal(1, -2, 3)});
  cases.push_back({"flattened", Diagonal(1, 1, 0)});
  cases.push_back({"squashed to a line", Product(Rotation(kTilted, 40), Diagonal(0, 2, 0))});
  cases.push_back({"zero", Diagonal(0, 0, 0)});
  cases.push_back({"shear", Rows({1, 0.8, 0}, {0, 1, 0}, {0, 0, 1})});
  cases.push_back({"strong shear", Rows({1, 0, 0}, {5, 1, 0}, {0, 3, 1})});
  cases.push_back({"shear with a mirror", Rows({1, 0.8, 0}, {0, -1, 0}, {0, 0.3, 1})});
  cases.push_back({"rank-one shear", Rows({1, 1, 1}, {2, 2, 2}, {0, 0, 0})});
  const Mat3 r = Rotation(kTilted, 50);
  // R·diag(2, 2, 1)·Rᵀ has a repeated singular value, so any pair of perpendicular directions in
  // that plane would serve as singular vectors.
  cases.push_back(
      {"two equal singular values", Product(Product(r, Diagonal(2, 2, 1)), Transpose(r))});
  cases.push_back({"uniform scale", Times(Rotation(kDiagonal, 100), 3)});
  // The factors 1e-30 and 1e30 probe the range: a product of three elements goes to about 1e-90 or
  // 1e90, which a double still holds.
  cases.push_back({"tiny", Times(Rows({1, 0.2, 0}, {0, 1, 0.3}, {0.1, 0, 1}), 1e-30)});
  cases.push_back({"huge", Times(Rows({1, 0.2, 0}, {0, -1, 0.3}, {0.1, 0, 1}), 1e30)});
  return cases;
}

class SingleMap : public ::testing::TestWithParam<MapCase> {};

// A fresh splitter sees each map as a first sample, so no earlier choice can help or hinder it.
// The 1 in the bound leaves room for rounding when the map is zero. The last check holds the sign
// rule: a pair of negative scales is a half turn and belongs in the rotations, so at most one may
// remain.
TEST_P(SingleMap, RecomposesToTheMap) {
  const Affine a{GetParam().linear, {1, -2, 3}};
  ExactSplitter splitter;
  const ExactSample s = splitter.Next(a);
  EXPECT_LE(LargestDifference(Recompose(s), a), 1e-12 * (1 + Largest(a)));
  EXPECT_NEAR(Dot(s.outer, s.outer), 1, 1e-12);
  EXPECT_NEAR(Dot(s.inner, s.inner), 1, 1e-12);
  EXPECT_LE(int(s.scale[0] < 0) + int(s.scale[1] < 0) + int(s.scale[2] < 0), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, SingleMap, ::testing::ValuesIn(SingleMaps()), [](const auto& info) {
  std::string name = info.param.name;
  // GoogleTest accepts letters, digits and underscores in a parameter name, so "tiny" stays and
  // "turn about x by 45.000000" becomes "turn_about_x_by_45_000000". The cast matters because
  // isalnum is undefined for negative char values.
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
});

// The mirror in x could equally be split as a mirror in y with a half turn about z. Both recompose
// correctly, so this test pins the choice: the sign stays on its own axis and both rotations are
// the identity, with w near +1 rather than -1.
TEST(ExactSplit, PutsAMirrorWhereItLeavesTheRotationAlone) {
  for (int axis = 0; axis < 3; ++axis) {
    Vec3 d{1, 1, 1};
    d[axis] = -1;
    ExactSplitter splitter;
    const ExactSample s = splitter.Next({Diagonal(d[0], d[1], d[2]), {}});
    EXPECT_EQ(s.scale, d) << "axis " << axis;
    EXPECT_NEAR(s.outer.w, 1, 1e-15) << "axis " << axis;
    EXPECT_NEAR(s.inner.w, 1, 1e-15) << "axis " << axis;
  }
}

// Singular values in descending order would read 3, 2, 1 and push a change of axes into both
// rotations. The split has to undo that order for a first sample.
TEST(ExactSplit, KeepsAScaleOnTheAxisItStartedOn) {
  ExactSplitter splitter;
  const ExactSample s = splitter.Next({Diagonal(1, 3, 2), {}});
  EXPECT_NEAR(s.scale[0], 1, 1e-15);
  EXPECT_NEAR(s.scale[1], 3, 1e-15);
  EXPECT_NEAR(s.scale[2], 2, 1e-15);
  EXPECT_NEAR(s.inner.w, 1, 1e-15);
}

// A smooth path of maps over u in [0, 1], sampled like an export.
struct PathCase {
  std::string name;
  std::function<Mat3(double)> linear;
};

// Several paths put their hard moment exactly on a sample: at u = 1/2 the 360 degree turn is a
// half turn, the crossing scales are both 1 and the scale 1 - 2u is zero.
std::vector<PathCase> SmoothPaths() {
  return {
      {"two turns about z", [](double u) { return Rotation(kZ, 720 * u); }},
      {"a turn through the half turn", [](double u) { return Rotation(kTilted, 360 * u); }},
      {"uniform growth while turning",
       [](double u) { return Times(Rotation(kY, 200 * u), 1 + 2 * u); }},
      {"scales that cross", [](double u) { return Diagonal(1.5 - u, 0.5 + u, 0.8); }},
      {"turning scales that cross",
       [](double u) { return Product(Rotation(kZ, 90 * u), Diagonal(1.5 - u, 0.5 + u, 1.2)); }},
      {"equal scales while turning",
       [](double u) { return Product(Rotation(kX, 120 * u), Diagonal(2, 2, 1)); }},
      {"a shear that grows under a turn",
       [](double u) {
         return Product(Rotation(kX, 150 * u), Rows({1, 2 * u, 0}, {0, 1, 0}, {0, 0, 1}));
       }},
      {"a scale through zero into a mirror",
       [](double u) { return Product(Rotation(kTilted, 80 * u), Diagonal(1 - 2 * u, 1.3, 0.7)); }},
      {"a turning mirror",
       [](double u) { return Product(Rotation(kDiagonal, 300 * u), Diagonal(1, -1, 1)); }},
      {"a sheared turn between non-uniform scales",
       [](double u) {
         // The scales tie three times: 1 + u meets 1 at u = 0, meets 2 - u at u = 1/2, and 2 - u
         // meets 1 at u = 1. With turns on both sides of the scale, neither node can stay still.
         return Product(Product(Rotation(kZ, 90 * u), Diagonal(1 + u, 1, 2 - u)),
                        Rotation(kX, 60 * u));
       }},
      {"a mirror that shears",
       [](double u) {
         // The determinant of the sheared factor is -1 for every u, so this path is mirrored
         // throughout and its handedness does not change.
         return Product(Rows({-1, u, 0}, {0, 1, 0}, {0.5 * u, 0, 1}), Rotation(kY, 45 * u));
       }},
  };
}

// The step must suit the bounds on neighbouring samples: 720 degrees in 120 steps is 6 degrees,
// about 0.105 radians, and a scale of 1 - 2u moves by 1/60. An even count keeps u = 1/2 on a
// sample.
constexpr int kSteps = 120;

// The translation is curved in two components, so interpolating it between samples has a small
// error of its own.
Affine PathAt(const PathCase& path, double u) {
  return {path.linear(u), {std::sin(3 * u), u, 2 * u * u}};
}

// Both ends are included, which gives kSteps + 1 samples; sample i belongs to u = i / kSteps.
std::vector<ExactSample> Split(const PathCase& path) {
  std::vector<Affine> maps;
  for (int i = 0; i <= kSteps; ++i) maps.push_back(PathAt(path, double(i) / kSteps));
  return SplitSequence(maps);
}

class SmoothPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(SmoothPath, EverySampleRecomposes) {
  const std::vector<ExactSample> samples = Split(GetParam());
  for (int i = 0; i <= kSteps; ++i) {
    const Affine a = PathAt(GetParam(), double(i) / kSteps);
    EXPECT_LE(LargestDifference(Recompose(samples[i]), a), 1e-12 * (1 + Largest(a)))
        << "sample " << i;
  }
}

// Recomposition alone would accept samples that swap axes or move a sign between neighbours. Such
// a change turns a node by a quarter or half turn in one step, far beyond these bounds.
TEST_P(SmoothPath, NeighbouringSamplesStayClose) {
  const std::vector<ExactSample> samples = Split(GetParam());
  for (int i = 1; i <= kSteps; ++i) {
    const ExactSample &a = samples[i - 1], &b = samples[i];
    EXPECT_LE(TurnBetween(a.outer, b.outer), 0.2) << "sample " << i;
    EXPECT_LE(TurnBetween(a.inner, b.inner), 0.2) << "sample " << i;
    for (int k = 0; k < 3; ++k) EXPECT_LE(std::fabs(a.scale[k] - b.scale[k]), 0.05) << i;
  }
}

// Halfway between samples, playback strays no more than twice as far as the average of the two
// sampled maps does: what any per-sample interpolation allows, and far less than a flip.
TEST_P(SmoothPath, PlaybackBetweenSamplesFollowsThePath) {
  const std::vector<ExactSample> samples = Split(GetParam());
  for (int i = 1; i <= kSteps; ++i) {
    const double u0 = double(i - 1) / kSteps, u1 = double(i) / kSteps;
    const Affine a = PathAt(GetParam(), u0), b = PathAt(GetParam(), u1);
    const Affine mid = PathAt(GetParam(), (u0 + u1) / 2);
    Affine average{Times(Sum(a.linear, b.linear), 0.5), Lerp(a.translation, b.translation, 0.5)};
    // For the 6 degree steps, averaging the two matrices shrinks the turning part by cos 3°, a
    // miss of up to 0.0014, which is doubled here. Where the path is linear in u the average
    // hardly misses, and the second term keeps the allowance above rounding.
    const double allowance = 2 * LargestDifference(average, mid) + 1e-3 * (1 + Largest(mid));
    EXPECT_LE(LargestDifference(Played(samples[i - 1], samples[i], 0.5), mid), allowance)
        << "between samples " << i - 1 << " and " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, SmoothPath, ::testing::ValuesIn(SmoothPaths()),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// A mirror in the plane normal to the unit vector n, raised to u as the controllers raise it:
// its scale along n runs cos πu, through zero at u = 1/2.
Mat3 MirrorPower(const Vec3& n, double u) {
  // This builds I + (cos πu - 1)·n·nᵀ, which leaves everything normal to n alone. It is the
  // identity at u = 0, flattens n at 1/2 and is the full mirror at 1; for n = (0.6, 0, 0.8) the
  // first diagonal element is then 1 - 2·0.36 = 0.28. If n were not a unit vector, the scale along
  // it would not be cos πu.
  Mat3 m = Identity();
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) m(i, j) += (std::cos(std::numbers::pi * u) - 1) * n[i] * n[j];
  return m;
}

// The point reflection raised to u: a half turn about n and the mirror normal to it.
Mat3 PointReflectionPower(const Vec3& n, double u) {
  // The two factors share the axis n, so they commute. At u = 1 the half turn negates the plane
  // normal to n and the mirror negates n, which together give -I.
  return Product(Rotation(n, 180 * u), MirrorPower(n, u));
}

// A unit vector, as MirrorPower needs: 0.2304 + 0.36 + 0.4096 = 1.
const Vec3 kSkew{0.48, -0.6, 0.64};
const Mat3 kTurnedScale = Product(Rotation({0.36, 0.48, 0.8}, 40), Diagonal(2, 1, 0.5));

// Paths over u whose pose at u = 1/2 is singular.
std::vector<PathCase> SingularPaths() {
  // A mirror that comes starts right-handed and ends mirrored; one that goes begins with the full
  // mirror and loses it. The last two paths differ: one touches zero without changing handedness,
  // and the flat one has determinant zero throughout, so its determinant gives no handedness to
  // follow.
  return {
      {"a scaled mirror that comes",
       [](double u) { return Product(kTurnedScale, MirrorPower(kTilted, u)); }},
      {"a mirror that goes",
       [](double u) { return Product(MirrorPower(kSkew, 1), MirrorPower(kSkew, u)); }},
      {"a turned mirror that goes among equal scales",
       [](double u) {
         return Product(Product(Rotation(kDiagonal, 70), MirrorPower(kSkew, 1)),
                        MirrorPower(kTilted, u));
       }},
      {"a point reflection that goes",
       [](double u) { return Times(PointReflectionPower(kSkew, u), -1); }},
      {"a point reflection that comes",
       [](double u) { return Product(kTurnedScale, PointReflectionPower(kTilted, u)); }},
      {"a scaled mirror that goes while turning",
       [](double u) {
         // MirrorPower at 1 + u runs its scale from cos π = -1 through zero at u = 1/2 to cos 2π =
         // 1, so the mirror is undone while both sides turn.
         return Product(Product(Rotation(kX, 60 * u), kTurnedScale),
                        Product(MirrorPower(kSkew, 1 + u), Rotation(kTilted, 30 * u)));
       }},
      {"a mirror whose scale touches zero",
       [](double u) {
         // The square reaches zero at u = 1/2 and comes back positive, while the fixed -1 keeps
         // the map mirrored on both sides.
         return Product(Product(kTurnedScale, Diagonal(-1, (1 - 2 * u) * (1 - 2 * u), 1.5)),
                        Rotation(kSkew, 50));
       }},
      {"a flat map whose scale passes zero",
       [](double u) { return Product(Rotation(kSkew, 30), Diagonal(1 - 2 * u, 0, 2)); }},
  };
}

// This must be even, so that with offset 0 sample kSingularSteps / 2 is u = 1/2. With offset 0.3,
// samples 4 and 5 lie at u = 0.43 and 0.53, on either side of the singular pose.
constexpr int kSingularSteps = 10;

struct SingularCase {
  PathCase path;
  double offset;  // in steps: 0 samples the singular pose, 0.3 passes it between samples
};

std::vector<SingularCase> SingularCases() {
  std::vector<SingularCase> cases;
  for (const PathCase& path : SingularPaths())
    for (double offset : {0.0, 0.3}) cases.push_back({path, offset});
  return cases;
}

// GoogleTest finds this overload by argument-dependent lookup and uses it to describe a failing
// parameter, so it must stay in the namespace of SingularCase.
void PrintTo(const SingularCase& c, std::ostream* os) {
  *os << c.path.name << (c.offset == 0 ? ", sampled" : ", passed between samples");
}

class SingularPath : public ::testing::TestWithParam<SingularCase> {};

// At every pair of samples, glTF plays halfway as near the path as the best of the discrete
// choices at those two samples would.
TEST_P(SingularPath, PlaysHalfwayAsTheBestChoiceDoes) {
  const auto& [path, offset] = GetParam();
  // The step may be fractional: at(i - 0.5) below is the true pose halfway between samples i - 1
  // and i.
  auto at = [&](double step) { return PathAt(path, (step + offset) / kSingularSteps); };
  std::vector<Affine> maps;
  for (int i = 0; i <= kSingularSteps; ++i) maps.push_back(at(i));
  const std::vector<ExactSample> samples = SplitSequence(maps);
  // This confirms that the middle sample really is singular, its smallest scale negligible beside
  // its largest. Otherwise the case would test an ordinary path.
  if (offset == 0) {
    const Vec3& s = samples[kSingularSteps / 2].scale;
    ASSERT_LE(std::min({std::fabs(s[0]), std::fabs(s[1]), std::fabs(s[2])}),
              kSingularTie * std::max({std::fabs(s[0]), std::fabs(s[1]), std::fabs(s[2])}));
  }
  // An inner sample takes part in two pairs, so one choice at it has to serve the interval before
  // it and the one after it.
  for (int i = 1; i <= kSingularSteps; ++i) {
    const Affine truth = at(i - 0.5);
    const double best = BestHalfwayMiss(samples[i - 1], samples[i], truth);
    EXPECT_LE(LargestDifference(Played(samples[i - 1], samples[i], 0.5), truth),
              best + 1e-3 * (1 + Largest(truth)))
        << "between samples " << i - 1 << " and " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, SingularPath, ::testing::ValuesIn(SingularCases()),
                         [](const auto& info) {
                           // The suffix keeps the two cases of one path apart, since test names in
                           // a suite must be unique.
                           std::string name = info.param.path.name +
                                              (info.param.offset == 0 ? " sampled" : " passed");
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// Seeded sequences whose scales stay apart and away from zero, each with one handedness (half
// of them mirrored throughout), turning, shearing and some under a half turn.
std::vector<std::vector<Affine>> RegularSequences() {
  // The fixed seed repeats the same draws on each run with a given standard library. The draws are
  // taken in sequence, and shear draws a number for every third n alone, so adding or removing a
  // draw changes all later sequences.
  std::mt19937 random(28);
  std::uniform_real_distribution<double> between(-1, 1);
  auto axis = [&] {
    const Vec3 a{between(random), between(random), between(random)};
    return Scaled(a, 1 / Norm(a));
  };
  std::vector<std::vector<Affine>> sequences;
  for (int n = 0; n < 24; ++n) {
    const Vec3 a = axis(), b = axis();
    const double turnA = 300 * between(random), turnB = 200 * between(random);
    const double shear = n % 3 == 0 ? 0.3 * between(random) : 0, mirror = n % 2 ? -1 : 1;
    std::vector<Affine> maps;
    for (int i = 0; i <= 40; ++i) {
      const double u = i / 40.0;
      // Before any shear, the first two scales cross near u = 0.4545, between samples 18 and 19.
      // At sample 18 they are 1.005 and 1.01, a gap of 0.005 against the required 1e-3 of the
      // largest, about 0.002. Changing the coefficients or the 40 steps can put a tie on a sample.
      Mat3 m = Product(Rotation(a, turnA * u),
                       Diagonal(mirror * (0.6 + 0.9 * u), 1.1 - 0.2 * u, 1.8 + 0.3 * u));
      m = Product(Product(m, Rotation(b, turnB * u)),
                  Rows({1, shear * u, 0}, {0, 1, 0}, {0, 0, 1}));
      if (n % 4 == 1) m = Product(Rotation(b, 180), m);
      maps.push_back({m, {u, -u, 2 * u}});
    }
    sequences.push_back(maps);
  }
  return sequences;
}

// Comparing bits is stricter than comparing doubles: 0 and -0 count as different. The 14 values
// are translation 3, outer 4, scale 3 and inner 4.
std::array<uint64_t, 14> Bits(const ExactSample& s) {
  const double values[14] = {s.translation[0], s.translation[1], s.translation[2], s.outer.x,
                             s.outer.y,        s.outer.z,        s.outer.w,        s.scale[0],
                             s.scale[1],       s.scale[2],       s.inner.x,        s.inner.y,
                             s.inner.z,        s.inner.w};
  std::array<uint64_t, 14> bits;
  std::memcpy(bits.data(), values, sizeof values);
  return bits;
}

// Looking ahead only ever chooses at a singular sample or for a mirror's first sample, where it
// finds no end here: so these split bit for bit as a splitter fed one sample at a time, which
// is how every sample was split before the split looked ahead.
TEST(ExactSplit, LookingAheadLeavesRegularSequencesAlone) {
  for (const std::vector<Affine>& maps : RegularSequences()) {
    // A new splitter for each sequence, so that no choice carries over from the one before.
    ExactSplitter oneByOne;
    const std::vector<ExactSample> samples = SplitSequence(maps);
    for (size_t i = 0; i < maps.size(); ++i) {
      // These assertions check the premise on each sample, distinct singular values well away from
      // zero, before the bits are compared.
      const Vec3 sigma = SingularValueDecomposition(maps[i].linear).sigma;
      ASSERT_GT(std::min(sigma[0] - sigma[1], sigma[1] - sigma[2]), 1e-3 * sigma[0]);
      ASSERT_GT(sigma[2], 0.1);
      EXPECT_EQ(Bits(samples[i]), Bits(oneByOne.Next(maps[i]))) << "sample " << i;
    }
  }
}

// When the scale is uniform, any inner rotation could be cancelled by the outer one. The split
// must settle on exactly the identity, hence the equality without a tolerance. Paths are picked by
// exact name, so these strings must match the entries in SmoothPaths.
TEST(ExactSplit, ARigidOrUniformlyScaledMotionHasAConstantChild) {
  for (const char* name : {"two turns about z", "uniform growth while turning"}) {
    for (const PathCase& path : SmoothPaths()) {
      if (path.name != name) continue;
      for (const ExactSample& s : Split(path)) {
        EXPECT_EQ(s.inner.x, 0) << name;
        EXPECT_EQ(s.inner.y, 0) << name;
        EXPECT_EQ(s.inner.z, 0) << name;
        EXPECT_EQ(s.inner.w, 1) << name;
      }
    }
  }
}

TEST(ExactSplit, QuaternionSignsFollowThePreviousSample) {
  // Two full turns: the quaternion of the same rotation comes back negated after one turn.
  ExactSplitter splitter;
  // The first pass compares the unturned pose with this default value, so the check relies on a
  // default Quaternion being the identity.
  Quaternion previous;
  for (int degrees = 0; degrees <= 720; degrees += 15) {
    const ExactSample s = splitter.Next({Rotation(kZ, degrees), {}});
    // A 15 degree step gives a dot product of cos 7.5° = 0.9914, just above the bound; the
    // opposite sign would give -0.9914. A larger step would need a lower bound.
    EXPECT_GT(Dot(s.outer, previous), 0.99) << degrees << " degrees";
    previous = s.outer;
  }
  EXPECT_NEAR(previous.w, 1, 1e-12);  // after two turns, the start again
}

// Ties fall right on samples: the first two scales are both 1 at i = 10, and each meets 0.8, at i
// = 14 and i = 6. Sorting by size would exchange the axes there, which the scales and the inner
// rotation would show.
TEST(ExactSplit, CrossingScalesKeepTheirAxes) {
  ExactSplitter splitter;
  for (int i = 0; i <= 20; ++i) {
    const double u = i / 20.0;
    const ExactSample s = splitter.Next({Diagonal(1.5 - u, 0.5 + u, 0.8), {}});
    EXPECT_NEAR(s.scale[0], 1.5 - u, 1e-14) << u;
    EXPECT_NEAR(s.scale[1], 0.5 + u, 1e-14) << u;
    EXPECT_NEAR(s.inner.w, 1, 1e-14) << u;
  }
}

// The scale is zero at i = 10 and negative afterwards. Putting the sign on another axis would need
// a half turn, and outer.w would fall to 0. The size of the moving scale also passes 0.7 at i = 3
// and i = 17, so its place in the order of sizes changes on the way.
TEST(ExactSplit, AScaleThroughZeroBecomesAMirrorOnItsOwnAxis) {
  ExactSplitter splitter;
  for (int i = 0; i <= 20; ++i) {
    const double u = i / 20.0;
    const ExactSample s = splitter.Next({Diagonal(1 - 2 * u, 1.3, 0.7), {}});
    EXPECT_NEAR(s.scale[0], 1 - 2 * u, 1e-14) << u;
    EXPECT_NEAR(s.outer.w, 1, 1e-14) << u;
  }
}

}  // namespace
}  // namespace gltf_export
