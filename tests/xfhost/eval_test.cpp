// `xfhost eval`: values of the controllers at requested times, as text, csv and json.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "xfhost/eval_rows.h"
#include "xfhost/run_xfhost.h"
#include "xfhost/test_scene.h"

namespace {

using nlohmann::json;

// Appends one --at option per time to a copy of the arguments, so the caller's list is unchanged
// and the times keep their order and repeats. For {eval, scene} and {2, -3} the result is eval
// scene --at 2 --at -3.
std::vector<std::string> AtTimes(std::vector<std::string> arguments,
                                 const std::vector<int64_t>& times) {
  for (int64_t t : times) {
    arguments.push_back("--at");
    arguments.push_back(std::to_string(t));
  }
  return arguments;
}

// Splits by getline, so a final newline adds no empty last line and empty text gives no lines at
// all. The csv tests count on this when they compare numbers of lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Keys that a careless conversion would change: signed zero, a subnormal, numbers with no
// short decimal, and the neighbour of one.
const std::vector<TestKey> kAwkwardKeys = {
    {-480,
     {0.1f, -1.0f / 3, 1e-7f, -0.0f, 1e-40f, 0.7f, std::nextafter(1.0f, 2.0f), 0.8f, -0.9f, 1.1f,
      2.2f, 3.3f}},
    {333, {0.8660254f, 0.5f, 0, -0.5f, 0.8660254f, 0, 0, 0, 1, 3.14159f, -2.71828f, 1e-7f}},
    {4800, {1.5f, 0.8f, 0, 0, 0.6f, 0, 0, 0, 1, 100000.5f, 1.0f / 3, -1e30f}},
    {7201, {-1, 0, 0, 0, -1, 0, 0, 0, 1, 0, 0, 0}},
};
// The largest floats and the smallest subnormal; between these keys the path overflows.
const std::vector<TestKey> kExtremeKeys = {
    {0, {std::numeric_limits<float>::max(), 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}},
    {160, Identity()},
    {320,
     {1, 0, 0, 0, 1, 0, 0, 0, 1, -std::numeric_limits<float>::max(),
      std::numeric_limits<float>::denorm_min(), 7}},
};

// Evaluates each key set at exactly its own key times and expects the stored floats back. The
// extreme keys show that a value at a key must not depend on the path beside it being finite.
TEST(XfhostEval, KeyTimesGiveTheKeysBitForBit) {
  // The key sets are held by pointer, so both controllers are run on the same constants rather
  // than on copies.
  struct Case {
    const char* controller;
    const char* what;
    const std::vector<TestKey>* keys;
  };
  const Case cases[] = {
      {"Linear Transform", "awkward", &kAwkwardKeys},
      {"Smooth Transform", "awkward", &kAwkwardKeys},
      {"Linear Transform", "extreme", &kExtremeKeys},
      {"Smooth Transform", "extreme", &kExtremeKeys},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.controller) + ", " + c.what + " keys");
    ScratchDir dir;
    const std::string scene = dir.Write(
        "scene.json", SceneJson({{"n", c.controller, "constant", "constant", *c.keys}}).dump());
    std::vector<int64_t> times;
    for (const TestKey& key : *c.keys) times.push_back(key.time);
    const XfhostRun run = RunXfhost(AtTimes({"eval", scene}, times));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<EvalRow> rows = ParseEvalText(run.out);
    // Rows and keys are walked by the same index below, so a wrong count has to end the test here
    // and not merely be recorded.
    ASSERT_EQ(rows.size(), c.keys->size()) << run.out;
    for (size_t i = 0; i < rows.size(); ++i) {
      const TestKey& key = (*c.keys)[i];
      // The scene holds a single node, and for one node the text form leaves the name out.
      EXPECT_EQ(rows[i].node, "");
      EXPECT_EQ(rows[i].time, key.time);
      for (int k = 0; k < 12; ++k) {
        // The printed text is checked as well as the value: a longer decimal could read back to
        // the same float and still not be the shortest form.
        EXPECT_EQ(rows[i].fields[k], ShortestText(key.matrix[k]))
            << "time " << key.time << ", number " << k;
        // Bits are compared because == treats -0 and 0 as equal, which would let a lost sign
        // through.
        EXPECT_EQ(Bits(rows[i].Value(k)), Bits(key.matrix[k]))
            << "time " << key.time << ", number " << k;
      }
    }
  }
}

