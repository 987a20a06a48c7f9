/*
 * Turns fuzz input into a batch of affine matrices, all in float or all in double.
 * DecodeMatrixBatch reads the batch settings and a count, then a kind byte for each matrix, by
 * which DecodeEntries fills the twelve entries: raw values, rows of the edge table, a well-formed
 * matrix grown by PlainMatrix from one seed word, or such a matrix with some entries replaced.
 */
#include "fuzz/matrix_batch.h"

#include <bit>
#include <cmath>

namespace {

// Each row: a float's bits and a double's bits of the same kind of value.
struct EdgeBits {
  uint32_t f;
  uint64_t d;
};

// Kept as integer bits so that NaN signs and payloads are exact. Inputs select a row by index
// modulo the row count, so adding, removing or moving rows changes what existing inputs decode to:
// with these 29 rows, index 30 means row 1, which is -0.
constexpr EdgeBits kEdges[] = {
    {0x00000000u, 0x0000000000000000ull},  // +0
    {0x80000000u, 0x8000000000000000ull},  // -0
    {0x3f800000u, 0x3ff0000000000000ull},  // 1
    {0xbf800000u, 0xbff0000000000000ull},  // -1
    {0x3f000000u, 0x3fe0000000000000ull},  // 0.5
    {0x40000000u, 0x4000000000000000ull},  // 2
    {0x7fc00000u, 0x7ff8000000000000ull},  // quiet NaN
    {0xffc00000u, 0xfff8000000000000ull},  // negative quiet NaN
    {0x7fc00001u, 0x7ff8000000000001ull},  // quiet NaN, lowest payload bit
    {0x7f800001u, 0x7ff0000000000001ull},  // signalling NaN
    {0xff812345u, 0xfff0000000012345ull},  // negative signalling NaN with a payload
    {0x7f800000u, 0x7ff0000000000000ull},  // +infinity
    {0xff800000u, 0xfff0000000000000ull},  // -infinity
    {0x7f7fffffu, 0x7fefffffffffffffull},  // largest
    {0xff7fffffu, 0xffefffffffffffffull},  // most negative
    {0x00800000u, 0x0010000000000000ull},  // smallest normal
    {0x00000001u, 0x0000000000000001ull},  // smallest subnormal
    {0x807fffffu, 0x800fffffffffffffull},  // largest subnormal, negative
    {0x0da24260u, 0x01a56e1fc2f8f359ull},  // 1e-30, 1e-300
    {0x7149f2cau, 0x7e37e43c8800759cull},  // 1e30, 1e300
    {0x358637bdu, 0x3eb0c6f7a0b5ed8dull},  // 1e-6
    {0x38d1b717u, 0x3f1a36e2eb1c432dull},  // 1e-4
    {0x3c23d70au, 0x3f847ae147ae147bull},  // 1e-2
    {0x3089705fu, 0x3e112e0be826d695ull},  // 1e-9
    {0x2b8cbcccu, 0x3d719799812dea11ull},  // 1e-12
    {0x3f800001u, 0x3ff0000000000001ull},  // the next number above 1
    {0x3f7fffffu, 0x3fefffffffffffffull},  // the last number below 1
    {0x3f3504f3u, 0x3fe6a09e667f3bcdull},  // sqrt(0.5)
    {0x40490fdbu, 0x400921fb54442d18ull},  // pi
};

constexpr int kEdgeCount = sizeof kEdges / sizeof kEdges[0];

// Maps a 32-bit word onto -1 up to but not including 1: 0 gives -1 and 0x80000000 gives 0.
double Unit(RandomSource& r) {
  return static_cast<double>(r.Word()) / 4294967296.0 * 2.0 - 1.0;
}

// RotAngleAxisMatrix's rows for a unit axis, in double.
void Turn(const double axis[3], double angle, double out[3][3]) {
  // Each row is the image of one coordinate axis. A quarter turn about z has c near 0 and s = 1,
  // so the first row comes out as about (0, 1, 0) and the second as (-1, 0, 0).
  const double c = std::cos(angle), s = std::sin(angle), k = 1.0 - c;
  const double x = axis[0], y = axis[1], z = axis[2];
  const double rows[3][3] = {{c + k * x * x, k * x * y + s * z, k * x * z - s * y},
                             {k * x * y - s * z, c + k * y * y, k * y * z + s * x},
                             {k * x * z + s * y, k * y * z - s * x, c + k * z * z}};
  for (int r = 0; r < 3; ++r)
    for (int col = 0; col < 3; ++col) out[r][col] = rows[r][col];
}

template <class Entry>
Entry RawEntry(ParameterSource& in);
template <>
float RawEntry<float>(ParameterSource& in) {
  return in.RawFloat();
}
template <>
double RawEntry<double>(ParameterSource& in) {
  return in.RawDouble();
}

template <class Entry>
Entry Edge(int index) {
  if constexpr (sizeof(Entry) == 4)
    return EdgeFloat(index);
  else
    return EdgeDouble(index);
}

template <class Entry>
Entry PlainEntry(const Affine64& plain, int k) {
  // Entries are numbered row by row: k = 7 is row 2, column 1. For float the cast rounds.
  return static_cast<Entry>(plain.m[k / 3][k % 3]);
}

// The 12 entries of one matrix after its kind byte.
template <class Entry>
void DecodeEntries(ParameterSource& in, MatrixKind kind, Entry (&e)[12]) {
  switch (kind) {
    case MatrixKind::kRaw:
      for (Entry& x : e) x = RawEntry<Entry>(in);
      return;
    case MatrixKind::kEdge:
      for (Entry& x : e) x = Edge<Entry>(in.Byte());
      return;
    case MatrixKind::kPlain: {
      const Affine64 plain = PlainMatrix(in.Word());
      for (int k = 0; k < 12; ++k) e[k] = PlainEntry<Entry>(plain, k);
      return;
    }
    case MatrixKind::kMixed: {
      const Affine64 plain = PlainMatrix(in.Word());
      const uint32_t mask = in.Byte() | uint32_t(in.Byte()) << 8;
      for (int k = 0; k < 12; ++k) {
        e[k] = PlainEntry<Entry>(plain, k);
        // Bit k of the mask decides entry k; bits 12 to 15 have no entry and are ignored. An
        // unreplaced entry reads no tag.
        if (!(mask >> k & 1)) continue;
        const uint8_t tag = in.Byte();
        // The tag's lowest bit picks the source and the rest the row: tag 6 takes edge row 3,
        // which is -1, while tag 7 reads a raw value.
        e[k] = tag % 2 == 0 ? Edge<Entry>(tag / 2) : RawEntry<Entry>(in);
      }
      return;
    }
  }
}

}  // namespace

