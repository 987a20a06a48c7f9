// Writes the seed corpora of the fuzz targets into OUT/<target>/, made by the project's own
// code: controllers and scenes saved by their own save operations, scenes written as JSON by
// xfhost's writer, matrices the engine finds hard, seeded random edit sessions, and batches of
// hard and plain matrices.
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "fuzz/controller_state.h"
#include "fuzz/host_state.h"
#include "fuzz/matrix_batch.h"
#include "fuzz/module_under_test.h"
#include "fuzz/parameter_source.h"
#include "host/scene_file.h"
#include "scene/demo_scene.h"
#include "scene/live_scene.h"
#include "scene/scene_file_codec.h"
#include "scene/scene_json.h"
#include "schemes/linear_transform.h"
#include "schemes/smooth_transform.h"

namespace {

namespace fs = std::filesystem;

// As a float this rounds to slightly above pi, so the sine of the angle is about -8.7e-8 instead
// of zero, and a turn by kPi is a half turn only to within rounding.
constexpr float kPi = 3.14159265f;

// Replaces a file that already has this name, so the seeds of one folder need distinct names. The
// first failure ends the program with status 1, which keeps a partly written corpus from passing
// as complete.
void Write(const fs::path& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
  fs::create_directories(folder);
  std::ofstream out(folder / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // One test covers both steps: a failed open leaves the stream in a failed state, and the write
  // then does nothing.
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", (folder / name).c_str());
    std::exit(1);
  }
}

void Write(const fs::path& folder, const std::string& name, const std::string& text) {
  Write(folder, name, std::vector<uint8_t>(text.begin(), text.end()));
}

Matrix3 Keyed(const Matrix3& linear, Point3 translation) {
  Matrix3 m = linear;
  m.SetTrans(translation);
  return m;
}

struct SeedKey {
  TimeValue time;
  Matrix3 value;
};

// Evenly spaced keys. The evaluation at 1200 in SavedController falls halfway between the first
// two, so it has to interpolate.
std::vector<SeedKey> TurnKeys() {
  return {{0, Matrix3(1)},
          {2400, Keyed(RotAngleAxisMatrix({0, 0, 1}, 0.75f * kPi), {3, 0, 0})},
          {4800, Keyed(ScaleMatrix({1.5f, 0.6f, 1}), {3, 3, 0})},
          {7200, Keyed(RotAngleAxisMatrix({1, 0, 0}, kPi), {0, 3, 1})}};
}

// A mirror (negative determinant), a singular scale, and a pair of negatives that equals a half
// turn about z. The times start below zero and the gaps are uneven: 4800, 160 and 9440 ticks.
std::vector<SeedKey> MirrorAndSingularKeys() {
  return {{-4800, ScaleMatrix({-1, 1, 1})},
          {0, ScaleMatrix({1, 1, 0})},
          {160, ScaleMatrix({-1, -1, 1})},
          {9600, Keyed(RotAngleAxisMatrix({1, 1, 1}, 2.0f), {-2, 0, 5})}};
}

// The outer keys sit on the limits of the time range, so that arithmetic on key times and on the
// gaps between them meets its extremes.
std::vector<SeedKey> EndsOfTimeKeys() {
  return {{TIME_NegInfinity, Matrix3(1)},
          {0, RotAngleAxisMatrix({0, 1, 0}, kPi / 2)},
          {TIME_PosInfinity, ScaleMatrix({2, 2, 2})}};
}

// Saves one controller without a scene around it. The evaluate flag chooses whether the controller
// has been evaluated since its cache was invalidated, which gives seeds in both states.
template <class Controller>
std::vector<uint8_t> SavedController(const std::vector<SeedKey>& keys, bool evaluate) {
  Controller c(0);
  for (const SeedKey& key : keys) c.SetKeyValue(key.time, key.value);
  // Drops whatever the key calls left in the cache, so the evaluation below cannot be answered
  // from it, and a controller that is not evaluated is saved with an invalid cache.
  c.cacheValidity = NEVER;
  if (evaluate) {
    Matrix3 m(1);
    Interval valid = FOREVER;
    // The matrix and interval are thrown away; the call is made for what it does to the
    // controller's own state.
    c.EvaluateAt(1200, &m, valid, CTRL_ABSOLUTE);
  }
  // The guard matters for the "linear-empty" seed, which has no key to select.
  if (!keys.empty()) c.keys[0].selected = 1;
  return SavedBytes(c);
}

// A stream written chunk by chunk: what the controllers' own saves never write, but a
// damaged or foreign file may hold.
std::vector<uint8_t> HandWrittenStream() {
  LinearTransform c(0);
  c.SetKeyValue(0, Matrix3(1));
  c.SetKeyValue(4800, RotAngleAxisMatrix({0, 0, 1}, 1.0f));
  const std::vector<uint8_t> saved = SavedBytes(c);
  MemorySave save;
  MemoryLoad load(saved);
  uint32_t moved = 0;
  std::vector<uint8_t> buffer(128);
  std::vector<std::pair<uint16_t, std::vector<uint8_t>>> chunks;
  while (load.OpenChunk() == IO_OK) {
    const uint16_t id = load.CurChunkID();
    // The sizes are fixed here by chunk id, because the loop does not ask the stream for a length.
    // If the controllers' chunks change size, these numbers must follow, and the buffer of 128
    // bytes must still hold the largest.
    const uint32_t size = id == 0x0004 ? 80 : id == 0x0003 ? 8 : 52;
    load.Read(buffer.data(), size, &moved);
    chunks.push_back({id, std::vector<uint8_t>(buffer.begin(), buffer.begin() + size)});
    load.CloseChunk();
  }
  // Keys in reverse order, one of them twice, an unknown chunk between, a short key last.
  auto put = [&save, &moved](uint16_t id, const std::vector<uint8_t>& bytes) {
    save.BeginChunk(id);
    save.Write(bytes.data(), uint32_t(bytes.size()), &moved);
    save.EndChunk();
  };
  // The test comes before the decrement, so the unsigned index runs from size - 1 down to 0 and
  // stops without wrapping.
  for (size_t i = chunks.size(); i-- > 0;) put(chunks[i].first, chunks[i].second);
  put(0x0004, chunks.back().second);
  put(0x0777, {1, 2, 3});
  // Takes the first 40 bytes of the last saved chunk, so that chunk must hold at least 40; of an
  // 80-byte key chunk this is half.
  put(0x0004,
      std::vector<uint8_t>(chunks.back().second.begin(), chunks.back().second.begin() + 40));
  return save.Bytes();
}

// Selects the key at tick 0 and no other, so that selection is carried through the saved forms
// too. Each key list above has exactly one such key.
SceneNode Node(const std::string& name, const char* cls, int before, int after,
               const std::vector<SeedKey>& keys) {
  SceneNode node{name, cls, before, after, {}};
  for (const SeedKey& key : keys) node.keys.push_back({key.time, key.value, key.time == 0});
  return node;
}

// Both the scene file seeds and the JSON seeds come from this list, and a scene's position in it
// becomes its file name: scene-1 and scene-1.json describe the same scene. Between them, the mixed
// and ends scenes use each out-of-range type from 1 to 7.
std::vector<Scene> SeedScenes() {
  Scene mixed;
  mixed.ticksPerFrame = 100;
  mixed.nodes.push_back(Node("cycle", "Linear Transform", 2, 4, MirrorAndSingularKeys()));
  mixed.nodes.push_back(Node("extrapolate", "Smooth Transform", 5, 7, TurnKeys()));
  mixed.nodes.push_back(Node("identity", "Smooth Transform", 6, 3, MirrorAndSingularKeys()));
  Scene ends;
  ends.nodes.push_back(Node("ends", "Linear Transform", 7, 5, EndsOfTimeKeys()));
  ends.nodes.push_back(Node("empty", "Smooth Transform", 1, 1, {}));
  return {DemoScene(), mixed, ends};
}

// A seed scene that does not build ends the program, since skipping it would quietly leave the
// corpus short.
std::vector<uint8_t> SavedScene(const Scene& scene) {
  LiveScene live(ModuleUnderTest());
  std::string error;
  if (!live.Build(scene, error)) {
    std::fprintf(stderr, "cannot build a seed scene: %s\n", error.c_str());
    std::exit(1);
  }
  MemorySave save;
  live.Save(save);
  return save.Bytes();
}

// The keys are set through the concrete class first; ownership then passes to the returned
// OwnedControl.
OwnedControl KeyedLinear(const std::vector<SeedKey>& keys) {
  auto* c = new LinearTransform(0);
  for (const SeedKey& key : keys) c->SetKeyValue(key.time, key.value);
  return OwnedControl(c);
}

// Writes each word low byte first whatever the machine's byte order: 160 becomes a0 00 00 00.
void PutWords(ISave& save, uint16_t chunk, std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> bytes;
  for (uint32_t w : words)
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(w >> (8 * i)));
  uint32_t written = 0;
  save.BeginChunk(chunk);
  save.Write(bytes.data(), uint32_t(bytes.size()), &written);
  save.EndChunk();
}

