// Runs the built `xfhost export` and reads the files back with the glTF library's loader:
// the samples it chose, the nodes it wrote, and the matrices they make, against `xfhost eval`.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <tiny_gltf.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Status stays -1 when the program could not be started or did not exit normally, so a test that
// expects 0 or 2 fails on it.
struct XfhostRun {
  int status = -1;
  std::string out, err;
};

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string, so a comparison with known contents fails without a separate existence check.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The path depends on the running test, the process and `name`, so asking twice for one name
// within a test gives the same file, and the second write replaces the first. It needs a test to
// be running, since the name comes from the current test's info.
std::string TempPath(const std::string& name) {
  std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  // Parameterized tests have a slash in their names, which the path would take for a folder that
  // does not exist.
  std::replace(test.begin(), test.end(), '/', '_');
  // The process id too: other build folders may run the same test in the same folder.
  return ::testing::TempDir() + "xfhost_export_" + test + "_" + std::to_string(::getpid()) + "_" +
         name;
}

// Runs the program through the shell and gathers its exit code and both streams. `arguments` goes
// into the command line as it stands, so callers put their own quotes around paths. Each run in a
// test reuses the same two capture files, which is why they are read back before returning.
XfhostRun RunXfhost(const std::string& arguments) {
  const char* buildDir = std::getenv("XF_BUILD_DIR");
  if (buildDir == nullptr) {
    ADD_FAILURE() << "XF_BUILD_DIR is not set";
    return {};
  }
  const std::string out = TempPath("stdout"), err = TempPath("stderr");
  // Empty standard input keeps the program from waiting on a terminal.
  const std::string command = "'" + std::string(buildDir) + "/bin/xfhost' " + arguments + " > '" +
                              out + "' 2> '" + err + "' < /dev/null";
  const int raw = std::system(command.c_str());
  // std::system returns a wait status and not the exit code, so the code has to be unpacked before
  // a test can compare it with 0 or 2.
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out), ReadFile(err)};
}

// A test has one scene path, so a second call overwrites the first scene. Run the program on one
// scene before writing the next. The temporary stream closes at the end of its statement, so the
// text is on disk when the path is returned.
std::string WriteScene(const std::string& json) {
  const std::string path = TempPath("scene.json");
  std::ofstream(path) << json;
  return path;
}

// The extension chooses the binary or the text loader. A failed load is recorded with EXPECT
// because ASSERT needs a function that returns void, so the caller still gets a model, possibly an
// empty one.
tinygltf::Model LoadGltf(const std::string& path) {
  tinygltf::TinyGLTF loader;
  tinygltf::Model model;
  std::string error, warning;
  const bool ok = path.ends_with(".glb") ? loader.LoadBinaryFromFile(&model, &error, &warning, path)
                                         : loader.LoadASCIIFromFile(&model, &error, &warning, path);
  EXPECT_TRUE(ok) << path << ": " << error;
  return model;
}

// Copies out an accessor's numbers, taking them to be 32-bit floats packed without gaps. Scalars
// give one float per element, VEC3 three and all other types four, so 19 rotations come back as 76
// floats.
std::vector<float> Floats(const tinygltf::Model& model, int index) {
  const tinygltf::Accessor& a = model.accessors[size_t(index)];
  const tinygltf::BufferView& view = model.bufferViews[size_t(a.bufferView)];
  const int components = a.type == TINYGLTF_TYPE_SCALAR ? 1 : a.type == TINYGLTF_TYPE_VEC3 ? 3 : 4;
  std::vector<float> values(a.count * size_t(components));
  // The two offsets add up: the view starts somewhere in the buffer, and the accessor somewhere in
  // the view.
  std::memcpy(values.data(),
              model.buffers[size_t(view.buffer)].data.data() + view.byteOffset + a.byteOffset,
              values.size() * sizeof(float));
  return values;
}