// Compares the path with values worked out by hand. With the keys at 0 and 4800, time 1200 is a
// quarter of the way, so the first translation gives 1 + 4/4 = 2, -2 + 8/4 = 0 and 0.5 - 8/4 =
// -1.5.
TEST(XfhostEval, BetweenTwoKeysFollowsTheKnownPath) {
  // The sine and cosine of 45 degrees, which is half of the quarter turn in the rotation case.
  const float c = std::sqrt(0.5f);
  struct Case {
    const char* what;
    const char* controller;
    Matrix from, to;
    int64_t at;  // the keys are at 0 and 4800
    Matrix expected;
  };
  // The linear part is interpolated as a power, not entry by entry: halfway to a scale of 4 is
  // 4^0.5 = 2, where a plain blend would give 2.5. Smooth Transform shares the halfway translation
  // with Linear Transform because its easing is symmetric about the middle of a segment when there
  // are just two keys and their step commutes.
  const Case cases[] = {
      {"translation, a quarter", "Linear Transform", Translation(1, -2, 0.5f),
       Translation(5, 6, -7.5f), 1200, Translation(2, 0, -1.5f)},
      {"translation, halfway", "Linear Transform", Translation(1, -2, 0.5f),
       Translation(5, 6, -7.5f), 2400, Translation(3, 2, -3.5f)},
      {"translation, three quarters", "Linear Transform", Translation(1, -2, 0.5f),
       Translation(5, 6, -7.5f), 3600, Translation(4, 4, -5.5f)},
      {"translation, halfway", "Smooth Transform", Translation(1, -2, 0.5f),
       Translation(5, 6, -7.5f), 2400, Translation(3, 2, -3.5f)},
      {"quarter turn, halfway",
       "Linear Transform",
       Identity(),
       {0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0},
       2400,
       {c, c, 0, -c, c, 0, 0, 0, 1, 0, 0, 0}},
      {"scale by 4, halfway",
       "Linear Transform",
       Identity(),
       {4, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0},
       2400,
       {2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.controller) + ", " + k.what);
    ScratchDir dir;
    const std::string scene = dir.Write(
        "scene.json",
        SceneJson({{"n", k.controller, "constant", "constant", {{0, k.from}, {4800, k.to}}}})
            .dump());
    const XfhostRun run = RunXfhost(AtTimes({"eval", scene}, {k.at}));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<EvalRow> rows = ParseEvalText(run.out);
    ASSERT_EQ(rows.size(), 1u) << run.out;
    EXPECT_EQ(rows[0].time, k.at);
    // The tolerance is absolute up to magnitude 1 and relative above it, so an expected 0 still
    // allows 1e-6 and an expected -5.5 allows 5.5e-6.
    for (int i = 0; i < 12; ++i)
      EXPECT_NEAR(rows[0].Value(i), k.expected[i], 1e-6 * std::fmax(1.0f, std::fabs(k.expected[i])))
          << "number " << i << " of " << run.out;
  }
}

// Keys at 0 and frame 4 (ticks 400) at 100 ticks per frame, the second written in frames.
std::string FramedScene(const ScratchDir& dir) {
  // The last argument sets 100 ticks per frame. It differs from the 160 that the other scenes here
  // use, so a conversion that ignored the scene's own setting would show up.
  json scene = SceneJson({{"n",
                           "Smooth Transform",
                           "cycle",
                           "ping-pong",
                           {{0, Identity()}, {400, {0, 2, 0, -2, 0, 0, 0, 0, 1, 3, 0, -1}}}}},
                         100);
  // This is a reference into the scene, so the changes below alter the document that gets written.
  json& key = scene["nodes"][0]["keys"][1];
  // The tick time is removed before the frame is set, so the key's position can come from nothing
  // but frame 4 at 100 ticks, that is tick 400.
  key.erase("time");
  key["frame"] = 4;
  return dir.Write("scene.json", scene.dump());
}

// Runs each request once in frames and once at the equivalent ticks, and expects the same twelve
// numbers. The tick run spells its times out with --at, so default times, --at and --range in
// frames are all held against the same plain form.
TEST(XfhostEval, FramesAreCountedInTheScenesTicksPerFrame) {
  ScratchDir dir;
  const std::string scene = FramedScene(dir);
  struct Case {
    std::vector<std::string> frames;
    std::vector<int64_t> frameTimes;
    std::vector<int64_t> ticks;
  };
  // Frames -3 and 7 become ticks -300 and 700, outside the keys at 0 and 400, so the conversion is
  // also checked where the out-of-range types apply. The second case also shows that --at keeps
  // the order given.
  const Case cases[] = {
      {{"eval", scene, "--frames"}, {0, 1, 2, 3, 4}, {0, 100, 200, 300, 400}},
      {AtTimes({"eval", scene, "--frames"}, {2, -3, 7}), {2, -3, 7}, {200, -300, 700}},
      {{"eval", scene, "--frames", "--range", "-2:6:4"}, {-2, 2, 6}, {-200, 200, 600}},
  };
  for (const Case& c : cases) {
    const XfhostRun inFrames = RunXfhost(c.frames);
    const XfhostRun inTicks = RunXfhost(AtTimes({"eval", scene}, c.ticks));
    ASSERT_EQ(inFrames.status, 0) << inFrames.err;
    ASSERT_EQ(inTicks.status, 0) << inTicks.err;
    const std::vector<EvalRow> frames = ParseEvalText(inFrames.out);
    const std::vector<EvalRow> ticks = ParseEvalText(inTicks.out);
    ASSERT_EQ(frames.size(), c.frameTimes.size()) << inFrames.out;
    ASSERT_EQ(ticks.size(), c.ticks.size()) << inTicks.out;
    for (size_t i = 0; i < frames.size(); ++i) {
      EXPECT_EQ(frames[i].time, c.frameTimes[i]);
      // The printed numbers are compared as text, without the time column, because that column
      // holds frames in one run and ticks in the other.
      EXPECT_EQ(frames[i].fields, ticks[i].fields) << "frame " << c.frameTimes[i];
    }
  }
  // The key written in frames sits at its tick time.
  const XfhostRun key = RunXfhost(AtTimes({"eval", scene}, {400}));
  ASSERT_EQ(key.status, 0) << key.err;
  EXPECT_EQ(key.out, "400 0 2 0 -2 0 0 0 0 1 3 0 -1\n");
}

