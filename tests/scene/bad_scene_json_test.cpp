// Scene JSON that the program must refuse: one message naming the file and the place, exit
// status 2, and nothing written.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "xfhost/run_xfhost.h"
#include "xfhost/test_scene.h"

namespace {

using nlohmann::json;

// Takes one scene that xfhost accepts, spoils a single thing in it and runs the program on the
// result, so a refusal can be put down to that change. Most tests are tables of changes, which
// ExpectEachRefused applies to fresh copies and passes on as text; ExpectSceneRefused then runs
// both commands in a scratch folder, and ExpectRefused judges each run. Faults that a json value
// cannot hold, such as broken syntax or a repeated field, are made in the text instead. The tables
// rely on this scene's shape: one node named "box" with keys at 0, 160 and 320.
json GoodScene() {
  return SceneJson({{"box",
                     "Linear Transform",
                     "constant",
                     "cycle",
                     {{0, Identity()},
                      {160, Translation(1, 2, 3)},
                      {320, {0, 1, 0, -1, 0, 0, 0, 0, 1, 4, 5, 6}}}}});
}

// The refusal of `command` on `file`: status 2, one line on standard error that starts with
// `start`, holds `detail`, and no standard output.
void ExpectRefused(const std::string& command, const std::string& file, const std::string& start,
                   const std::string& detail, const XfhostRun& run) {
  EXPECT_EQ(run.status, 2) << command;
  // Cutting to 200 characters keeps a failure report short when a whole result is printed; any
  // output at all still fails the comparison.
  EXPECT_EQ(run.out.substr(0, 200), "") << command;
  const std::string prefix = "xfhost " + command + ": " + file + ": " + start;
  // The start of the message is compared, rather than searched for, so that a failure shows what
  // was printed in its place.
  EXPECT_EQ(run.err.substr(0, prefix.size()), prefix) << command;
  EXPECT_NE(run.err.find(detail), std::string::npos) << command << ": " << run.err;
  // The first line break must be the last character, which means one line, properly ended. Empty
  // output would also satisfy this, as both sides become npos, but the prefix check above rules it
  // out.
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << command << ", one line: " << run.err;
}

// Runs `save` and `eval` on `text`; both refuse it, and save leaves the folder as it was.
void ExpectSceneRefused(const std::string& text, const std::string& start,
                        const std::string& detail) {
  // A new folder for each text, so the listing below can hold only what this run of save left.
  ScratchDir dir;
  const std::string scene = dir.Write("scene.json", text);
  ExpectRefused("save", scene, start, detail, RunXfhost({"save", scene, dir / "out.xfs"}));
  // The folder is listed before eval runs, so a leftover is save's doing. Comparing the full list
  // catches a partial or temporary file as well as out.xfs.
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"scene.json"}) << "save left a file behind";
  ExpectRefused("eval", scene, start, detail, RunXfhost({"eval", scene}));
}

// One way to spoil the good scene. The path must be the complete one that follows the file name in
// the message, while the detail may be found anywhere in it.
struct BadValue {
  const char* what;
  std::function<void(json&)> change;
  const char* path;
  const char* detail;  // part of what follows the path
};

void ExpectEachRefused(const std::vector<BadValue>& cases) {
  for (const BadValue& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh scene, so changes do not add up from one case to the next.
    json scene = GoodScene();
    c.change(scene);
    // The colon ends the path, so an error reported too deep fails: "nodes[0].keys[2]: " does not
    // match a message about "nodes[0].keys[2].time".
    ExpectSceneRefused(scene.dump(), std::string(c.path) + ": ", c.detail);
  }
}

// Gives a reference into the scene, so assigning or erasing through it changes the scene itself.
// This is the last key, at time 320, and the one whose matrix holds a turn as well as a move.
json& Key2(json& s) {
  return s["nodes"][0]["keys"][2];
}

// The refusals below mean something only while the unspoilt scene passes both commands.
TEST(XfhostBadSceneJson, GoodSceneIsAccepted) {
  ScratchDir dir;
  const std::string scene = dir.Write("scene.json", GoodScene().dump());
  EXPECT_EQ(RunXfhost({"save", scene, dir / "out.xfs"}).status, 0);
  EXPECT_EQ(RunXfhost({"eval", scene}).status, 0);
}

