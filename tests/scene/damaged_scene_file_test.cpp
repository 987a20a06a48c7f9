// Scene files that are damaged, cut short or missing: a message naming the file and the offset,
// exit status 2, and nothing written.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "xfhost/run_xfhost.h"
#include "xfhost/test_scene.h"

namespace {

using Bytes = std::vector<uint8_t>;

// `nodes` nodes named box0, box1 … of two keys each.
std::vector<TestNode> Boxes(int nodes) {
  std::vector<TestNode> list;
  for (int n = 0; n < nodes; ++n)
    list.push_back({"box" + std::to_string(n),
                    n % 2 ? "Smooth Transform" : "Linear Transform",
                    "constant",
                    "cycle",
                    {{0, Identity()}, {160, {0, 1, 0, -1, 0, 0, 0, 0, 1, 4, 5, 6}}}});
  return list;
}

// A scene file written by the program itself, of `Boxes(nodes)`.
Bytes SavedScene(int nodes) {
  ScratchDir dir;
  const std::string scene = dir.Write("scene.json", SceneJson(Boxes(nodes)).dump());
  const XfhostRun save = RunXfhost({"save", scene, dir / "scene.xfs"});
  EXPECT_EQ(save.status, 0) << save.err;
  return ReadBytes(dir / "scene.xfs");
}

uint32_t Word(const Bytes& bytes, size_t at) {
  return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
         uint32_t(bytes[at + 3]) << 24;
}

// The container layout: an 8-byte header, then chunks of a 2-byte id, 2-byte flags (0x1 for
// a container of chunks) and a 4-byte length, then the content.
constexpr size_t kHeader = 8, kChunkHeader = 8;

struct Chunk {
  size_t start, contentEnd;
};

void CollectChunks(const Bytes& bytes, size_t from, size_t end, std::vector<Chunk>& chunks) {
  while (from + kChunkHeader <= end) {
    const bool container = (bytes[from + 2] & 0x1) != 0;
    const size_t contentEnd = from + kChunkHeader + Word(bytes, from + 4);
    chunks.push_back({from, contentEnd});
    if (container) CollectChunks(bytes, from + kChunkHeader, contentEnd, chunks);
    from = contentEnd;
  }
}

// Where the top-level chunks end: a file cut there still has whole chunks only.
std::set<size_t> TopLevelEnds(const Bytes& bytes) {
  std::set<size_t> ends = {kHeader};
  for (size_t at = kHeader; at + kChunkHeader <= bytes.size();
       at += kChunkHeader + Word(bytes, at + 4))
    ends.insert(at + kChunkHeader + Word(bytes, at + 4));
  return ends;
}

// Gives box1 another name of four bytes, in place.
void RenameSecondBox(Bytes& bytes, const std::string& name) {
  ASSERT_EQ(name.size(), 4u);
  const uint8_t box1[] = {'b', 'o', 'x', '1'};
  const auto at = std::search(bytes.begin(), bytes.end(), std::begin(box1), std::end(box1));
  ASSERT_NE(at, bytes.end());
  std::copy(name.begin(), name.end(), at);
}

// The chunks directly inside the container that starts at `at`.
std::vector<Chunk> ChildrenOf(const Bytes& bytes, size_t at) {
  std::vector<Chunk> children;
  const size_t end = at + kChunkHeader + Word(bytes, at + 4);
  for (size_t from = at + kChunkHeader; from + kChunkHeader <= end;
       from = children.back().contentEnd)
    children.push_back({from, from + kChunkHeader + Word(bytes, from + 4)});
  return children;
}

// The first node's container gets a class chunk whose id names no class, then a second copy of
// its controller chunk: the first controller is already made when the second is refused.
void AddSecondControllerOfNoClass(Bytes& bytes) {
  const size_t node = kHeader + kChunkHeader + 4;  // after the scene information chunk
  const std::vector<Chunk> children = ChildrenOf(bytes, node);
  ASSERT_EQ(children.size(), 4u) << "name, class, out-of-range types, controller";
  const Chunk &classChunk = children[1], &controller = children[3];
  Bytes added(bytes.begin() + classChunk.start, bytes.begin() + classChunk.contentEnd);
  added[kChunkHeader] ^= 0xff;  // the id's first byte
  added.insert(added.end(), bytes.begin() + controller.start,
               bytes.begin() + controller.contentEnd);
  bytes.insert(bytes.begin() + controller.contentEnd, added.begin(), added.end());
  const uint32_t length = Word(bytes, node + 4) + uint32_t(added.size());
  for (int i = 0; i < 4; ++i) bytes[node + 4 + i] = uint8_t(length >> (8 * i));
}

// `eval`, `load` and `save` each refuse `file` with status 2 and one line naming it, an offset
// and `detail`; save writes nothing.
void ExpectDamagedFileRefused(const ScratchDir& dir, const std::string& file,
                              const std::string& what, const std::string& detail) {
  for (const char* command : {"eval", "load", "save"}) {
    const XfhostRun run = command == std::string("save")
                              ? RunXfhost({command, file, dir / "out.xfs"})
                              : RunXfhost({command, file});
    const std::string prefix = std::string("xfhost ") + command + ": " + file + ": ";
    EXPECT_EQ(run.status, 2) << what << ", " << command;
    EXPECT_EQ(run.out.substr(0, 200), "") << what << ", " << command;
    EXPECT_EQ(run.err.substr(0, prefix.size()), prefix) << what << ", " << command;
    EXPECT_NE(run.err.find("offset"), std::string::npos)
        << what << ", " << command << ": " << run.err;
    EXPECT_NE(run.err.find(detail), std::string::npos)
        << what << ", " << command << ": " << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << what << ", " << command << ": " << run.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "out.xfs")) << what << ": save left a file behind";
}