// Scene files the loader must refuse whole, letting go of every controller it made: two nodes
// of one name, as the program's own save would write them.
std::vector<uint8_t> TwoNodesNamedLinear() {
  // The nodes go straight to WriteSceneFile instead of through LiveScene::Build. Their keys
  // differ, and only the name is repeated.
  std::vector<LiveScene::Node> nodes;
  nodes.push_back({"linear", KeyedLinear(TurnKeys())});
  nodes.push_back({"linear", KeyedLinear(EndsOfTimeKeys())});
  MemorySave save;
  WriteSceneFile(save, 160, nodes);
  return save.Bytes();
}

// A node whose controller is read, then a class chunk of no class and a second controller chunk.
std::vector<uint8_t> SecondControllerOfNoClass() {
  const OwnedControl linear = KeyedLinear(TurnKeys());
  const Class_ID id = linear->ClassID();
  MemorySave save;
  // Both calls save the same controller, so the second chunk is as well formed as the first and
  // only the class chunk before it differs.
  auto controller = [&] {
    save.BeginChunk(kControllerChunk);
    linear->Save(&save);
    save.EndChunk();
  };
  PutWords(save, kSceneInfoChunk, {160});
  // This chunk stays open while the name, class and controller chunks are written inside it; each
  // BeginChunk needs its EndChunk in nested order.
  save.BeginChunk(kNodeChunk);
  uint32_t written = 0;
  save.BeginChunk(kNodeNameChunk);
  save.Write("linear", 6, &written);
  save.EndChunk();
  PutWords(save, kNodeClassChunk, {id.PartA(), id.PartB(), CTRL_MATRIX3_CLASS_ID});
  controller();
  // The complement differs from the real PartA in every bit, so the id cannot match the linear
  // class, while PartB and the superclass stay right.
  PutWords(save, kNodeClassChunk, {~id.PartA(), id.PartB(), CTRL_MATRIX3_CLASS_ID});
  controller();
  save.EndChunk();
  save.BeginChunk(kSceneEndChunk);
  save.EndChunk();
  return save.Bytes();
}