int EdgeValueCount() {
  return kEdgeCount;
}

float EdgeFloat(int index) {
  return std::bit_cast<float>(kEdges[index % kEdgeCount].f);
}

double EdgeDouble(int index) {
  return std::bit_cast<double>(kEdges[index % kEdgeCount].d);
}

Affine64 PlainMatrix(uint32_t seed) {
  RandomSource r(seed);
  double axis[3] = {Unit(r), Unit(r), Unit(r)};
  const double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  for (double& a : axis) a = length > 0.0 ? a / length : 1.0;
  // One in four turns by a whole number of quarter turns, whose negative eigenvalues the
  // engine treats apart.
  const uint8_t choice = r.Byte();
  // Byte 8 gives 8 / 4 % 4 = 2 quarter turns, and byte 0 gives none. Other angles run from -3.2 to
  // 3.2, slightly past a half turn each way.
  const double angle = choice % 4 == 0 ? (choice / 4 % 4) * 1.5707963267948966 : 3.2 * Unit(r);
  double turn[3][3];
  Turn(axis, angle, turn);
  double scale[3];
  // The size lies between 0.5 and 2 with either sign, so no scale is zero and the matrix does not
  // collapse; a negative one mirrors.
  for (double& s : scale) s = (r.Chance(1) ? -1.0 : 1.0) * (1.25 + 0.75 * Unit(r));
  const double shear = r.Chance(2) ? 0.3 * Unit(r) : 0.0;
  Affine64 m;
  for (int c = 0; c < 3; ++c) {
    // Adding a multiple of the second direction to the first row tilts it, yet leaves the
    // determinant at the product of the three scales.
    m.m[0][c] = scale[0] * turn[0][c] + shear * scale[0] * turn[1][c];
    m.m[1][c] = scale[1] * turn[1][c];
    m.m[2][c] = scale[2] * turn[2][c];
  }
  for (double& t : m.m[3]) t = 10.0 * Unit(r);
  return m;
}

MatrixBatch DecodeMatrixBatch(ParameterSource& in) {
  MatrixBatch batch;
  const uint8_t header = in.Byte();
  batch.doubles = header & 1;
  batch.mode = header & 2 ? PowerMode::kPlain : PowerMode::kRotateNegatives;
  // Read as a signed byte, so 0xff becomes a width of -1.
  batch.width = static_cast<int8_t>(in.Byte());
  const int count = in.Byte() % (kMaxBatch + 1);
  for (int i = 0; i < count; ++i) {
    const uint8_t kindByte = in.Byte();
    const auto kind = static_cast<MatrixKind>(kindByte & 3);
    if (batch.doubles) {
      double e[12];
      DecodeEntries(in, kind, e);
      Affine64 m;
      for (int k = 0; k < 12; ++k) m.m[k / 3][k % 3] = e[k];
      batch.elements.push_back(m);
      continue;
    }
    Matrix3 m;
    // The flags word comes before the entries in the input, and only for float matrices whose kind
    // byte asks for it; otherwise the flags are 0.
    m.flags = kindByte & kFlagsFollow ? in.Word() : 0;
    float e[12];
    DecodeEntries(in, kind, e);
    for (int k = 0; k < 12; ++k) m.m[k / 3][k % 3] = e[k];
    batch.floats.push_back(m);
  }
  return batch;
}