TEST(XfhostDamagedSceneFile, GarbledFileIsRefusedWithTheOffset) {
  const Bytes good = SavedScene(2);
  ASSERT_GT(good.size(), 64u);
  const uint8_t linearClassId[] = {0xa3, 0x2c, 0x56, 0x0a};
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    const char* detail = "";  // part of the message after the offset
  };
  const Case cases[] = {
      {"another format version", [](Bytes& b) { b[4] = 2; }},
      {"header cut inside", [](Bytes& b) { b.resize(6); }},
      {"unknown chunk flags", [](Bytes& b) { b[kHeader + 2] = 0x80; }},
      {"first chunk longer than the file", [](Bytes& b) { b[kHeader + 7] = 0xff; }},
      {"zero ticks per frame", [](Bytes& b) { std::memset(&b[kHeader + kChunkHeader], 0, 4); }},
      {"class id of no class",
       [&](Bytes& b) {
         const auto at =
             std::search(b.begin(), b.end(), std::begin(linearClassId), std::end(linearClassId));
         ASSERT_NE(at, b.end());
         *at ^= 0xff;
       }},
      {"noise after the header",
       [](Bytes& b) {
         b.resize(kHeader + 61);
         for (size_t i = kHeader; i < b.size(); ++i) b[i] = uint8_t(i * 37 + 11);
       }},
      {"second node's chunk cut to a byte",
       [](Bytes& b) {
         const std::set<size_t> ends = TopLevelEnds(b);
         ASSERT_EQ(ends.size(), 5u) << "header, scene information, two nodes and the end";
         const size_t second = *std::next(ends.begin(), 2);
         b.resize(second + kChunkHeader + 1);
         const uint8_t length[] = {1, 0, 0, 0};
         std::memcpy(&b[second + 4], length, 4);
       }},
      {"second controller chunk after a class chunk of no class", AddSecondControllerOfNoClass,
       "nodes[0].controller: expected a class of the module"},
      {"second node of the first one's name", [](Bytes& b) { RenameSecondBox(b, "box0"); },
       "nodes[1].name: a second node named \"box0\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bytes = good;
    c.damage(bytes);
    ScratchDir dir;
    ExpectDamagedFileRefused(dir, dir.Write("scene.xfs", bytes), c.what, c.detail);
  }
}

// A scene file loads only what scene JSON would load: the refusal of a second node of a name
// reads the same after the place, whichever format holds it.
TEST(XfhostDamagedSceneFile, SecondNodeOfANameIsRefusedAsSceneJsonRefusesIt) {
  Bytes file = SavedScene(2);
  RenameSecondBox(file, "box0");
  std::vector<TestNode> twins = Boxes(2);
  twins[1].name = "box0";
  ScratchDir dir;
  const std::string refusal = ": nodes[1].name: a second node named \"box0\"\n";
  for (const std::string& scene :
       {dir.Write("twins.xfs", file), dir.Write("twins.json", SceneJson(twins).dump())}) {
    const XfhostRun run = RunXfhost({"load", scene});
    EXPECT_EQ(run.status, 2) << scene;
    EXPECT_TRUE(run.err.ends_with(refusal)) << scene << ": " << run.err;
  }
}