// The first six files are bare controller chunks, meant for CheckControllerChunks. The others are
// whole scenes; the target runs CheckSceneFile as well on input that begins with XFSC.
void WriteSceneFileSeeds(const fs::path& folder) {
  Write(folder, "linear-empty", SavedController<LinearTransform>({}, false));
  Write(folder, "linear-turns", SavedController<LinearTransform>(TurnKeys(), true));
  Write(folder, "smooth-turns", SavedController<SmoothTransform>(TurnKeys(), true));
  Write(folder, "smooth-mirrors", SavedController<SmoothTransform>(MirrorAndSingularKeys(), false));
  Write(folder, "linear-ends-of-time", SavedController<LinearTransform>(EndsOfTimeKeys(), true));
  Write(folder, "hand-written", HandWrittenStream());
  const std::vector<Scene> scenes = SeedScenes();
  for (size_t i = 0; i < scenes.size(); ++i)
    Write(folder, "scene-" + std::to_string(i), SavedScene(scenes[i]));
  Write(folder, "two-nodes-named-linear", TwoNodesNamedLinear());
  Write(folder, "second-controller-of-no-class", SecondControllerOfNoClass());
}

void WriteSceneJsonSeeds(const fs::path& folder) {
  const std::vector<Scene> scenes = SeedScenes();
  for (size_t i = 0; i < scenes.size(); ++i)
    Write(folder, "scene-" + std::to_string(i) + ".json", SceneToJson(scenes[i]));
  // Written by hand to give one key by time and the other by frame: at 160 ticks per frame, frame
  // 30 is tick 4800.
  Write(folder, "frames.json",
        std::string(R"({"ticks_per_frame": 160, "nodes": [{"name": "box", )"
                    R"("controller": "Smooth Transform", )"
                    R"("out_of_range": {"before": "constant", "after": "cycle"}, "keys": [)"
                    R"({"time": 0, "matrix": [[1, 0, 0], [0, 1, 0], [0, 0, 1], [0, 0, 0]]}, )"
                    R"({"frame": 30, "matrix": [[0, 1, 0], [-1, 0, 0], [0, 0, 1], [2, 0, 0]], )"
                    R"("selected": true}]}]})"));
  Write(folder, "bad-syntax.json", std::string(R"({"nodes": [{"name": "a",)"));
  Write(folder, "bad-field.json", std::string(R"({"nodes": [], "ticks": 3})"));
  // Well-formed JSON whose class is neither of the two that NamesAClass accepts. The JSON target
  // tolerates a failed build only for a scene with such a node.
  Write(folder, "bad-class.json",
        std::string(R"({"nodes": [{"name": "a", "controller": "Bezier", "keys": []}]})"));
}