// Returns the first match. With no match the test is marked as failed and index 0 is returned,
// since a function with a result cannot end the test through ASSERT.
int NodeNamed(const tinygltf::Model& model, const std::string& name) {
  for (size_t i = 0; i < model.nodes.size(); ++i)
    if (model.nodes[i].name == name) return int(i);
  ADD_FAILURE() << "no node named " << name;
  return 0;
}

// The sampled values of one node's channel (3 or 4 floats per sample).
std::vector<float> Channel(const tinygltf::Model& model, int node, const std::string& path) {
  // A channel names its node and property and points to a sampler, whose output accessor holds the
  // values. A node without such a channel gives an empty vector.
  const tinygltf::Animation& animation = model.animations.at(0);
  for (const tinygltf::AnimationChannel& c : animation.channels)
    if (c.target_node == node && c.target_path == path)
      return Floats(model, animation.samplers[size_t(c.sampler)].output);
  return {};
}

// Turns the file's float seconds back into whole ticks at 4800 per second. Rounding is needed
// because most ticks have no exact float: tick 1000 is stored as about 0.208333 s, and the product
// lands only near 1000. The first sampler's times stand for the whole animation.
std::vector<int64_t> SampleTicks(const tinygltf::Model& model) {
  std::vector<int64_t> ticks;
  const tinygltf::Animation& animation = model.animations.at(0);
  for (float seconds : Floats(model, animation.samplers.at(0).input))
    ticks.push_back(std::llround(double(seconds) * 4800));
  return ticks;
}

using Matrix = std::array<std::array<double, 4>, 4>;  // column vectors, row-major storage

// Builds T·R·S for column vectors from glTF's arrays, with the quaternion in x, y, z, w order. A
// null `t` means no translation and a null `s` means scale 1, which lets the shape node pass its
// rotation alone. The formula does not normalize, so the quaternion must have unit length.
Matrix Trs(const float* t, const float* q, const float* s) {
  const double x = q[0], y = q[1], z = q[2], w = q[3];
  const double r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                          {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                          {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
  Matrix m{};
  for (int i = 0; i < 3; ++i) {
    // Scaling column j by s[j] puts the scale to the right of the rotation, so it acts on a point
    // first.
    for (int j = 0; j < 3; ++j) m[i][j] = r[i][j] * (s ? s[j] : 1);
    m[i][3] = t ? t[i] : 0;
  }
  m[3][3] = 1;
  return m;
}

// With column vectors the right factor acts first, so a parent's matrix goes on the left and its
// child's on the right.
Matrix Product(const Matrix& a, const Matrix& b) {
  Matrix p{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) p[i][j] += a[i][k] * b[k][j];
  return p;
}

// The host's 4 rows of 3 from a column-form matrix in glTF's axes; with a Z-up scene, glTF's
// (x, y, z) is the scene's (x, -z, y).
std::array<double, 12> HostRows(const Matrix& g, bool zUp) {
  // Scene axis k is read from glTF axis axis[k] with the factor sign[k]. For Z-up, scene y is -z
  // of glTF and scene z is its y. For Y-up nothing moves and only the transpose remains.
  const int axis[3] = {0, zUp ? 2 : 1, zUp ? 1 : 2};
  const double sign[3] = {1, zUp ? -1.0 : 1.0, 1};
  std::array<double, 12> rows{};
  for (int r = 0; r < 3; ++r) {
    // The indices are swapped because the host multiplies row vectors. A linear entry takes one
    // sign for its input axis and one for its output axis: for Z-up, row 0, column 1 is -g[2][0].
    // The translation below is a plain vector and takes a single sign.
    for (int c = 0; c < 3; ++c) rows[size_t(3 * r + c)] = sign[r] * sign[c] * g[axis[c]][axis[r]];
    rows[size_t(9 + r)] = sign[r] * g[axis[r]][3];
  }
  return rows;
}

// At 160 ticks per frame the keys of "shear" fall on ticks 0, 1000, 1920 and 2880. Tick 1000 is
// frame 6.25, so it is off the frame grid and has to be sampled for its own sake. The last key is
// a mirror, with determinant -0.8. "turn" has only the two end keys and ends in a quarter turn
// with a uniform scale of 2.
const char* kShearScene = R"({"ticks_per_frame": 160, "nodes": [
  {"name": "shear", "controller": "Smooth Transform", "keys": [
    {"frame": 0, "matrix": [[1, 0, 0], [0, 1, 0], [0, 0, 1], [0, 0, 0]]},
    {"time": 1000, "matrix": [[0.8, 1.3856, 0], [-0.6062, 0.35, 0], [0, 0, 1], [2, 0, 0.5]]},
    {"frame": 12, "matrix": [[1, 0, 0], [0.6, 1, 0], [0.3, 0, 1.2], [2, 2, 0]]},
    {"frame": 18, "matrix": [[-1, 0, 0], [0, 0.8, 0.2], [0, 0, 1], [0, 2, 1]]}]},
  {"name": "turn", "controller": "Linear Transform", "keys": [
    {"frame": 0, "matrix": [[1, 0, 0], [0, 1, 0], [0, 0, 1], [0, 0, 0]]},
    {"frame": 18, "matrix": [[0, 2, 0], [-2, 0, 0], [0, 0, 2], [1, 1, 1]]}]}]})";