TEST(XfhostDamagedSceneFile, FileCutInsideAChunkIsRefusedWithTheOffset) {
  const Bytes good = SavedScene(1);
  std::vector<Chunk> chunks;
  CollectChunks(good, kHeader, good.size(), chunks);
  ASSERT_GE(chunks.size(), 6u) << "scene information, node, name, class, ranges, controller";
  // Inside each chunk's header, just after it, halfway through its content and at its end.
  std::set<size_t> cuts = {4, 5, 7};
  for (const Chunk& c : chunks) {
    const size_t content = c.start + kChunkHeader;
    for (size_t cut : {c.start + 1, c.start + 4, c.start + 7, content, (content + c.contentEnd) / 2,
                       c.contentEnd - 1})
      cuts.insert(cut);
  }
  const std::set<size_t> whole = TopLevelEnds(good);
  for (size_t cut : cuts) {
    if (cut >= good.size() || whole.count(cut)) continue;
    ScratchDir dir;
    const std::string file = dir.Write("cut.xfs", Bytes(good.begin(), good.begin() + cut));
    const XfhostRun run = RunXfhost({"eval", file});
    const std::string prefix = "xfhost eval: " + file + ": ";
    EXPECT_EQ(run.status, 2) << "cut at " << cut << " of " << good.size();
    EXPECT_EQ(run.err.substr(0, prefix.size()), prefix) << "cut at " << cut;
    EXPECT_NE(run.err.find("offset"), std::string::npos) << "cut at " << cut << ": " << run.err;
  }
}

// The container has no count of its chunks, so a file cut between two whole chunks reads as a
// smaller scene unless the program notices the loss.
TEST(XfhostDamagedSceneFile, FileCutBetweenWholeChunksIsRefused) {
  const Bytes good = SavedScene(2);
  for (size_t cut : TopLevelEnds(good)) {
    if (cut >= good.size()) continue;
    ScratchDir dir;
    const std::string file = dir.Write("cut.xfs", Bytes(good.begin(), good.begin() + cut));
    const XfhostRun run = RunXfhost({"load", file});
    EXPECT_EQ(run.status, 2) << "cut at " << cut << " of " << good.size() << " loads as:\n"
                             << run.out.substr(0, 300);
    EXPECT_NE(run.err.find(file), std::string::npos) << "cut at " << cut << ": " << run.err;
  }
}

TEST(XfhostDamagedSceneFile, NameThatIsNotUtf8DoesNotCrashLoad) {
  Bytes bytes = SavedScene(1);
  const uint8_t name[] = {'b', 'o', 'x', '0'};
  const auto at = std::search(bytes.begin(), bytes.end(), std::begin(name), std::end(name));
  ASSERT_NE(at, bytes.end());
  *at = 0xff;
  ScratchDir dir;
  const std::string file = dir.Write("scene.xfs", bytes);
  const XfhostRun run = RunXfhost({"load", file});
  // Either the damage is reported, or the scene is printed as valid JSON.
  if (run.status == 2) {
    EXPECT_NE(run.err.find(file), std::string::npos) << run.err;
  } else {
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(nlohmann::json::parse(run.out, nullptr, false).is_discarded()) << run.out;
  }
}

// A name of only white space, as scene JSON and the Python module refuse it; a file that has
// one is damaged (the program never writes one).
TEST(XfhostDamagedSceneFile, NameOfOnlyWhiteSpaceIsRefused) {
  for (const char* blank : {"    ", " \t\n "}) {
    Bytes bytes = SavedScene(2);
    const uint8_t name[] = {'b', 'o', 'x', '1'};
    const auto at = std::search(bytes.begin(), bytes.end(), std::begin(name), std::end(name));
    ASSERT_NE(at, bytes.end());
    std::copy(blank, blank + 4, at);
    ScratchDir dir;
    const std::string file = dir.Write("scene.xfs", bytes);
    for (const char* command : {"load", "eval"}) {
      const XfhostRun run = RunXfhost({command, file});
      EXPECT_EQ(run.status, 2) << command;
      EXPECT_NE(run.err.find("only white space"), std::string::npos) << run.err;
    }
  }
}

TEST(XfhostDamagedSceneFile, MissingOrUnreadableInputIsRefusedAndNamed) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.Path() / "folder.xfs");
  for (const std::string& input : {dir / "missing.json", dir / "folder.xfs"}) {
    for (const char* command : {"eval", "load", "save"}) {
      const XfhostRun run = command == std::string("save")
                                ? RunXfhost({command, input, dir / "out.xfs"})
                                : RunXfhost({command, input});
      const std::string prefix = std::string("xfhost ") + command + ": " + input + ": ";
      EXPECT_EQ(run.status, 2) << command << " " << input;
      EXPECT_EQ(run.out, "") << command << " " << input;
      EXPECT_EQ(run.err.substr(0, prefix.size()), prefix) << command << ": " << run.err;
    }
  }
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"folder.xfs"});
}

}  // namespace