// Copies an object's bytes in the machine's own order, unlike PutWords. The source must not lie
// inside the output vector, because the insertion may move its storage.
void Put(std::vector<uint8_t>& out, const void* bytes, size_t size) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  out.insert(out.end(), p, p + size);
}

// The fields are appended one at a time, so no padding gets between them: 48 bytes of matrix, then
// 8 of exponent, then the flags from offset 56. The order is part of the input format and cannot
// change on its own.
std::vector<uint8_t> PowerInput(const Matrix3& m, double u) {
  std::vector<uint8_t> out;
  Put(out, m.m, sizeof m.m);
  Put(out, &u, sizeof u);
  Put(out, &m.flags, sizeof m.flags);
  return out;
}

void WriteEngineSeeds(const fs::path& folder) {
  Matrix3 shear(1);
  shear.m[1][0] = 1;  // a defective linear part: one Jordan block of size 2
  Matrix3 poisoned = RotAngleAxisMatrix({0, 0, 1}, 1.0f);
  poisoned.m[2][1] = std::numeric_limits<float>::quiet_NaN();
  // The determinant is about 1e-90, which underflows to zero in float but not in double.
  Matrix3 tiny = ScaleMatrix({1e-30f, 1e-30f, 1e-30f});
  tiny.m[0][1] = std::numeric_limits<float>::denorm_min();
  // The determinant is about -1e60, beyond the largest float (about 3.4e38) but within double. The
  // translation is close enough to that limit that doubling it overflows.
  Matrix3 huge = Keyed(ScaleMatrix({1e30f, -1e30f, 1}), {3e38f, 0, -3e38f});
  Matrix3 infinite = Matrix3(1);
  infinite.m[3][0] = std::numeric_limits<float>::infinity();
  // Each matrix is paired with an exponent that strains it. Two equal negatives can be taken as a
  // half turn, whose 0.25 power is a turn of 45 degrees; a single negative has no partner for
  // that.
  const std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds = {
      {"identity-half", PowerInput(Matrix3(1), 0.5)},
      {"half-turn-third", PowerInput(RotAngleAxisMatrix({0, 0, 1}, kPi), 1.0 / 3)},
      {"negative-pair", PowerInput(ScaleMatrix({-1, -1, 1}), 0.25)},
      {"negative-single", PowerInput(ScaleMatrix({-1, 2, 3}), 0.5)},
      {"shear-minus-one", PowerInput(Keyed(shear, {1, 2, 3}), -1.0)},
      {"singular", PowerInput(ScaleMatrix({1, 1, 0}), 0.7)},
      {"nan-element", PowerInput(poisoned, 2.0)},
      {"tiny", PowerInput(tiny, 0.5)},
      {"huge", PowerInput(huge, 1.5)},
      {"infinite-translation", PowerInput(infinite, 0.5)},
      {"huge-exponent", PowerInput(RotAngleAxisMatrix({1, 1, 1}, 0.3f), 1e300)},
      {"nan-exponent", PowerInput(ScaleMatrix({2, 2, 2}), std::nan(""))},
  };
  for (const auto& [name, bytes] : seeds) Write(folder, name, bytes);
}