TEST(XfhostBadSceneJson, MalformedJsonIsRefusedWithItsPlace) {
  const char* const texts[] = {
      "",
      "{",
      "{\"nodes\": [}",
      "{\"nodes\": []} and more",
      "nodes: []",
      "{\"nodes\": [NaN]}",
      "{\"nodes\": [{\"name\": \"\xff\xfe\", \"controller\": \"Linear Transform\", \"keys\": []}]}",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    ExpectSceneRefused(text, "not valid JSON", "line 1, column");
  }
}

TEST(XfhostBadSceneJson, MalformedJsonIsPlacedByLineAndColumn) {
  // Lines and columns count from 1. In the last text the stray x is the 17th character; each é
  // takes two bytes, so counting bytes would give 19.
  const struct {
    const char* text;
    const char* place;
  } cases[] = {
      {"{\n  \"nodes\": [\n    }\n", "line 3, column 5"},
      {"{\"nodes\": []}\n\n  x", "line 3, column 3"},
      {"{\"nodes\": [\"\xc3\xa9\xc3\xa9\" x]}", "line 1, column 17"},  // characters, not bytes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The colon after the place makes the column exact: "column 1:" would not pass for "column
    // 17:".
    ExpectSceneRefused(c.text, "not valid JSON", std::string("at ") + c.place + ":");
  }
}

// A missing field is reported at the path it would have had. Time is the exception: it is reported
// at the key, with the field named in the message, because a key may give a frame instead.
TEST(XfhostBadSceneJson, MissingFieldIsRefusedWithItsPath) {
  ExpectEachRefused({
      {"no nodes", [](json& s) { s.erase("nodes"); }, "nodes", "missing"},
      {"no name", [](json& s) { s["nodes"][0].erase("name"); }, "nodes[0].name", "missing"},
      {"no controller", [](json& s) { s["nodes"][0].erase("controller"); }, "nodes[0].controller",
       "missing"},
      {"no keys", [](json& s) { s["nodes"][0].erase("keys"); }, "nodes[0].keys", "missing"},
      {"no matrix", [](json& s) { Key2(s).erase("matrix"); }, "nodes[0].keys[2].matrix", "missing"},
      {"no time", [](json& s) { Key2(s).erase("time"); }, "nodes[0].keys[2]", "\"time\""},
  });
}