TEST(XfhostEval, WithoutTimesEveryFrameOfTheKeyRange) {
  ScratchDir dir;
  // Keys off the frame grid: the range holds the whole frames between them.
  const std::string scene = dir.Write(
      "scene.json", SceneJson({{"n",
                                "Linear Transform",
                                "constant",
                                "constant",
                                {{50, Translation(1, 0, 0)}, {500, Translation(0, 1, 0)}}}})
                        .dump());
  struct Case {
    std::vector<std::string> arguments;
    std::vector<int64_t> times;
  };
  // At 160 ticks per frame the keys at 50 and 500 lie at frames 0.3 and 3.1, so the whole frames
  // between them are 1 to 3, or ticks 160, 320 and 480. An explicit range need not follow the
  // frame grid, includes its end when a step lands on it (100, 250, 400), and may be a single
  // time.
  const Case cases[] = {
      {{"eval", scene}, {160, 320, 480}},
      {{"eval", scene, "--frames"}, {1, 2, 3}},
      {{"eval", scene, "--range", "100:400:150"}, {100, 250, 400}},
      {{"eval", scene, "--range", "-7:-7"}, {-7}},
  };
  for (const Case& c : cases) {
    const XfhostRun run = RunXfhost(c.arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<int64_t> times;
    for (const EvalRow& row : ParseEvalText(run.out)) times.push_back(row.time);
    EXPECT_EQ(times, c.times) << c.arguments.back();
  }
}

// Two nodes with different controllers and keys.
std::string TwoNodeScene(const ScratchDir& dir) {
  // The nodes differ in controller, number of keys and out-of-range types, so values printed under
  // the wrong name would not match that node evaluated alone.
  return dir.Write("scene.json",
                   SceneJson({{"a",
                               "Linear Transform",
                               "constant",
                               "constant",
                               {{0, Identity()}, {4800, {0, 1, 0, -1, 0, 0, 0, 0, 1, 1, 2, 3}}}},
                              {"b",
                               "Smooth Transform",
                               "constant",
                               "cycle",
                               {{0, Translation(1, 1, 1)},
                                {2400, {2, 0, 0, 0, 1, 0.5f, 0, 0, 1, 0, 0, 0}},
                                {4800, Identity()}}}})
                       .dump());
}

// Evaluates the two nodes together, then each alone, and expects the same numbers both ways. Only
// the name at the start of the line may differ.
TEST(XfhostEval, EachLineNamesItsNodeWhenThereIsMoreThanOne) {
  ScratchDir dir;
  const std::string scene = TwoNodeScene(dir);
  const std::vector<int64_t> times = {0, 1000, 2400, 6000};
  const XfhostRun all = RunXfhost(AtTimes({"eval", scene}, times));
  ASSERT_EQ(all.status, 0) << all.err;
  const std::vector<EvalRow> rows = ParseEvalText(all.out);
  // Four times for each of two nodes makes eight lines.
  ASSERT_EQ(rows.size(), 2 * times.size()) << all.out;
  for (const char* name : {"a", "b"}) {
    const XfhostRun one = RunXfhost(AtTimes({"eval", scene, "--node", name}, times));
    ASSERT_EQ(one.status, 0) << one.err;
    const std::vector<EvalRow> alone = ParseEvalText(one.out);
    ASSERT_EQ(alone.size(), times.size()) << one.out;
    // Picks out this node's lines in the order they were printed. They can then be compared by
    // index with the run of the node alone, which also checks that its times come out in the order
    // asked.
    std::vector<EvalRow> named;
    for (const EvalRow& row : rows)
      if (row.node == name) named.push_back(row);
    ASSERT_EQ(named.size(), times.size()) << all.out;
    for (size_t i = 0; i < times.size(); ++i) {
      EXPECT_EQ(alone[i].node, "") << "one node evaluated";
      EXPECT_EQ(alone[i].time, times[i]);
      EXPECT_EQ(named[i].time, times[i]);
      EXPECT_EQ(alone[i].fields, named[i].fields) << name << " at " << times[i];
    }
  }
  // Both named: both evaluated, each line prefixed.
  const XfhostRun both = RunXfhost(AtTimes({"eval", scene, "--node", "b", "--node", "a"}, times));
  ASSERT_EQ(both.status, 0) << both.err;
  // The options name b before a, yet the output has to equal the run without --node, so the order
  // of the nodes does not follow the order of the options.
  EXPECT_EQ(both.out, all.out);
}

// Splits csv records by the usual rules: a quoted field may hold commas, and "" is a quote.
std::vector<std::vector<std::string>> CsvRecords(const std::string& text) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string field;
  // Carried from character to character: while it is true, commas and newlines belong to the field
  // and end nothing.
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    // This test must come before the one for a single quote, which would otherwise take the first
    // quote of a pair as the closing one. In "say ""hi""" the first quote opens the field, each
    // pair adds one quote, and the last closes it, which leaves say "hi".
    if (quoted && ch == '"' && i + 1 < text.size() && text[i + 1] == '"') {
      field += '"';
      ++i;
    } else if (ch == '"' && (quoted || field.empty())) {
      quoted = !quoted;
    } else if (!quoted && ch == ',') {
      record.push_back(field);
      field.clear();
    } else if (!quoted && ch == '\n') {
      record.push_back(field);
      records.push_back(record);
      record.clear();
      field.clear();
    } else {
      field += ch;
    }
  }
  // A record is stored when its newline is met, so text after the last newline is not returned.
  // Callers that pass a single line must put the newline back.
  return records;
}