// The bytes of a batch_engine input, in the layout of fuzz/matrix_batch.h.
class BatchBytes {
 public:
  // Writes the three header bytes: doubles in plain mode give 3, and width -1 is stored as 0xff.
  // The count starts at 0 and Kind raises it as matrices are added.
  BatchBytes(bool doubles, PowerMode mode, int width) {
    bytes_.push_back(uint8_t((doubles ? 1 : 0) | (mode == PowerMode::kPlain ? 2 : 0)));
    bytes_.push_back(uint8_t(int8_t(width)));
    bytes_.push_back(0);
  }

  // For float batches only. The reader sizes raw entries by the header, so 48 bytes in a batch of
  // doubles, where 96 are expected, would shift everything after them; nothing here checks this.
  BatchBytes& Raw(const Matrix3& m) {
    Kind(MatrixKind::kRaw, m.flags);
    Put(bytes_, m.m, sizeof m.m);
    return *this;
  }
  BatchBytes& Raw(const Affine64& a) {
    Kind(MatrixKind::kRaw, 0);
    Put(bytes_, a.m, sizeof a.m);
    return *this;
  }
  // Entry k is edge value indices[k].
  BatchBytes& Edge(const std::vector<uint8_t>& indices) {
    Kind(MatrixKind::kEdge, 0);
    for (int k = 0; k < 12; ++k) bytes_.push_back(indices[k % indices.size()]);
    return *this;
  }
  BatchBytes& Plain(uint32_t seed) {
    Kind(MatrixKind::kPlain, 0);
    Put(bytes_, &seed, sizeof seed);
    return *this;
  }
  // A plain matrix with the entries named replaced by edge values.
  BatchBytes& Mixed(uint32_t seed, const std::vector<std::pair<int, uint8_t>>& replaced) {
    Kind(MatrixKind::kMixed, 0);
    Put(bytes_, &seed, sizeof seed);
    // 0xff marks an entry that is kept. It is odd, so it cannot collide with an edge tag, which is
    // twice an index and therefore even.
    std::vector<uint8_t> tags(12, 0xff);
    uint16_t mask = 0;
    for (const auto& [entry, edge] : replaced) {
      mask |= uint16_t(1u << entry);
      tags[entry] = uint8_t(2 * edge);
    }
    Put(bytes_, &mask, sizeof mask);
    // Tags go out in rising entry order, however the list was ordered, to line up with the mask
    // bits. Replacing entry 9 by edge value 18 and entry 0 by 16 gives mask 0x0201 and tags 32,
    // 36.
    for (uint8_t tag : tags)
      if (tag != 0xff) bytes_.push_back(tag);
    return *this;
  }

  std::vector<uint8_t> Bytes() const { return bytes_; }

 private:
  // Must run before a matrix's operands are added, since it writes the kind byte they follow. The
  // count is read modulo kMaxBatch + 1, so a twentieth matrix would make the batch read as empty.
  void Kind(MatrixKind kind, uint32_t flags) {
    ++bytes_[2];
    // A flags word exists only in float batches, and zero flags are left out. A raw matrix with
    // flags gets kind byte 0x80, then the word, then its entries.
    const bool flagged = flags != 0 && (bytes_[0] & 1) == 0;
    bytes_.push_back(uint8_t(uint8_t(kind) | (flagged ? kFlagsFollow : 0)));
    if (flagged) Put(bytes_, &flags, sizeof flags);
  }

  std::vector<uint8_t> bytes_;
};

// Fills row by row, three to a row, so the tenth value lands in m[3][0], the first of the
// translation. More than 12 values would run past the array.
Affine64 Elements(std::initializer_list<double> e) {
  Affine64 a;
  int k = 0;
  for (double x : e) {
    a.m[k / 3][k % 3] = x;
    ++k;
  }
  return a;
}