// An error is placed as deep as it can be: a bad element has its row and column in the path, while
// a wrong shape belongs to the matrix as a whole and the message counts its rows and numbers.
// Fields with a wrong type, an empty name and an unknown field are refused rather than ignored or
// replaced by a default.
TEST(XfhostBadSceneJson, WrongTypedFieldIsRefusedWithItsPath) {
  ExpectEachRefused({
      {"top level array", [](json& s) { s = json::array(); }, "(top level)", "an object"},
      {"nodes object", [](json& s) { s["nodes"] = json::object(); }, "nodes", "an array"},
      {"node string", [](json& s) { s["nodes"][0] = "box"; }, "nodes[0]", "got a string"},
      {"name number", [](json& s) { s["nodes"][0]["name"] = 7; }, "nodes[0].name",
       "expected a string, got the integer 7"},
      {"name empty", [](json& s) { s["nodes"][0]["name"] = ""; }, "nodes[0].name", "empty"},
      {"name of spaces", [](json& s) { s["nodes"][0]["name"] = " \t "; }, "nodes[0].name",
       "only white space"},
      {"name of a line break", [](json& s) { s["nodes"][0]["name"] = "\n"; }, "nodes[0].name",
       "only white space"},
      {"controller null", [](json& s) { s["nodes"][0]["controller"] = nullptr; },
       "nodes[0].controller", "got null"},
      {"keys object", [](json& s) { s["nodes"][0]["keys"] = json::object(); }, "nodes[0].keys",
       "an array"},
      {"key array", [](json& s) { Key2(s) = json::array(); }, "nodes[0].keys[2]", "got an array"},
      {"time string", [](json& s) { Key2(s)["time"] = "320"; }, "nodes[0].keys[2].time",
       "got a string"},
      {"time fraction", [](json& s) { Key2(s)["time"] = 320.5; }, "nodes[0].keys[2].time", "320.5"},
      {"three rows", [](json& s) { Key2(s)["matrix"].erase(3); }, "nodes[0].keys[2].matrix",
       "expected 4 rows of 3 numbers (or of 4, with a last column of 0, 0, 0, 1), got 3 rows of 3"},
      {"short row", [](json& s) { Key2(s)["matrix"][1].erase(2); }, "nodes[0].keys[2].matrix",
       "got 4 rows of 3, 2, 3 and 3 numbers"},
      {"rows of 4 and 3", [](json& s) { Key2(s)["matrix"][2].push_back(0); },
       "nodes[0].keys[2].matrix", "got 4 rows of 3, 3, 4 and 3 numbers"},
      {"a number for a row", [](json& s) { Key2(s)["matrix"][2] = 1; }, "nodes[0].keys[2].matrix",
       "got an array of 4 items, not all rows"},
      {"4x4 not affine",
       [](json& s) {
         // Adds the last column 0, 0, 0, 1, which makes a valid 4x4 matrix, so the element changed
         // next is the only fault.
         for (int r = 0; r < 4; ++r) Key2(s)["matrix"][r].push_back(r == 3 ? 1 : 0);
         Key2(s)["matrix"][1][3] = 0.001;
       },
       "nodes[0].keys[2].matrix[1][3]", "expected 0 (a 4x4 matrix's last column is 0, 0, 0, 1)"},
      {"element string", [](json& s) { Key2(s)["matrix"][1][2] = "0"; },
       "nodes[0].keys[2].matrix[1][2]", "got a string"},
      {"element boolean", [](json& s) { Key2(s)["matrix"][1][2] = true; },
       "nodes[0].keys[2].matrix[1][2]", "got a boolean"},
      {"element null", [](json& s) { Key2(s)["matrix"][3][0] = nullptr; },
       "nodes[0].keys[2].matrix[3][0]", "got null"},
      {"selected string", [](json& s) { Key2(s)["selected"] = "yes"; }, "nodes[0].keys[2].selected",
       "got a string"},
      {"out of range string", [](json& s) { s["nodes"][0]["out_of_range"] = "cycle"; },
       "nodes[0].out_of_range", "got a string"},
      {"after number", [](json& s) { s["nodes"][0]["out_of_range"]["after"] = 2; },
       "nodes[0].out_of_range.after", "got the integer 2"},
      {"ticks per frame string", [](json& s) { s["ticks_per_frame"] = "160"; }, "ticks_per_frame",
       "got a string"},
      {"ticks per frame zero", [](json& s) { s["ticks_per_frame"] = 0; }, "ticks_per_frame",
       "got the integer 0"},
      {"misspelt field", [](json& s) { Key2(s)["tiem"] = 320; }, "nodes[0].keys[2].tiem",
       "unknown"},
  });
}

// These numbers all fit a double, so the JSON itself is valid and the float range is what refuses
// them. The largest float is about 3.40282347e38; 3.4028236e38 lies more than half a step above it
// and would round to infinity.
TEST(XfhostBadSceneJson, NumberBeyondAFloatIsRefusedWithItsPath) {
  ExpectEachRefused({
      {"1e39", [](json& s) { Key2(s)["matrix"][1][2] = 1e39; }, "nodes[0].keys[2].matrix[1][2]",
       "finite"},
      {"-1e39", [](json& s) { Key2(s)["matrix"][3][0] = -1e39; }, "nodes[0].keys[2].matrix[3][0]",
       "finite"},
      {"just above the largest float", [](json& s) { Key2(s)["matrix"][0][0] = 3.4028236e38; },
       "nodes[0].keys[2].matrix[0][0]", "finite"},
      {"1e300", [](json& s) { Key2(s)["matrix"][2][1] = 1e300; }, "nodes[0].keys[2].matrix[2][1]",
       "finite"},
  });
}

// Names must match exactly, including case. The expected detail has the quotes in it, so the
// message must quote the name it was given.
TEST(XfhostBadSceneJson, UnknownNameIsRefusedWithItsPath) {
  ExpectEachRefused({
      {"controller", [](json& s) { s["nodes"][0]["controller"] = "Spline Transform"; },
       "nodes[0].controller", "\"Spline Transform\""},
      {"controller in lower case",
       [](json& s) { s["nodes"][0]["controller"] = "linear transform"; }, "nodes[0].controller",
       "\"linear transform\""},
      {"before", [](json& s) { s["nodes"][0]["out_of_range"]["before"] = "bounce"; },
       "nodes[0].out_of_range.before", "\"bounce\""},
      {"after capitalised", [](json& s) { s["nodes"][0]["out_of_range"]["after"] = "Cycle"; },
       "nodes[0].out_of_range.after", "\"Cycle\""},
  });
}