// A quarter turn with a uniform scale growing to 1.5 has no shear, so a single translation,
// rotation and scale can hold it. The strict flat export relies on that.
const char* kRigidScene = R"({"nodes": [
  {"name": "spin", "controller": "Linear Transform", "keys": [
    {"frame": 0, "matrix": [[1, 0, 0], [0, 1, 0], [0, 0, 1], [0, 0, 0]]},
    {"frame": 10, "matrix": [[0, 1.5, 0], [-1.5, 0, 0], [0, 0, 1.5], [2, 0, 0]]}]}]})";

// Exports `scene` to `file` and checks that every sample of every node makes the matrix that
// `xfhost eval` gives at its time.
void ExpectSamplesMakeEvalsMatrices(const std::string& scene, const std::string& file,
                                    const std::string& up, const std::vector<std::string>& nodes) {
  const XfhostRun run = RunXfhost("export '" + scene + "' -o '" + file + "' --up " + up);
  ASSERT_EQ(run.status, 0) << run.err;
  const tinygltf::Model model = LoadGltf(file);
  const std::vector<int64_t> ticks = SampleTicks(model);
  std::string at;
  // The program is asked for exactly the ticks found in the file, so this check compares matrices
  // and leaves the choice of times to other tests.
  for (int64_t t : ticks) at += " --at " + std::to_string(t);
  const XfhostRun eval = RunXfhost("eval '" + scene + "' --format json" + at);
  ASSERT_EQ(eval.status, 0) << eval.err;
  const nlohmann::json expected = nlohmann::json::parse(eval.out);
  // The evaluated entries run through all times of the first node, then all times of the next.
  // `row` counts on across nodes, so `nodes` must list every node of the scene in the scene's
  // order.
  ASSERT_EQ(expected.size(), nodes.size() * ticks.size());
  size_t row = 0;
  for (const std::string& name : nodes) {
    const int outer = NodeNamed(model, name), inner = NodeNamed(model, name + "_shape");
    EXPECT_EQ(model.nodes[size_t(outer)].children, std::vector<int>{inner});
    const std::vector<float> t = Channel(model, outer, "translation");
    const std::vector<float> r = Channel(model, outer, "rotation");
    const std::vector<float> s = Channel(model, outer, "scale");
    const std::vector<float> v = Channel(model, inner, "rotation");
    // A missing channel comes back empty, and the loop below takes addresses inside `v`.
    ASSERT_EQ(v.size(), 4 * ticks.size()) << name;
    for (size_t i = 0; i < ticks.size(); ++i, ++row) {
      // The shape's rotation acts first, then the outer node's scale, rotation and translation. An
      // uneven scale after a turn is what lets two nodes play a shear that one T·R·S cannot.
      const Matrix world =
          Product(Trs(&t[3 * i], &r[4 * i], &s[3 * i]), Trs(nullptr, &v[4 * i], nullptr));
      const std::array<double, 12> got = HostRows(world, up == "z");
      const nlohmann::json& m = expected[row]["matrix"];
      // The tolerance grows with the matrix, since the file's floats have a relative precision: a
      // largest entry of 2 allows an error of 3e-5, while a zero matrix still allows 1e-5.
      double largest = 0;
      for (int k = 0; k < 12; ++k) largest = std::fmax(largest, std::fabs(double(m[k / 3][k % 3])));
      for (int k = 0; k < 12; ++k)
        EXPECT_NEAR(got[size_t(k)], double(m[k / 3][k % 3]), 1e-5 * (1 + largest))
            << name << " at " << ticks[i] << " ticks, number " << k;
    }
  }
}