// Floats the engine treats apart: flags, NaN payloads, signed zeros, infinities, subnormals,
// exact turns, singular and defective linear parts, between plain matrices.
BatchBytes HardFloats(PowerMode mode, int width) {
  // Built from bits so that sign and payload are exactly these.
  const float nanA = std::bit_cast<float>(0x7fc00001u);
  const float nanB = std::bit_cast<float>(0xffc12345u);
  const float inf = std::numeric_limits<float>::infinity();
  Matrix3 flagged(1);
  flagged.flags = Matrix3::IDENT_BITS | 0x100;
  Matrix3 poisoned = RotAngleAxisMatrix({0, 0, 1}, 1.0f);
  poisoned.m[0][1] = nanA;
  poisoned.m[3][2] = nanB;
  Matrix3 negativeZeros = ScaleMatrix({-0.0f, -0.0f, -0.0f});
  negativeZeros.m[3][0] = -0.0f;
  Matrix3 infinite(1);
  infinite.m[1][1] = inf;
  infinite.m[3][0] = -inf;
  Matrix3 subnormal = ScaleMatrix({std::numeric_limits<float>::denorm_min(), 1e-40f, 1});
  // Ones above a diagonal of equal values make a single Jordan block of size 3, which cannot be
  // diagonalized.
  Matrix3 jordan(1);
  jordan.m[0][1] = 1;
  jordan.m[1][2] = 1;
  // The entry beside the repeated -1 couples the pair, so unlike a plain pair of negatives it is
  // not a half turn.
  Matrix3 negativeJordan = ScaleMatrix({-1, -1, 1});
  negativeJordan.m[0][1] = 1;
  BatchBytes b(false, mode, width);
  // The order mixes hard and plain matrices so that they can fall into the same group of lanes.
  // The 15 in all are no multiple of 4 or 8, so both widths leave a remainder.
  b.Raw(flagged).Plain(1).Raw(RotAngleAxisMatrix({0, 0, 1}, kPi)).Raw(poisoned);
  b.Raw(Keyed(ScaleMatrix({-1, -1, -1}), {1, 2, 3})).Plain(2).Raw(negativeZeros).Raw(infinite);
  b.Raw(subnormal).Raw(ScaleMatrix({1, 1, 0})).Plain(3).Raw(jordan).Raw(negativeJordan);
  b.Raw(Keyed(Matrix3(1), {0, 1, 0}) * RotAngleAxisMatrix({1, 0, 0}, kPi / 2)).Plain(4);
  return b;
}

// Doubles no float holds, between plain matrices built in double.
BatchBytes HardDoubles(PowerMode mode, int width) {
  const double nan = std::bit_cast<double>(0x7ff8000000000001ull);
  // The sign bit is set and the quiet bit is clear, which makes this a signaling NaN with a
  // payload.
  const double negativeNaN = std::bit_cast<double>(0xfff0000000000dadull);
  // In double the sine of this angle is about 1.2e-16, so the half turn built from it keeps tiny
  // off-diagonal entries.
  const double c = std::cos(3.141592653589793), s = std::sin(3.141592653589793);
  BatchBytes b(true, mode, width);
  // The determinant of this scale overflows even double, and that of the 1e-300 scale below
  // underflows to zero.
  b.Raw(Elements({1e300, 0, 0, 0, 1e300, 0, 0, 0, 1e300, 0, 0, 0})).Plain(5);
  b.Raw(Elements({1e-300, 0, 0, 0, 1e-300, 0, 0, 0, 1e-300, 1, 0, 0}));
  b.Raw(Elements({1, 1e-310, 0, -4.9e-324, 1, 0, 0, 0, 1, 1e-310, 0, 0})).Plain(6);
  b.Raw(Elements({1, 0, nan, 0, 1, 0, negativeNaN, 0, 1, 0, nan, 0}));
  b.Raw(Elements({c, s, 0, -s, c, 0, 0, 0, 1, 1, 2, 3})).Plain(7);
  b.Raw(Elements({-0.0, 0, 0, 0, -0.0, 0, 0, 0, -0.0, -0.0, -0.0, -0.0}));
  // The eigenvalues are -1 plus and minus 1e-13 i, a complex pair almost on the negative real
  // axis.
  b.Raw(Elements({-1, 1e-13, 0, -1e-13, -1, 0, 0, 0, 1, 0, 0, 0})).Plain(8).Plain(9);
  return b;
}

