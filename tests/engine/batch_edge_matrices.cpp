/*
 * Builds the matrices the batch decomposition tests feed in: two fixed tables of named edge cases,
 * in float and in double, and seeded streams of ordinary matrices to mix among them. Small helpers
 * each append one kind of case to a caller's vector, and the public functions run them in a fixed
 * order, so neighbours in a table are of one kind. The double table also takes in the whole float
 * table, widened. Twelve entries describe a matrix, three to a row: rows 0 to 2 are the linear
 * part and row 3 the translation.
 */
#include "batch_edge_matrices.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "corpus_inputs.h"
#include "hard_matrices.h"

namespace batch_cases {

namespace {

// Copies the bit pattern, which is how a NaN's sign and payload are chosen. A numeric conversion
// would turn 0x7fc00001 into a number near 2.1e9 instead.
float FloatBits(uint32_t bits) {
  return std::bit_cast<float>(bits);
}
double DoubleBits(uint64_t bits) {
  return std::bit_cast<double>(bits);
}

// The matrix is taken by value, so the caller's keeps its own flags and one identity can serve
// several cases. The word is stored as given, whether or not it suits the entries.
Matrix3 Flagged(Matrix3 m, uint32_t flags) {
  m.flags = flags;
  return m;
}

using hard::Doubles;

void AddNotFinite(std::vector<Named<Matrix3>>& t) {
  using hard::Make;
  const float inf = std::numeric_limits<float>::infinity();
  // With all exponent bits set, the top mantissa bit tells the two kinds apart: set in 0x7fc00001,
  // a quiet NaN, and clear in 0x7f800001, a signalling one. The leading bit of 0xff... is the
  // sign.
  const float quietOne = FloatBits(0x7fc00001u);
  const float negativeQuiet = FloatBits(0xffc12345u);
  const float signalling = FloatBits(0x7f800001u);
  const float negativeSignalling = FloatBits(0xff9abcdeu);
  t.push_back({"NaNs of three payloads and both signs in the linear part",
               Make({1, quietOne, 0, negativeQuiet, 1, 0, 0, 0, signalling, 0, 0, 0})});
  t.push_back({"NaNs of two payloads in the translation",
               Make({0, 1, 0, -1, 0, 0, 0, 0, 1, FloatBits(0x7fc0beefu), 1, negativeSignalling})});
  Matrix3 everyNaN;
  // The low bits hold k + 1 and odd k sets the sign, so no two entries share a pattern: k = 3 puts
  // 0xffc00004 in row 1, column 0. An entry taken from the wrong place therefore shows in the
  // bits.
  for (uint32_t k = 0; k < 12; ++k)
    everyNaN.m[k / 3][k % 3] = FloatBits((k % 2 ? 0xffc00000u : 0x7fc00000u) | (k + 1));
  t.push_back({"a NaN of its own payload in every entry", everyNaN});
  t.push_back({"+infinity on the diagonal", Make({inf, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0})});
  t.push_back({"-infinity in the translation", Make({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, -inf, 2})});
  t.push_back({"infinities of both signs off the diagonal",
               Make({0, inf, 0, -inf, 0, 0, 0, 0, 1, 1, 2, 3})});
  t.push_back({"infinity beside a NaN", Make({inf, 0, 0, 0, quietOne, 0, 0, 0, -inf, 0, 0, 0})});
}

void AddZerosAndExtremes(std::vector<Named<Matrix3>>& t) {
  using hard::Make;
  // Equal to +0 in a comparison but different in its sign bit, so only a check by bits can tell a
  // lost sign.
  const float z = -0.0f;
  // The square of this overflows a float but fits a double, at about 1.2e77.
  const float big = std::numeric_limits<float>::max();
  const float sub = std::numeric_limits<float>::denorm_min();
  t.push_back({"+0 everywhere", Make({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})});
  t.push_back({"-0 everywhere", Make({z, z, z, z, z, z, z, z, z, z, z, z})});
  t.push_back({"identity with -0 off the diagonal and in the translation",
               Make({1, z, z, z, 1, z, z, z, 1, z, z, z})});
  t.push_back({"quarter turn with -0 entries", Make({z, 1, z, -1, z, z, z, z, 1, z, 0, z})});
  t.push_back({"largest floats", Make({big, 0, 0, 0, -big, 0, 0, 0, 1, big, 0, -big})});
  t.push_back(
      {"1e30 times a quarter turn", Make({0, 1e30f, 0, -1e30f, 0, 0, 0, 0, 1e30f, 1, 1, 1})});
  t.push_back({"1e-30 scale with a unit translation",
               Make({1e-30f, 0, 0, 0, 1e-30f, 0, 0, 0, 1e-30f, 1, 0, 0})});
  // 1e-40 is subnormal too, since normal floats end near 1.2e-38. Arithmetic that flushes
  // subnormals to zero would lose these entries.
  t.push_back({"subnormal entries", Make({sub, sub, 0, 0, 1e-40f, 0, 0, -sub, 1, 0, 0, 0})});
  t.push_back({"subnormal translation", Make({1, 0, 0, 0, 1, 0, 0, 0, 1, sub, -1e-39f, 0})});
  t.push_back({"huge translation of a tiny map",
               Make({1e-30f, 0, 0, 0, 1e-30f, 0, 0, 0, 1e-30f, 3e38f, 0, 0})});
}

// Entries are exactly 0, 1 or -1, times 2 in the last case, so no rounded sine or cosine blurs the
// equal or opposite eigenvalues. Row r is the image of axis r: a quarter turn about z has rows (0,
// 1, 0) and (-1, 0, 0), taking x to y.
void AddTurns(std::vector<Named<Matrix3>>& t) {
  using hard::Make;
  t.push_back({"quarter turn about x", Make({1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0})});
  t.push_back({"quarter turn about y", Make({0, 0, -1, 0, 1, 0, 1, 0, 0, 0, 0, 0})});
  t.push_back({"quarter turn about z, translated", Make({0, 1, 0, -1, 0, 0, 0, 0, 1, 3, -4, 5})});
  t.push_back({"three quarter turn about z", Make({0, -1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0})});
  t.push_back({"half turn about x", Make({1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0})});
  t.push_back({"half turn about y, translated", Make({-1, 0, 0, 0, 1, 0, 0, 0, -1, 1, 2, 3})});
  t.push_back({"half turn about z", Make({-1, 0, 0, 0, -1, 0, 0, 0, 1, 0, 0, 0})});
  // Swaps x and y and negates z, which gives eigenvalues 1, -1 and -1 with no -1 pair visible on
  // the diagonal.
  t.push_back({"half turn about the diagonal of xy", Make({0, 1, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0})});
  t.push_back({"point reflection", Make({-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0})});
  t.push_back({"half turn scaled by 2", Make({-2, 0, 0, 0, -2, 0, 0, 0, 2, 0, 0, 0})});
}

void AddSingularAndDefective(std::vector<Named<Matrix3>>& t) {
  using hard::Make;
  // The rows are 1, 2 and -1 times (1, 2, 3), so the eigenvalues are 0, 0 and the trace, 1 + 4 - 3
  // = 2.
  t.push_back({"rank 1", Make({1, 2, 3, 2, 4, 6, -1, -2, -3, 1, 0, 0})});
  t.push_back({"projection onto a plane", Make({1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 2, 3})});
  t.push_back({"zero linear part, translated", Make({0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3})});
  t.push_back({"nilpotent Jordan block", Make({0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0})});
  // Eigenvalue 1 three times with a single eigenvector, so the linear part cannot be diagonalised.
  t.push_back({"Jordan block of 1, size 3", Make({1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 1, 1})});
  t.push_back({"shear", Make({1, 0, 0, 0.5f, 1, 0, 0, 0, 1, 0, 0, 0})});
  t.push_back({"negative Jordan block of -1", Make({-1, 1, 0, 0, -1, 0, 0, 0, 1, 0, 0, 0})});
  // Three eigenvalues of -1 in two blocks, one of size 2 and one of size 1; the case before has +1
  // in the last place.
  t.push_back(
      {"negative Jordan block of -1 beside -1", Make({-1, 1, 0, 0, -1, 0, 0, 0, -1, 2, 0, 0})});
}

void AddIdentities(std::vector<Named<Matrix3>>& t) {
  using hard::Make;
  const Matrix3 identity = Make({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
  t.push_back({"identity", identity});
  t.push_back({"identity with its identity flags", Flagged(identity, Matrix3::IDENT_BITS)});
  t.push_back({"identity with every flag bit", Flagged(identity, 0xffffffffu)});
  t.push_back({"translation with flags above the identity bits",
               Flagged(Make({1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3}), 0x00010100u)});
}

void AddDoubleOnly(std::vector<Named<Affine64>>& t) {
  const double inf = std::numeric_limits<double>::infinity();
  const double sub = std::numeric_limits<double>::denorm_min();
  // The payload sits in the lowest mantissa bits. A float keeps 23 of a double's 52, so a path
  // that passed through float would drop it.
  const double quietLow = DoubleBits(0x7ff8000000000001ull);
  const double negativeSignalling = DoubleBits(0xfff0000000000dadull);
  const double c = std::cos(1.0), s = std::sin(1.0);
  t.push_back({"1e300 scale", Doubles({1e300, 0, 0, 0, 1e300, 0, 0, 0, 1e300, 0, 0, 0})});
  t.push_back({"1e300 translation", Doubles({1, 0, 0, 0, 1, 0, 0, 0, 1, 1e300, -1e300, 0})});
  t.push_back({"1e-300 scale, unit translation",
               Doubles({1e-300, 0, 0, 0, 1e-300, 0, 0, 0, 1e-300, 1, 0, 0})});
  t.push_back({"subnormal doubles", Doubles({1, sub, 0, -1e-310, 1, 0, 0, 0, 1e-310, sub, 0, 0})});
  // Doubling 1.7e308 already overflows to infinity.
  t.push_back(
      {"largest doubles", Doubles({1.7e308, 0, 0, 0, -1.7e308, 0, 0, 0, 1, 1.7e308, 0, 0})});
  t.push_back({"NaNs whose payloads a float would lose",
               Doubles({1, 0, quietLow, 0, 1, 0, negativeSignalling, 0, 1, 0, quietLow, 0})});
  t.push_back({"-0 and infinities", Doubles({-0.0, inf, 0, -inf, -0.0, 0, 0, 0, 1, -0.0, 0, 0})});
  t.push_back(
      {"turn by one radian in double", Doubles({c, s, 0, -s, c, 0, 0, 0, 1, 0.1, 0.2, 0.3})});
  // Floats just above 1 are 2^-23 apart, so as a float this scale would round to 1 and the matrix
  // would become the identity.
  t.push_back(
      {"scale 1 + 2^-40", Doubles({1 + std::ldexp(1.0, -40), 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0})});
  // The cosine of 1e-12 is 1 - 5e-25, which rounds to 1 in double, so a diagonal of exactly 1 is
  // right for this turn.
  t.push_back(
      {"turn by 1e-12 radians", Doubles({1, 1e-12, 0, -1e-12, 1, 0, 0, 0, 1, 0, 0, 1e-12})});
  t.push_back({"half turn off by 1e-13", Doubles({-1, 1e-13, 0, -1e-13, -1, 0, 0, 0, 1, 1, 2, 3})});
}

// A turn by `angle` about a unit axis in double, RotAngleAxisMatrix's rows.
Affine64 Turn(const double axis[3], double angle) {
  // The axis must have unit length, as nothing here divides by it. For axis (0, 0, 1) and a
  // quarter turn, c = 0, s = 1 and k = 1 give the rows (0, 1, 0), (-1, 0, 0), (0, 0, 1), up to the
  // rounding of c.
  const double c = std::cos(angle), s = std::sin(angle), k = 1.0 - c;
  const double x = axis[0], y = axis[1], z = axis[2];
  return Doubles({c + k * x * x, k * x * y + s * z, k * x * z - s * y,  //
                  k * x * y - s * z, c + k * y * y, k * y * z + s * x,  //
                  k * x * z + s * y, k * y * z - s * x, c + k * z * z,  //
                  0, 0, 0});
}

}  // namespace

std::vector<Named<Matrix3>> EdgeFloats() {
  std::vector<Named<Matrix3>> t;
  AddNotFinite(t);
  AddZerosAndExtremes(t);
  AddTurns(t);
  AddSingularAndDefective(t);
  AddIdentities(t);
  return t;
}

std::vector<Named<Affine64>> EdgeDoubles() {
  std::vector<Named<Affine64>> t;
  AddDoubleOnly(t);
  // The suffix keeps a failure here distinct from one of the same case in float.
  for (const Named<Matrix3>& f : EdgeFloats()) t.push_back({f.name + ", widened", Widen(f.m)});
  return t;
}

// One generator runs through the whole list, so with the same seed a shorter list is the start of
// a longer one.
std::vector<Matrix3> OrdinaryFloats(std::size_t count, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::vector<Matrix3> out;
  for (std::size_t i = 0; i < count; ++i) out.push_back(corpus::BenchmarkLike(rng));
  return out;
}

std::vector<Affine64> OrdinaryDoubles(std::size_t count, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  std::vector<Affine64> out;
  for (std::size_t i = 0; i < count; ++i) {
    double axis[3];
    for (double& a : axis) a = uniform(rng);
    const double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    for (double& a : axis) a /= length;
    // Below 3 radians either way, so short of a half turn, which belongs to the edge cases.
    const double angle = 3.0 * uniform(rng);
    // Braces evaluate the draws from left to right, which keeps the sequence fixed for a seed.
    // Each scale lies between 0.5 and 2 (a draw of -1 gives 0.5), and the matrix is triangular, so
    // its determinant is positive: neither singular nor a mirror.
    Affine64 scale = Doubles({1.25 + 0.75 * uniform(rng), 0.1 * uniform(rng), 0,  //
                              0, 1.25 + 0.75 * uniform(rng), 0,                   //
                              0, 0, 1.25 + 0.75 * uniform(rng), 0, 0, 0});
    Affine64 m = scale * Turn(axis, angle);
    // Both factors have a zero translation, so overwriting row 3 loses nothing.
    for (double& t : m.m[3]) t = 10.0 * uniform(rng);
    out.push_back(m);
  }
  return out;
}

}  // namespace batch_cases