// The extension decides the file format, and `up` is passed to --up and also picks the axes for
// the comparison.
struct FileCase {
  const char* extension;
  const char* up;
};

class ExportedFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(ExportedFile, EverySampleMakesTheMatrixThatEvalGives) {
  ExpectSamplesMakeEvalsMatrices(WriteScene(kShearScene),
                                 TempPath(std::string("out.") + GetParam().extension),
                                 GetParam().up, {"shear", "turn"});
}

// gtest allows only letters, digits and underscores in these names, so the cases are called
// gltf_up_z, glb_up_y and so on.
INSTANTIATE_TEST_SUITE_P(Formats, ExportedFile,
                         ::testing::Values(FileCase{"gltf", "z"}, FileCase{"glb", "z"},
                                           FileCase{"gltf", "y"}, FileCase{"glb", "y"}),
                         [](const auto& info) {
                           return std::string(info.param.extension) + "_up_" + info.param.up;
                         });

// Keys that flatten the object (a zero scale on one axis, or on all three): the paths into and
// out of them blend entrywise, so every sample is finite and the scene exports.
TEST(ExportZeroScale, AFlattenedKeyExportsInBothClasses) {
  // "linear" starts flat on one axis and ends flat on all three, while "smooth" has its flat key
  // between two that are not, so paths are tried both into and out of such keys.
  const char* flattened = R"({"nodes": [
  {"name": "linear", "controller": "Linear Transform", "keys": [
    {"frame": 0, "matrix": [[1, 0, 0], [0, 1, 0], [0, 0, 0], [0, 0, 0]]},
    {"frame": 6, "matrix": [[0, 1.5, 0], [-1, 0, 0], [0, 0, 2], [1, 1, 0]]},
    {"frame": 12, "matrix": [[0, 0, 0], [0, 0, 0], [0, 0, 0], [2, 0, 1]]}]},
  {"name": "smooth", "controller": "Smooth Transform", "keys": [
    {"frame": 0, "matrix": [[1, 0, 0], [0.3, 1, 0], [0, 0, 1], [0, 0, 0]]},
    {"frame": 4, "matrix": [[0.8, 0.6, 0], [-0.6, 0.8, 0], [0, 0, 1.5], [1, 0, 0]]},
    {"frame": 8, "matrix": [[1, 0, 0], [0, 0, 0], [0, 0, 1], [1, 1, 0]]},
    {"frame": 12, "matrix": [[0, 1, 0], [-1, 0, 0], [0, 0, 1], [2, 1, 0]]}]}]})";
  ExpectSamplesMakeEvalsMatrices(WriteScene(flattened), TempPath("flattened.glb"), "z",
                                 {"linear", "smooth"});
}