// The count must not exceed kMaxBatch. Consecutive seeds from 100 keep clear of those used by the
// other batches here.
BatchBytes PlainOnes(bool doubles, PowerMode mode, int width, int count) {
  BatchBytes b(doubles, mode, width);
  for (int i = 0; i < count; ++i) b.Plain(uint32_t(100 + i));
  return b;
}

void WriteBatchEngineSeeds(const fs::path& folder) {
  const PowerMode rotate = PowerMode::kRotateNegatives, plain = PowerMode::kPlain;
  BatchBytes edges(false, rotate, 8);
  edges.Edge({6, 7, 8, 9, 10, 0, 1, 11, 12}).Plain(10).Edge({2, 0, 0, 0, 2, 0, 0, 0, 2});
  edges.Edge({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}).Edge({13, 0, 0, 0, 14, 0, 0, 0, 2});
  edges.Edge({16, 15, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26}).Plain(11);
  BatchBytes mixed(false, plain, 4);
  // The two entries are five apart modulo 12, so they never coincide and each matrix has exactly
  // two replaced.
  for (int i = 0; i < 9; ++i)
    mixed.Mixed(uint32_t(20 + i), {{i % 12, uint8_t(6 + i)}, {(i + 5) % 12, uint8_t(i)}});
  BatchBytes mixedDoubles(true, rotate, 8);
  // Each matrix gets one edge value in the translation (entries 9 to 11) and one in the linear
  // part (entries 0 to 8).
  for (int i = 0; i < 11; ++i)
    mixedDoubles.Mixed(uint32_t(40 + i), {{9 + i % 3, uint8_t(18 + i % 2)}, {i % 9, 16}});
  // The counts leave partial groups on purpose of coverage: 19 at width 8 is two full groups and 3
  // over, and 13 at width 4 is three and 1 over. Widths 3 and -1 and a batch of no matrices are
  // the odd cases.
  const std::vector<std::pair<std::string, BatchBytes>> seeds = {
      {"floats-plain-full", PlainOnes(false, rotate, 8, kMaxBatch)},
      {"floats-hard-rotate", HardFloats(rotate, 4)},
      {"floats-hard-plain", HardFloats(plain, 8)},
      {"floats-edges", edges},
      {"floats-mixed", mixed},
      {"doubles-hard-rotate", HardDoubles(rotate, 8)},
      {"doubles-hard-plain", HardDoubles(plain, 4)},
      {"doubles-plain-tail", PlainOnes(true, plain, 4, 13)},
      {"doubles-mixed", mixedDoubles},
      {"width-three", PlainOnes(false, rotate, 3, 5)},
      {"width-minus-one", PlainOnes(true, plain, -1, 2)},
      {"empty", PlainOnes(false, rotate, 8, 0)},
  };
  for (const auto& [name, bytes] : seeds) Write(folder, name, bytes.Bytes());
}

// RandomSource gives the same stream on every machine, so these files come out identical on each
// run.
void WriteEditSequenceSeeds(const fs::path& folder) {
  for (uint64_t seed = 1; seed <= 8; ++seed) {
    RandomSource random(seed);
    std::vector<uint8_t> bytes(seed <= 4 ? 256 : 1024);
    for (uint8_t& b : bytes) b = random.Byte();
    // Set after the random fill, which would otherwise overwrite it. Odd seeds get 1 and even
    // seeds 0, so each of the two lengths covers both values.
    bytes[0] = uint8_t(seed & 1);  // both classes
    Write(folder, "session-" + std::to_string(seed), bytes);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT-FOLDER\n", argv[0]);
    return 2;
  }
  const fs::path out(argv[1]);
  // Puts the host state in its starting condition before any controller or scene is built, as the
  // fuzz targets do before each input.
  ResetHostState();
  WriteSceneFileSeeds(out / "scene_file");
  WriteSceneJsonSeeds(out / "scene_json");
  WriteEngineSeeds(out / "engine");
  WriteEditSequenceSeeds(out / "edit_sequence");
  WriteBatchEngineSeeds(out / "batch_engine");
  std::printf("seed corpora written to %s\n", out.c_str());
  return 0;
}