TEST(XfhostEval, CsvHasAHeaderThenTheTextValues) {
  ScratchDir dir;
  const std::string scene = TwoNodeScene(dir);
  // Runs once with both nodes and once with b alone, because the text form drops the name for one
  // node while csv keeps it.
  for (const std::vector<std::string>& selection :
       {std::vector<std::string>{}, std::vector<std::string>{"--node", "b"}}) {
    // From -480 to 5280 in steps of 480 is 13 times, with one before the first key at 0 and one
    // after the last at 4800.
    std::vector<std::string> arguments = {"eval", scene, "--range", "-480:5280:480"};
    arguments.insert(arguments.end(), selection.begin(), selection.end());
    const XfhostRun text = RunXfhost(arguments);
    arguments.insert(arguments.end(), {"--format", "csv"});
    const XfhostRun csv = RunXfhost(arguments);
    ASSERT_EQ(text.status, 0) << text.err;
    ASSERT_EQ(csv.status, 0) << csv.err;
    const std::vector<std::string> textLines = Lines(text.out);
    const std::vector<std::string> csvLines = Lines(csv.out);
    ASSERT_EQ(csvLines.size(), textLines.size() + 1) << csv.out;
    // Lines has removed the newline, and without it CsvRecords would return no record for the
    // header.
    const std::vector<std::string> header = CsvRecords(csvLines[0] + "\n").at(0);
    // Fourteen columns are the node, the time and the twelve numbers of the matrix.
    EXPECT_EQ(header.size(), 14u) << "the node is named whatever their number: " << csvLines[0];
    EXPECT_EQ(std::set<std::string>(header.begin(), header.end()).size(), header.size())
        << "the header names each column once: " << csvLines[0];
    for (const std::string& name : header)
      EXPECT_TRUE(!name.empty() && !std::isdigit(static_cast<unsigned char>(name[0])))
          << "the header names its columns: " << csvLines[0];
    for (size_t i = 0; i < textLines.size(); ++i) {
      // For b alone the text line begins with the time, so the name is put in front to match the
      // csv line.
      std::string expected = (selection.empty() ? "" : "b ") + textLines[i];
      // Turning spaces into commas is enough to make the csv line because the names a and b hold
      // no space and need no quotes. Other node names would break this shortcut.
      std::replace(expected.begin(), expected.end(), ' ', ',');
      EXPECT_EQ(csvLines[i + 1], expected);
    }
  }
}