struct TimesCase {
  const char* options;
  std::vector<int64_t> ticks;
};

// The grid starts at the range's start, not at tick 0: 100:2000 with step 700 gives 100, 800 and
// 1500, then the end 2000 and the keys 1000 and 1920 are merged in. With --node the range and the
// keys are that node's own, so "turn" has no sample at 1000. In frames, a step of
// 9000000000000000000 times 160 does not fit in 64 bits, yet the ends must still come out.
TEST(ExportSamples, EveryStepBothEndsAndEveryKeyBetween) {
  const std::string scene = WriteScene(kShearScene);  // keys at 0, 1000, 1920 and 2880
  const TimesCase cases[] = {
      {"--node turn",
       {0, 160, 320, 480, 640, 800, 960, 1120, 1280, 1440, 1600, 1760, 1920, 2080, 2240, 2400, 2560,
        2720, 2880}},
      {"--node shear --step 1000", {0, 1000, 1920, 2000, 2880}},
      {"--range 100:2000 --step 700", {100, 800, 1000, 1500, 1920, 2000}},
      {"--range 1000:1000", {1000}},
      // In frames: 160 ticks each.
      {"--frames --range 1:7 --step 2", {160, 480, 800, 1000, 1120}},
      {"--node turn --frames --step 9", {0, 1440, 2880}},
      // A step beyond every tick, in frames too, samples the ends and the keys.
      {"--node turn --frames --step 9000000000000000000", {0, 2880}},
      {"--step 9223372036854775807", {0, 1000, 1920, 2880}},
  };
  for (const TimesCase& c : cases) {
    const std::string file = TempPath("times.glb");
    const XfhostRun run = RunXfhost("export '" + scene + "' -o '" + file + "' " + c.options);
    // Every case writes the same file, so stopping here keeps a failed run from being judged by
    // the previous case's samples.
    ASSERT_EQ(run.status, 0) << c.options << ": " << run.err;
    EXPECT_EQ(SampleTicks(LoadGltf(file)), c.ticks) << c.options;
  }
}

TEST(ExportNodes, NamesTheAnimationAfterTheSceneFile) {
  const std::string scene = WriteScene(kRigidScene);
  const std::string file = TempPath("names.gltf");
  ASSERT_EQ(RunXfhost("export '" + scene + "' -o '" + file + "'").status, 0);
  const tinygltf::Model model = LoadGltf(file);
  EXPECT_EQ(model.animations.at(0).name, std::filesystem::path(scene).stem().string());
  // Each scene node becomes an outer node followed by its shape node. The mesh hangs on the shape,
  // so that its vertices go through the inner rotation first; -1 is the loader's value for no
  // mesh. Only the outer node is a root, as the shape is reached as its child.
  ASSERT_EQ(model.nodes.size(), 2u);
  EXPECT_EQ(model.nodes[0].name, "spin");
  EXPECT_EQ(model.nodes[1].name, "spin_shape");
  EXPECT_EQ(model.nodes[0].mesh, -1);
  EXPECT_EQ(model.nodes[1].mesh, 0);
  EXPECT_EQ(model.scenes.at(0).nodes, std::vector<int>{0});
}