// The later of the two is the one reported: the third key when it repeats the first key's time,
// and the second node when it repeats a name.
TEST(XfhostBadSceneJson, SecondKeyOrNodeAtOneTimeOrNameIsRefused) {
  ExpectEachRefused({
      {"same time", [](json& s) { Key2(s)["time"] = 0; }, "nodes[0].keys[2]", "0"},
      {"a frame on a time",
       [](json& s) {
         // The time goes first so that the frame alone places the key. At 160 ticks per frame,
         // frame 1 is tick 160, which the second key already holds.
         Key2(s).erase("time");
         Key2(s)["frame"] = 1;
       },
       "nodes[0].keys[2]", "160"},
      {"same name",
       [](json& s) {
         // The twin is a copy, so changing its controller leaves the first node alone. With
         // different controllers, the shared name is what makes the two clash.
         json twin = s["nodes"][0];
         twin["controller"] = "Smooth Transform";
         s["nodes"].push_back(twin);
       },
       "nodes[1].name", "\"box\""},
  });
}

TEST(XfhostBadSceneJson, FieldGivenTwiceIsRefusedWithItsPath) {
  // The good scene's text with one field given a second time, whatever the second value.
  const struct {
    // Must match the text of dump() character for character, which has no spaces after colons or
    // commas.
    const char* field;
    // The second value may be equal, different or of a wrong type; the repetition is refused
    // before the value matters. The last case can add a matrix after the time because dump()
    // writes fields in alphabetical order, so the key's own matrix is already there.
    const char* twice;
    const char* path;
  } cases[] = {
      {"\"ticks_per_frame\":160", "\"ticks_per_frame\":160,\"ticks_per_frame\":160",
       "ticks_per_frame"},
      {"\"name\":\"box\"", "\"name\":\"box\",\"name\":\"crate\"", "nodes[0].name"},
      {"\"before\":\"constant\"", "\"before\":\"constant\",\"before\":7",
       "nodes[0].out_of_range.before"},
      {"\"time\":320", "\"time\":320,\"time\":320", "nodes[0].keys[2].time"},
      {"\"time\":320", "\"time\":320,\"matrix\":[]", "nodes[0].keys[2].matrix"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.twice);
    std::string text = GoodScene().dump();
    const size_t at = text.find(c.field);
    // Stops here if the scene's text no longer holds the field, since replacing at npos would
    // throw.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string(c.field).size(), c.twice);
    ExpectSceneRefused(text, std::string(c.path) + ": ", "given twice");
  }
}

// A time must fit a signed 32-bit integer, from -2147483648 to 2147483647. The cases reach the
// reader as each kind of JSON number: signed, unsigned, and floating point for 2^64, which is too
// large for a 64-bit integer and so is refused for its type.
TEST(XfhostBadSceneJson, TimeOutside32BitsIsRefusedWithItsPath) {
  ExpectEachRefused({
      {"2^31", [](json& s) { Key2(s)["time"] = int64_t(1) << 31; }, "nodes[0].keys[2].time",
       "2147483648"},
      {"below -2^31", [](json& s) { Key2(s)["time"] = -(int64_t(1) << 31) - 1; },
       "nodes[0].keys[2].time", "-2147483649"},
      {"2^64", [](json& s) { Key2(s)["time"] = 18446744073709551616.0; }, "nodes[0].keys[2].time",
       "expected an integer"},
      {"largest unsigned", [](json& s) { Key2(s)["time"] = std::numeric_limits<uint64_t>::max(); },
       "nodes[0].keys[2].time", "18446744073709551615"},
      {"frame beyond",
       [](json& s) {
         Key2(s).erase("time");
         // 13421773 * 160 = 2147483680, which is 33 above the last time, although the frame number
         // itself fits easily.
         Key2(s)["frame"] = 13421773;  // 160 ticks each
       },
       "nodes[0].keys[2].frame", "13421773"},
  });
}