// Checks that `out` is a json array of {"node", "time", "matrix"} matching the text rows, whose
// node is `onlyNode` when the text names none (one node evaluated).
void ExpectJsonMatchesText(const std::string& out, const std::vector<EvalRow>& rows,
                           const std::string& onlyNode = "") {
  // The fatal checks below return from this helper alone, which is why it returns void; the
  // calling test carries on after a failure here.
  json parsed;
  try {
    parsed = json::parse(out);
  } catch (const json::exception& e) {
    FAIL() << "not json: " << e.what() << "\n" << out;
  }
  ASSERT_TRUE(parsed.is_array()) << out;
  ASSERT_EQ(parsed.size(), rows.size()) << out;
  for (size_t i = 0; i < rows.size(); ++i) {
    const json& item = parsed[i];
    ASSERT_TRUE(item.is_object()) << item;
    // With exactly three members, the checks on node, time and matrix that follow leave no room
    // for an unexpected one.
    EXPECT_EQ(item.size(), 3u) << item;
    EXPECT_EQ(item.value("node", ""), rows[i].node.empty() ? onlyNode : rows[i].node) << item;
    ASSERT_TRUE(item.contains("time") && item["time"].is_number_integer()) << item;
    EXPECT_EQ(item["time"].get<int64_t>(), rows[i].time);
    // An absent matrix becomes a json null here, which then fails the array check on the next line
    // instead of throwing.
    const json& matrix = item.value("matrix", json());
    ASSERT_TRUE(matrix.is_array() && matrix.size() == 4) << item;
    for (int r = 0; r < 4; ++r) {
      ASSERT_TRUE(matrix[r].is_array() && matrix[r].size() == 3) << item;
      for (int c = 0; c < 3; ++c) {
        // The text prints the matrix row by row, so element (r, c) is number 3r + c; row 3, the
        // translation, is numbers 9 to 11.
        const float expected = rows[i].Value(3 * r + c);
        if (std::isfinite(expected)) {
          ASSERT_TRUE(matrix[r][c].is_number()) << item;
          EXPECT_EQ(Bits(matrix[r][c].get<float>()), Bits(expected)) << item;
        } else {
          // JSON has no way to write infinity or NaN, so anything but a finite number is accepted
          // here, null among them. A finite number would hide the overflow from the reader.
          EXPECT_FALSE(matrix[r][c].is_number() && std::isfinite(matrix[r][c].get<double>()))
              << item;
        }
      }
    }
  }
}

TEST(XfhostEval, JsonIsAnArrayOfTimesAndMatrices) {
  ScratchDir dir;
  const std::string scene = TwoNodeScene(dir);
  for (const std::vector<std::string>& selection :
       {std::vector<std::string>{}, std::vector<std::string>{"--node", "a"}}) {
    std::vector<std::string> arguments = {"eval", scene, "--range", "-480:5280:480"};
    arguments.insert(arguments.end(), selection.begin(), selection.end());
    const XfhostRun text = RunXfhost(arguments);
    arguments.insert(arguments.end(), {"--format", "json"});
    const XfhostRun js = RunXfhost(arguments);
    ASSERT_EQ(text.status, 0) << text.err;
    ASSERT_EQ(js.status, 0) << js.err;
    // With one node selected the text rows carry no name, so the name that the json must still
    // give is passed separately.
    ExpectJsonMatchesText(js.out, ParseEvalText(text.out), selection.empty() ? "" : "a");
  }
}

TEST(XfhostEval, NodeWithoutKeysGivesEmptyCsvAndJson) {
  ScratchDir dir;
  const std::string scene = dir.Write(
      "scene.json", SceneJson({{"empty", "Linear Transform", "constant", "constant", {}}}).dump());
  // No times are requested and there are no keys to take a range from, so there is nothing to
  // evaluate. That counts as success: the text is empty, the csv is its header and the json is an
  // empty array.
  const XfhostRun text = RunXfhost({"eval", scene});
  const XfhostRun csv = RunXfhost({"eval", scene, "--format", "csv"});
  const XfhostRun js = RunXfhost({"eval", scene, "--format", "json"});
  ASSERT_EQ(text.status, 0) << text.err;
  ASSERT_EQ(csv.status, 0) << csv.err;
  ASSERT_EQ(js.status, 0) << js.err;
  EXPECT_EQ(text.out, "");
  EXPECT_EQ(Lines(csv.out).size(), 1u) << "just the header:\n" << csv.out;
  ExpectJsonMatchesText(js.out, {});
}

// A quote is special in both forms, a backslash in JSON but not in csv, and a comma in csv but not
// in JSON.
const char* const kAwkwardNames[] = {"say \"hi\"", "back\\slash", "comma, then space"};

std::string AwkwardlyNamedScene(const ScratchDir& dir) {
  std::vector<TestNode> nodes;
  for (const char* name : kAwkwardNames)
    nodes.push_back({name, "Linear Transform", "constant", "constant", {{0, Identity()}}});
  return dir.Write("scene.json", SceneJson(nodes).dump());
}

TEST(XfhostEval, JsonOutputEscapesNodeNames) {
  ScratchDir dir;
  const XfhostRun run =
      RunXfhost({"eval", AwkwardlyNamedScene(dir), "--at", "0", "--format", "json"});
  ASSERT_EQ(run.status, 0) << run.err;
  json parsed;
  try {
    parsed = json::parse(run.out);
  } catch (const json::exception& e) {
    FAIL() << "not json: " << e.what() << "\n" << run.out;
  }
  // The size is checked first because the loop uses the index of a parsed item to look up the
  // expected name.
  ASSERT_EQ(parsed.size(), std::size(kAwkwardNames)) << run.out;
  for (size_t i = 0; i < parsed.size(); ++i)
    EXPECT_EQ(parsed[i].value("node", ""), kAwkwardNames[i]);
}