// Scene nodes keep their names and the shape nodes give way. "box" would get "box_shape", which a
// scene node has, and "box_shape_2" is taken too, so it ends at "box_shape_3".
TEST(ExportNodes, NamesNeverClashAndTheRenameIsSaid) {
  const char* clash = R"({"nodes": [
    {"name": "box", "controller": "Linear Transform", "keys": [
      {"time": 0, "matrix": [[1, 0, 0], [0, 1, 0], [0, 0, 1], [0, 0, 0]]}]},
    {"name": "box_shape", "controller": "Linear Transform", "keys": [
      {"time": 0, "matrix": [[1, 0, 0], [0, 1, 0], [0, 0, 1], [0, 0, 0]]}]},
    {"name": "box_shape_2", "controller": "Smooth Transform", "keys": [
      {"time": 0, "matrix": [[1, 0, 0], [0, 1, 0], [0, 0, 1], [0, 0, 0]]}]}]})";
  const std::string file = TempPath("clash.glb");
  const XfhostRun run = RunXfhost("export '" + WriteScene(clash) + "' -o '" + file + "'");
  ASSERT_EQ(run.status, 0) << run.err;
  const tinygltf::Model model = LoadGltf(file);
  std::vector<std::string> names;
  for (const tinygltf::Node& node : model.nodes) names.push_back(node.name);
  EXPECT_EQ(names, (std::vector<std::string>{"box", "box_shape_3", "box_shape", "box_shape_shape",
                                             "box_shape_2", "box_shape_2_shape"}));
  // The whole error stream is compared, so the two shapes that got their usual names must not be
  // mentioned.
  EXPECT_EQ(run.err,
            "xfhost export: note: the shape of node \"box\" is named \"box_shape_3\", since "
            "\"box_shape\" names another glTF node\n");
}

TEST(ExportScene, TheFrameRateIsInTheScenesExtras) {
  // 160, 200 and 4800 give 30, 24 and 1 frames per second. 7 does not divide 4800, so its rate of
  // about 685.71 passes the exact comparison only if the file keeps enough digits to restore the
  // same double.
  for (const int tpf : {160, 200, 4800, 7}) {
    const std::string scene = std::string(R"({"ticks_per_frame": )") + std::to_string(tpf) +
                              R"(, "nodes": [{"name": "n", "controller": "Linear Transform",
      "keys": [{"time": 0, "matrix": [[1, 0, 0], [0, 1, 0], [0, 0, 1], [0, 0, 0]]}]}]})";
    const std::string file = TempPath("rate.gltf");
    ASSERT_EQ(RunXfhost("export '" + WriteScene(scene) + "' -o '" + file + "'").status, 0);
    const tinygltf::Model model = LoadGltf(file);
    const tinygltf::Value& extras = model.scenes.at(0).extras;
    ASSERT_TRUE(extras.IsObject()) << tpf;
    EXPECT_EQ(extras.Get("ticks_per_frame").GetNumberAsInt(), tpf);
    EXPECT_EQ(extras.Get("frames_per_second").GetNumberAsDouble(), 4800.0 / tpf);
  }
}

// The ticks of the keys in a node's extras, or {-1} when it has none.
std::vector<int64_t> KeyTicksOf(const tinygltf::Node& node) {
  // -1 marks a missing list, which differs from an empty one. It is also a possible tick, so the
  // scenes used here have no key at -1.
  if (!node.extras.IsObject() || !node.extras.Has("key_ticks")) return {-1};
  std::vector<int64_t> ticks;
  const tinygltf::Value& list = node.extras.Get("key_ticks");
  for (size_t i = 0; i < list.ArrayLen(); ++i) ticks.push_back(list.Get(int(i)).GetNumberAsInt());
  return ticks;
}

// `timeZeroTick` is the scene tick that plays at glTF time 0, which is 0 unless the export was
// shifted.
struct KeyTicksCase {
  const char* scene;
  const char* options;
  std::vector<std::vector<int64_t>> ticks;  // of every glTF node, in the file's order
  int timeZeroTick;
};