// The other side of the range checks: the last value that must still be accepted at each limit. A
// limit moved inwards by one would fail here and pass the refusal tests.
TEST(XfhostBadSceneJson, ValuesAtTheEdgesAreAccepted) {
  const std::vector<std::pair<const char*, std::function<void(json&)>>> cases = {
      {"first time", [](json& s) { Key2(s)["time"] = std::numeric_limits<int32_t>::min(); }},
      {"last time", [](json& s) { Key2(s)["time"] = std::numeric_limits<int32_t>::max(); }},
      {"last frame",
       [](json& s) {
         Key2(s).erase("time");
         // 13421772 * 160 = 2147483520, the last whole frame at or below 2147483647.
         Key2(s)["frame"] = 13421772;
       }},
      {"largest float",
       [](json& s) { Key2(s)["matrix"][0][0] = double(std::numeric_limits<float>::max()); }},
      // The largest float's shortest text, as `load` prints it, reads back.
      {"largest float as printed", [](json& s) { Key2(s)["matrix"][0][0] = 3.4028235e38; }},
      {"4x4 affine",
       [](json& s) {
         for (int r = 0; r < 4; ++r) Key2(s)["matrix"][r].push_back(r == 3 ? 1 : 0);
       }},
      {"4x4 affine within float rounding",
       [](json& s) {
         // As floats these are exactly 1 and 0: the step above 1 is about 1.2e-7, and 1e-50 is far
         // below the smallest subnormal. The last column is therefore held to its values after
         // rounding, not as doubles.
         for (int r = 0; r < 4; ++r) Key2(s)["matrix"][r].push_back(r == 3 ? 1.00000001 : 1e-50);
       }},
      {"least float",
       [](json& s) { Key2(s)["matrix"][3][2] = -double(std::numeric_limits<float>::max()); }},
      {"smallest subnormal",
       [](json& s) { Key2(s)["matrix"][1][0] = double(std::numeric_limits<float>::denorm_min()); }},
      {"one tick per frame", [](json& s) { s["ticks_per_frame"] = 1; }},
      {"every out-of-range name",
       [](json& s) {
         // Replaces the whole object with two names that the good scene does not use; its own are
         // "constant" and "cycle".
         s["nodes"][0]["out_of_range"] = {{"before", "relative-repeat"}, {"after", "ping-pong"}};
       }},
  };
  for (const auto& [what, change] : cases) {
    ScratchDir dir;
    json scene = GoodScene();
    change(scene);
    const std::string path = dir.Write("scene.json", scene.dump());
    const XfhostRun save = RunXfhost({"save", path, dir / "out.xfs"});
    // Only the status is checked, with the program's message added so that a failure tells why the
    // value was refused.
    EXPECT_EQ(save.status, 0) << what << ": " << save.err;
  }
}

// The scene is refused for one number too large for a float, while the output path already holds a
// file. Opening that file for writing before the scene has been checked would empty it.
TEST(XfhostBadSceneJson, FailedSaveLeavesAnExistingFileAsItWas) {
  ScratchDir dir;
  json scene = GoodScene();
  Key2(scene)["matrix"][1][2] = 1e39;
  const std::string path = dir.Write("scene.json", scene.dump());
  const std::string out = dir.Write("out.xfs", "the previous file\n");
  const XfhostRun save = RunXfhost({"save", path, out});
  EXPECT_EQ(save.status, 2) << save.err;
  EXPECT_EQ(ReadText(out), "the previous file\n");
  // Both files and nothing else, so a temporary file must not stay behind either.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"out.xfs", "scene.json"}));
}

TEST(XfhostBadSceneJson, NumberBeyondADoubleIsRefusedNotACrash) {
  const char* const numbers[] = {"1e400", "-1e400"};
  for (const char* number : numbers) {
    SCOPED_TRACE(number);
    json good = GoodScene();
    // A json number is at most a double and cannot hold 1e400, so a string marks the place and the
    // number is put in after dumping.
    Key2(good)["matrix"][1][2] = "NUMBER";
    std::string text = good.dump();
    // The 8 characters are the word and its two quotes, so the number stands bare in the text.
    text.replace(text.find("\"NUMBER\""), 8, number);
    ScratchDir dir;
    const std::string scene = dir.Write("scene.json", text);
    for (const char* command : {"save", "eval"}) {
      // Made a std::string so that the contents are compared, not the pointers. Only save takes an
      // output path.
      const XfhostRun run = command == std::string("save")
                                ? RunXfhost({command, scene, dir / "out.xfs"})
                                : RunXfhost({command, scene});
      EXPECT_EQ(run.status, 2) << command;
      EXPECT_EQ(run.out, "") << command;
      // The prefix ends after the file name because the rest is left open: such a number may be
      // refused as bad JSON or as a bad value. An uncaught exception would give neither this
      // prefix nor status 2.
      const std::string prefix = std::string("xfhost ") + command + ": " + scene + ": ";
      EXPECT_EQ(run.err.substr(0, prefix.size()), prefix) << command << ": " << run.err;
    }
    // Checked once after both commands, so neither may leave a file.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"scene.json"});
  }
}

}  // namespace