TEST(XfhostEval, CsvOutputQuotesNodeNamesThatNeedIt) {
  ScratchDir dir;
  const XfhostRun run =
      RunXfhost({"eval", AwkwardlyNamedScene(dir), "--at", "0", "--format", "csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The records are parsed rather than compared as text, so the test asks that a csv reader gets
  // the name back and not how it was quoted.
  const auto records = CsvRecords(run.out);
  ASSERT_EQ(records.size(), std::size(kAwkwardNames) + 1) << run.out;
  for (size_t i = 0; i < std::size(kAwkwardNames); ++i) {
    // An unquoted comma in a name would split it and give fifteen fields.
    ASSERT_EQ(records[i + 1].size(), 14u) << run.out;
    EXPECT_EQ(records[i + 1][0], kAwkwardNames[i]);
    EXPECT_EQ(records[i + 1][1], "0");
  }
}

TEST(XfhostEval, JsonOutputStaysWellFormedWhenAValueIsNotFinite) {
  ScratchDir dir;
  // The step between keys at opposite ends of the float range overflows: the path has no
  // finite values.
  const std::string scene = dir.Write(
      "scene.json", SceneJson({{"n",
                                "Linear Transform",
                                "constant",
                                "constant",
                                {{0, Translation(3e38f, 0, 0)}, {100, Translation(-3e38f, 0, 0)}}}})
                        .dump());
  const XfhostRun text = RunXfhost({"eval", scene, "--at", "50"});
  const XfhostRun js = RunXfhost({"eval", scene, "--at", "50", "--format", "json"});
  ASSERT_EQ(text.status, 0) << text.err;
  ASSERT_EQ(js.status, 0) << js.err;
  const std::vector<EvalRow> rows = ParseEvalText(text.out);
  ASSERT_EQ(rows.size(), 1u);
  // Guards the test's own premise: the step in x is 6e38, beyond the largest float of about
  // 3.4e38, and number 9 is the x translation. If that value became finite, the json check would
  // pass without testing anything.
  ASSERT_FALSE(std::isfinite(rows[0].Value(9))) << "the case no longer reaches a non-finite value";
  ExpectJsonMatchesText(js.out, rows, "n");
}

// Scripts read one form whatever the number of nodes, and "time" in scene JSON means ticks.
TEST(XfhostEval, CsvAndJsonNameTheNodeAndTheTimeUnit) {
  ScratchDir dir;
  const std::string scene = dir.Write(
      "scene.json",
      SceneJson({{"only", "Linear Transform", "constant", "constant", {{0, Identity()}}}}).dump());
  // Whole outputs are compared, so column names, spacing and line breaks are all fixed. The single
  // identity key makes the twelve numbers the same at each time asked; --frames changes the time
  // column from "time" to "frame" and tick 160 to frame 1.
  const struct {
    std::vector<std::string> arguments;
    std::string expected;
  } cases[] = {
      {{"--format", "csv", "--at", "160"},
       "node,time,m00,m01,m02,m10,m11,m12,m20,m21,m22,m30,m31,m32\nonly,160,1,0,0,0,1,0,0,0,1,0,"
       "0,0\n"},
      {{"--format", "csv", "--frames", "--at", "1"},
       "node,frame,m00,m01,m02,m10,m11,m12,m20,m21,m22,m30,m31,m32\nonly,1,1,0,0,0,1,0,0,0,1,0,0,"
       "0\n"},
      {{"--format", "json", "--at", "160"},
       "[\n  {\"node\": \"only\", \"time\": 160, \"matrix\": [[1, 0, 0], [0, 1, 0], [0, 0, 1], "
       "[0, 0, 0]]}\n]\n"},
      {{"--format", "json", "--frames", "--at", "1"},
       "[\n  {\"node\": \"only\", \"frame\": 1, \"matrix\": [[1, 0, 0], [0, 1, 0], [0, 0, 1], "
       "[0, 0, 0]]}\n]\n"},
      {{"--at", "160"}, "160 1 0 0 0 1 0 0 0 1 0 0 0\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"eval", scene};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const XfhostRun run = RunXfhost(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.expected);
  }
}

TEST(XfhostEval, BadRequestsFailWithStatus2AndNoOutput) {
  ScratchDir dir;
  const std::string scene = TwoNodeScene(dir);
  struct Case {
    std::vector<std::string> arguments;
    const char* message;  // part of the message
  };
  // The limits follow from the numbers: 13421772 frames of 160 ticks is 2147483520, which fits in
  // 32 bits, and one frame more is 2147483680, which does not. 0:50000000 is 50000001 times for
  // two nodes, or 100000002 values against the default limit of 100000000. 0:4 is five times for
  // two nodes, ten values, one more than the nine allowed.
  const Case cases[] = {
      {{"eval", scene, "--range", "320:0"}, "320:0"},
      {{"eval", scene, "--range", "0:320:0"}, "0:320:0"},
      {{"eval", scene, "--range", "0:320:-5"}, "0:320:-5"},
      {{"eval", scene, "--range", "x"}, "--range"},
      {{"eval", scene, "--range", "0:1:2:3"}, "0:1:2:3"},
      {{"eval", scene, "--range", "0:1:2x"}, "0:1:2x"},
      {{"eval", scene, "--format", "xml"}, "xml"},
      {{"eval", scene, "--at", "1.5"}, "1.5"},
      {{"eval", scene, "--node", "c"}, "\"c\""},
      {{"eval", scene, "--node", "a", "--node", "c"}, "\"c\""},
      {{"eval", scene, "--at", "2147483648"}, "2147483648"},
      {{"eval", scene, "--at", "-2147483649"}, "-2147483649"},
      {{"eval", scene, "--range", "2147483000:2147483648"}, "2147483648"},
      {{"eval", scene, "--frames", "--at", "13421773"},
       "frame 13421773 is outside the frames of 32-bit ticks at 160 ticks per frame (-13421772 to "
       "13421772)"},
      {{"eval", scene, "--frames", "--range", "-13421773:0"}, "frame -13421773 is outside"},
      {{"eval", scene, "--range", "0:50000000"},
       "more than 100000000 values (2 nodes at 50000001 times): give a larger STEP or a "
       "shorter --range, or --max-samples N for more"},
      {{"eval", scene, "--range", "0:4", "--max-samples", "9"}, "more than 9 values"},
      {{"eval", scene, "--max-samples", "0"}, "--max-samples"},
      {{"eval"}, "SCENE"},
      {{"eval", scene, "--unknown"}, "--unknown"},
  };
  for (const Case& c : cases) {
    const XfhostRun run = RunXfhost(c.arguments);
    std::string command;
    for (const std::string& a : c.arguments) command += " " + a;
    EXPECT_EQ(run.status, 2) << command;
    // Standard output must stay empty, so a request has to be refused before any value is written;
    // a script then never takes part of an answer for the whole.
    EXPECT_EQ(run.out, "") << command;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << command << ": " << run.err;
  }
  // Just inside the 32 bits is fine.
  const XfhostRun edge = RunXfhost({"eval", scene, "--at", "2147483647", "--at", "-2147483648"});
  EXPECT_EQ(edge.status, 0) << edge.err;
  EXPECT_EQ(ParseEvalText(edge.out).size(), 4u) << edge.out;
  // The limit is inclusive: the ten values refused with a maximum of 9 are accepted with a maximum
  // of 10.
  const XfhostRun bound = RunXfhost({"eval", scene, "--range", "0:4", "--max-samples", "10"});
  EXPECT_EQ(bound.status, 0) << bound.err;
  EXPECT_EQ(ParseEvalText(bound.out).size(), 10u) << bound.out;
}

TEST(XfhostEval, RangeWithTrailingCharactersIsRejected) {
  ScratchDir dir;
  const std::string scene = TwoNodeScene(dir);
  // The three forms are a letter after the number, a second colon with no step behind it, and a
  // trailing space. Reading just the leading digits would accept them as 0:2.
  for (const char* range : {"0:2x", "0:2:", "0:2 "}) {
    const XfhostRun run = RunXfhost({"eval", scene, "--range", range});
    EXPECT_EQ(run.status, 2) << range;
    EXPECT_EQ(run.out, "") << range;
    EXPECT_NE(run.err.find(range), std::string::npos) << range << ": " << run.err;
  }
}

}  // namespace

namespace {

TEST(XfhostEval, AtAndRangeTogetherGiveTheirUnionInOrder) {
  ScratchDir dir;
  const std::string scene =
      dir.Write("scene.json", SceneJson({{"n",
                                          "Linear Transform",
                                          "constant",
                                          "constant",
                                          {{0, Identity()}, {400, Translation(4, 0, 0)}}}})
                                  .dump());
  // Once a range is given the times form a sorted set: 250 falls between 200 and 300, and the
  // repeated 500 appears once. With --frames the union is made in frames, so --at 1 coincides with
  // frame 1 of the range.
  const struct {
    std::vector<std::string> arguments;
    std::vector<int64_t> times;
  } cases[] = {
      {{"--range", "0:400:100", "--at", "250", "--at", "-50"}, {-50, 0, 100, 200, 250, 300, 400}},
      {{"--at", "500", "--range", "0:200:100", "--at", "100", "--at", "500"}, {0, 100, 200, 500}},
      {{"--frames", "--range", "0:2", "--at", "1", "--at", "-1"}, {-1, 0, 1, 2}},
      // --at alone keeps its own order, repeats included.
      {{"--at", "300", "--at", "100", "--at", "300"}, {300, 100, 300}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"eval", scene};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const XfhostRun run = RunXfhost(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<int64_t> times;
    for (const EvalRow& row : ParseEvalText(run.out)) times.push_back(row.time);
    EXPECT_EQ(times, c.times) << run.out;
  }
}

// --kept-memory bounds what the controllers keep to evaluate fast, and changes no value.
TEST(XfhostEval, AnyKeptMemoryBudgetGivesTheSameValues) {
  ScratchDir dir;
  const std::string scene = TwoNodeScene(dir);
  const XfhostRun plain = RunXfhost({"eval", scene, "--range", "0:6000:7"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  for (const char* budget : {"0", "4KiB", "1GiB"}) {
    const XfhostRun bounded =
        RunXfhost({"--kept-memory", budget, "eval", scene, "--range", "0:6000:7"});
    ASSERT_EQ(bounded.status, 0) << bounded.err;
    EXPECT_EQ(bounded.out, plain.out) << budget;
  }
  for (const char* budget : {"lots", "-1", "12 parsecs"}) {
    // The info command is run without a scene, so the failure can be put down to the budget text
    // alone.
    const XfhostRun run = RunXfhost({"--kept-memory", budget, "info"});
    EXPECT_EQ(run.status, 2) << budget;
    EXPECT_NE(run.err.find("--kept-memory"), std::string::npos) << run.err;
  }
}

// NumPy's array file: a header that names float32 and the shape (nodes, times, 4, 3), padded
// to 64 bytes, then each node's values in time order, bit for bit the text's.
TEST(XfhostEval, NpyHoldsTheValuesOfTheTextAsFloat32) {
  ScratchDir dir;
  const std::string scene = TwoNodeScene(dir);
  const std::vector<std::string> times = {"--range", "-480:6000:13"};
  // The second list is copied from the first before the times are added, so each one receives them
  // separately.
  std::vector<std::string> text = {"eval", scene}, asked = text;
  text.insert(text.end(), times.begin(), times.end());
  asked.insert(asked.end(), times.begin(), times.end());
  asked.insert(asked.end(), {"--format", "npy", "--jobs", "2"});
  std::vector<std::string> byName = text;
  // No --format is given here: the .npy ending of the output file has to select the format.
  byName.insert(byName.end(), {"-o", dir / "values.npy"});
  const XfhostRun printed = RunXfhost(text), npy = RunXfhost(asked), named = RunXfhost(byName);
  ASSERT_EQ(printed.status, 0) << printed.err;
  ASSERT_EQ(npy.status, 0) << npy.err;
  ASSERT_EQ(named.status, 0) << named.err;
  const std::vector<uint8_t> file = ReadBytes(dir / "values.npy");
  // A plain true or false check keeps a failure from printing the whole binary file.
  EXPECT_TRUE(std::string(file.begin(), file.end()) == npy.out);
  const std::vector<EvalRow> rows = ParseEvalText(printed.out);
  // From -480 in steps of 13 the last time not past 6000 is 5994, which makes 499 times for each
  // of the two nodes.
  ASSERT_EQ(rows.size(), 2u * 499);
  ASSERT_GT(npy.out.size(), 10u);
  // The length is given explicitly because the version bytes end in a zero, where a string built
  // from the literal alone would stop.
  EXPECT_EQ(npy.out.substr(0, 8), std::string("\x93NUMPY\x01\x00", 8));
  // The header length is stored in two bytes, low byte first. The casts to uint8_t matter where
  // char is signed: a byte of 0x80 or more would otherwise turn negative and spoil the sum.
  const size_t headerLength = uint8_t(npy.out[8]) | size_t(uint8_t(npy.out[9])) << 8;
  EXPECT_EQ((10 + headerLength) % 64, 0u);
  // The dictionary text is 67 characters and the newline one more, hence 68; spaces fill the rest.
  // The shortest header that fits has length 118, with 50 spaces, so that the data begins at byte
  // 128.
  EXPECT_EQ(npy.out.substr(10, headerLength),
            "{'descr': '<f4', 'fortran_order': False, 'shape': (2, 499, 4, 3), }" +
                std::string(headerLength - 68, ' ') + "\n");
  ASSERT_EQ(npy.out.size(), 10 + headerLength + rows.size() * 12 * sizeof(float));
  for (size_t i = 0; i < rows.size(); ++i)
    for (int k = 0; k < 12; ++k) {
      float value;
      // Both forms list all times of the first node before the second, so row i of the text is
      // matrix i of the data; row 499 is the second node's first time. The bytes are copied
      // instead of read through a float pointer, since the buffer is made of chars.
      std::memcpy(&value, npy.out.data() + 10 + headerLength + (12 * i + size_t(k)) * 4, 4);
      ASSERT_EQ(Bits(value), Bits(rows[i].Value(k))) << "value " << i << ", number " << k;
    }
  // A form asked for wins over the file's name.
  byName.insert(byName.end(), {"--format", "text"});
  // This run overwrites values.npy, so the binary contents had to be read before it.
  ASSERT_EQ(RunXfhost(byName).status, 0);
  EXPECT_EQ(ReadText(dir / "values.npy"), printed.out);
}

}  // namespace