// The range 100:2000 leaves out the keys at 0 and 2880, so "shear" keeps two and "turn" has none.
// A shift leaves the listed ticks in scene time: key 640 stays 640, and subtracting the zero tick
// -480 gives its place in the file, 1120.
TEST(ExportScene, EachNodesKeysThatTheSamplesReachAreInItsExtras) {
  const char* early = R"({"nodes": [{"name": "early", "controller": "Smooth Transform",
    "keys": [{"time": -480, "matrix": [[1, 0, 0], [0, 1, 0], [0, 0, 1], [0, 0, 0]]},
             {"time": 640, "matrix": [[2, 0, 0], [0, 1, 0], [0, 0, 1], [0, 0, 3]]}]}]})";
  const std::vector<int64_t> none = {-1};  // shape nodes, and nodes with no key sampled
  const KeyTicksCase cases[] = {
      {kShearScene, "", {{0, 1000, 1920, 2880}, none, {0, 2880}, none}, 0},
      {kShearScene, "--flat", {{0, 1000, 1920, 2880}, {0, 2880}}, 0},
      {kShearScene, "--range 100:2000", {{1000, 1920}, none, none, none}, 0},
      {kShearScene, "--node turn", {{0, 2880}, none}, 0},
      {early, "--shift-to-zero", {{-480, 640}, none}, -480},
  };
  for (const KeyTicksCase& c : cases) {
    const std::string file = TempPath("keys.gltf");
    const XfhostRun run =
        RunXfhost("export '" + WriteScene(c.scene) + "' -o '" + file + "' " + c.options);
    ASSERT_EQ(run.status, 0) << c.options << ": " << run.err;
    const tinygltf::Model model = LoadGltf(file);
    std::vector<std::vector<int64_t>> ticks;
    for (const tinygltf::Node& node : model.nodes) ticks.push_back(KeyTicksOf(node));
    EXPECT_EQ(ticks, c.ticks) << c.options;
    EXPECT_EQ(model.scenes.at(0).extras.Get("time_zero_tick").GetNumberAsInt(), c.timeZeroTick)
        << c.options;
  }
}

TEST(ExportFlat, WarnsOnceNamingTheNodeThatStrays) {
  const std::string scene = WriteScene(kShearScene);
  const std::string file = TempPath("flat.glb");
  const XfhostRun run = RunXfhost("export '" + scene + "' -o '" + file + "' --flat");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("warning: node \"shear\""), std::string::npos) << run.err;
  // The flat form has no shape node to absorb a shear, so "shear" strays. It does so at many
  // samples, yet a single line must report it.
  EXPECT_EQ(run.err.find("\"turn\""), std::string::npos) << run.err;  // a rigid turn is exact
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  const tinygltf::Model model = LoadGltf(file);
  // One glTF node per scene node, which therefore carries the mesh itself.
  EXPECT_EQ(model.nodes.size(), 2u);
  EXPECT_EQ(model.nodes[0].mesh, 0);
}

TEST(ExportFlat, StrictPassesAnExactMotion) {
  const std::string scene = WriteScene(kRigidScene);
  const XfhostRun run =
      RunXfhost("export '" + scene + "' -o '" + TempPath("rigid.glb") + "' --flat --strict");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
}

// Pre-roll: a range before tick 0 moves to start at glTF time 0, the samples unchanged.
TEST(ExportShift, ARangeBeforeZeroStartsAtZeroWithTheSameSamples) {
  // `late` is `early` with 480 added to each key: -480, 0 and 640 become 0, 480 and 1120. Exported
  // without a shift, it shows what the shifted file must contain.
  const char* early = R"({"nodes": [{"name": "early", "controller": "Smooth Transform",
    "keys": [{"time": -480, "matrix": [[1, 0, 0], [0, 1, 0], [0, 0, 1], [0, 0, 0]]},
             {"time": 0, "matrix": [[0, 1, 0], [-1, 0, 0], [0, 0, 1], [1, 0, 0]]},
             {"time": 640, "matrix": [[2, 0, 0], [0, 1, 0], [0, 0, 1], [0, 0, 3]]}]}]})";
  const char* late = R"({"nodes": [{"name": "early", "controller": "Smooth Transform",
    "keys": [{"time": 0, "matrix": [[1, 0, 0], [0, 1, 0], [0, 0, 1], [0, 0, 0]]},
             {"time": 480, "matrix": [[0, 1, 0], [-1, 0, 0], [0, 0, 1], [1, 0, 0]]},
             {"time": 1120, "matrix": [[2, 0, 0], [0, 1, 0], [0, 0, 1], [0, 0, 3]]}]}]})";
  const std::string shiftedFile = TempPath("shifted.glb"), lateFile = TempPath("late.glb");
  // Both scenes are written to the same path, so this export has to finish before the late scene
  // replaces the early one.
  const XfhostRun shifted =
      RunXfhost("export '" + WriteScene(early) + "' -o '" + shiftedFile + "' --shift-to-zero");
  ASSERT_EQ(shifted.status, 0) << shifted.err;
  EXPECT_NE(shifted.out.find("shifted by 480 ticks"), std::string::npos) << shifted.out;
  ASSERT_EQ(RunXfhost("export '" + WriteScene(late) + "' -o '" + lateFile + "'").status, 0);
  const tinygltf::Model a = LoadGltf(shiftedFile), b = LoadGltf(lateFile);
  EXPECT_EQ(SampleTicks(a), SampleTicks(b));
  EXPECT_EQ(SampleTicks(a).front(), 0);
  for (const char* path : {"translation", "rotation", "scale"})
    EXPECT_EQ(Channel(a, 0, path), Channel(b, 0, path)) << path;
}

// `message` needs to be only a part of the error text, enough to show that the refusal came for
// the expected reason.
struct RefusalCase {
  const char* name;
  const char* scene;
  const char* options;
  const char* message;
};

TEST(ExportRefuses, BadInputWithStatus2AndLeavesTheFileAlone) {
  const char* negative = R"({"nodes": [{"name": "early", "controller": "Linear Transform",
    "keys": [{"time": -160, "matrix": [[1, 0, 0], [0, 1, 0], [0, 0, 1], [0, 0, 0]]},
             {"time": 160, "matrix": [[2, 0, 0], [0, 1, 0], [0, 0, 1], [0, 0, 0]]}]}]})";
  // At 160 ticks a frame, frame 13421773 is tick 2147483680, just over the 32-bit limit of
  // 2147483647, while the frame before it still fits. The last case asks for two billion and one
  // samples.
  const RefusalCase cases[] = {
      {"flat strict on a shear", kShearScene, "--flat --strict", "error: node \"shear\""},
      {"strict without flat", kRigidScene, "--strict", "--strict"},
      {"an unknown node", kRigidScene, "--node nobody", "no node named \"nobody\""},
      {"a negative start", negative, "", "give --shift-to-zero"},
      {"a negative range", kRigidScene, "--range -1:5", "give --shift-to-zero"},
      {"frames beyond 32-bit ticks", kRigidScene, "--frames --range 0:13421773", "--range"},
      {"a bad range", kRigidScene, "--range 5:1", "--range"},
      {"a zero step", kRigidScene, "--step 0", "--step"},
      {"too many samples", kRigidScene, "--range 0:2000000000 --step 1", "samples"},
  };
  for (const RefusalCase& c : cases) {
    const std::string scene = WriteScene(c.scene);
    const std::string file = TempPath("kept.glb");
    // The file exists before the run, so a program that opened its output before checking the
    // input would truncate it and fail the comparison below.
    std::ofstream(file) << "earlier";
    const XfhostRun run = RunXfhost("export '" + scene + "' -o '" + file + "' " + c.options);
    EXPECT_EQ(run.status, 2) << c.name << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
    EXPECT_EQ(ReadFile(file), "earlier") << c.name;
  }
  // An extension that is neither gltf nor glb is refused as well, and here no file may appear at
  // all.
  const XfhostRun extension =
      RunXfhost("export '" + WriteScene(kRigidScene) + "' -o '" + TempPath("out.obj") + "'");
  EXPECT_EQ(extension.status, 2);
  EXPECT_FALSE(std::filesystem::exists(TempPath("out.obj")));
}

}  // namespace
