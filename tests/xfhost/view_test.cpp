// xfhost view: one HTML file with the glb that `xfhost export` writes, and nothing from the
// scene that could end or bend the page's elements. How the page plays is checked in a
// browser (tests/web).

#include <glib.h>
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "xfhost/run_xfhost.h"
#include "xfhost/test_scene.h"

namespace {

// The text of the page's <script id="NAME" ...> element.
std::string ScriptText(const std::string& page, const std::string& id) {
  // The id has to be the tag's first attribute for this to match. A missing element gives an empty
  // string, which then fails the caller's comparison or JSON parsing.
  const size_t open = page.find("<script id=\"" + id + "\"");
  if (open == std::string::npos) return "";
  const size_t start = page.find('>', open) + 1;
  // Stops at the first closing tag, as a browser does, so a name that closed the element early
  // would cut the JSON short here.
  return page.substr(start, page.find("</script>", start) - start);
}

std::vector<uint8_t> Decoded(const std::string& base64) {
  gsize size = 0;
  // GLib allocates the result, so g_free releases it. The length comes from `size`, since a glb
  // can contain zero bytes.
  const std::unique_ptr<guchar, decltype(&g_free)> bytes(g_base64_decode(base64.c_str(), &size),
                                                         &g_free);
  return {bytes.get(), bytes.get() + size};
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The name of the second node is a parameter so that a test can put markup in it. No key lies
// before tick 0, which the view command accepts without a shift.
std::string TwoNodeScene(const ScratchDir& dir, const std::string& file,
                         const std::string& second = "turn") {
  return dir.Write(file, SceneJson({{"box",
                                     "Smooth Transform",
                                     "constant",
                                     "constant",
                                     {{0, Identity()}, {800, Translation(2, 0, 1)}}},
                                    {second,
                                     "Linear Transform",
                                     "constant",
                                     "constant",
                                     {{160, Identity()}, {480, Translation(0, 1, 0)}}}})
                             .dump());
}

// Skips the calling test, saying why, where this build has no viewer; fails where xfhost
// does not say how to get it.
bool ViewerMissing(const XfhostRun& run) {
  // Status 2 is also what bad input gives, so the message decides. Any other failure returns false
  // and is left to the caller's own checks.
  if (run.status != 2 || run.err.find("the viewer is not built") == std::string::npos) return false;
  EXPECT_NE(run.err.find("Node.js and npm"), std::string::npos) << run.err;
  return true;
}

TEST(XfhostView, ThePageHoldsTheGlbThatExportWritesWithTheSameOptions) {
  ScratchDir dir;
  const std::string scene = TwoNodeScene(dir, "motion.json");
  // Defaults, the flat form, another up axis and a single node: options that both commands take
  // and that shape the glb.
  const std::vector<std::vector<std::string>> cases = {
      {}, {"--flat"}, {"--up", "y"}, {"--node", "turn"}};
  for (const std::vector<std::string>& options : cases) {
    SCOPED_TRACE(options.empty() ? "default" : options[0]);
    std::vector<std::string> view = {"view", scene, "-o", dir / "motion.html"};
    std::vector<std::string> exported = {"export", scene, "-o", dir / "motion.glb"};
    view.insert(view.end(), options.begin(), options.end());
    exported.insert(exported.end(), options.begin(), options.end());
    const XfhostRun run = RunXfhost(view);
    // GTEST_SKIP returns from the function it stands in, so it has to be here in the test's body
    // and not inside ViewerMissing.
    if (ViewerMissing(run)) GTEST_SKIP() << run.err;
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(RunXfhost(exported).status, 0);
    const std::string page = ReadText(dir / "motion.html");
    // Byte for byte: the embedded glb and the exported file must be equal, not just similar.
    EXPECT_EQ(Decoded(ScriptText(page, "xf-glb")), ReadBytes(dir / "motion.glb"));
    const nlohmann::json data = nlohmann::json::parse(ScriptText(page, "xf-data"));
    EXPECT_EQ(data["flat"], !options.empty() && options[0] == "--flat");
    // The up axis is z unless asked otherwise. With "--node turn" the second option is "turn", so
    // z is expected there as well.
    EXPECT_EQ(data["up"], options.size() > 1 && options[1] == "y" ? "y" : "z");
  }
}

TEST(XfhostView, NamesFromTheSceneCannotEndTheirElements) {
  ScratchDir dir;
  // Would close the data script, open one of its own and start an HTML comment if it reached the
  // page unescaped.
  const std::string hostile = "</script><script>alert(1)</script><!--";
  // The file name carries markup as well, because the page's title is taken from it without the
  // .json ending.
  const std::string scene = TwoNodeScene(dir, "a<b>&\"'.json", hostile);
  const XfhostRun run = RunXfhost({"view", scene, "-o", dir / "page.html"});
  if (ViewerMissing(run)) GTEST_SKIP() << run.err;
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string page = ReadText(dir / "page.html");
  // The page's own three scripts close, and nothing else does.
  EXPECT_EQ(Count(page, "</script"), 3u);
  // In the title element the name is escaped as HTML, the apostrophe as &#39;.
  EXPECT_NE(page.find("<title>a&lt;b&gt;&amp;&quot;&#39; · motion</title>"), std::string::npos);
  const nlohmann::json data = nlohmann::json::parse(ScriptText(page, "xf-data"));
  EXPECT_EQ(data["title"], "a<b>&\"'");
  // Parsing gives back the exact name, so whatever escaping the page uses inside the script loses
  // nothing.
  EXPECT_EQ(data["nodes"][1]["name"], hostile);
  EXPECT_EQ(data["nodes"][1]["controller"], "Linear Transform");
}

TEST(XfhostView, TheFlatFormsDroppedShearIsNamedOnThePageAndSaid) {
  ScratchDir dir;
  Matrix shear = Identity();
  // Index 3 is the first number of row 1, which becomes 0.8 1 0 and is no longer at right angles
  // to row 0.
  shear[3] = 0.8f;  // row 1 leans along x
  const std::string scene = dir.Write(
      "shear.json",
      SceneJson(
          {{"lean", "Linear Transform", "constant", "constant", {{0, Identity()}, {480, shear}}}})
          .dump());
  const XfhostRun run = RunXfhost({"view", scene, "-o", dir / "flat.html", "--flat"});
  if (ViewerMissing(run)) GTEST_SKIP() << run.err;
  ASSERT_EQ(run.status, 0) << run.err;
  // The loss is reported on standard error although the run succeeds with status 0.
  EXPECT_NE(run.err.find("node \"lean\": the one-node form drops a shear"), std::string::npos)
      << run.err;
  const nlohmann::json data =
      nlohmann::json::parse(ScriptText(ReadText(dir / "flat.html"), "xf-data"));
  ASSERT_TRUE(data["nodes"][0].contains("dropped_shear")) << data.dump();
  // A lower bound is enough: it tells a real shear of 0.8 from rounding noise without fixing how
  // the residual is computed.
  EXPECT_GT(data["nodes"][0]["dropped_shear"]["residual"].get<double>(), 0.1);
}

TEST(XfhostView, BadInputFailsWithStatus2AndLeavesNoPage) {
  ScratchDir dir;
  const std::string scene = TwoNodeScene(dir, "scene.json");
  // Serves as input and output of the last case, where the program has to refuse to overwrite its
  // own scene without --force.
  const std::string own = TwoNodeScene(dir, "own.html");  // scene JSON, whatever its name
  // The first key is at tick -160, one frame before zero, which the program refuses and answers
  // with a hint at --shift-to-zero.
  const std::string early =
      dir.Write("early.json", SceneJson({{"early",
                                          "Linear Transform",
                                          "constant",
                                          "constant",
                                          {{-160, Identity()}, {160, Translation(1, 0, 0)}}}})
                                  .dump());
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"view", scene, "-o", dir / "page.png"}, "expected a file name ending in .html"},
      {{"view", scene, "-o", dir / "page.html", "--node", "nobody"}, "no node named \"nobody\""},
      {{"view", early, "-o", dir / "page.html"}, "give --shift-to-zero"},
      {{"view", dir / "missing.json", "-o", dir / "page.html"}, "missing.json"},
      {{"view", scene, "-o", dir / "no/such/folder/page.html"}, "no/such/folder"},
      {{"view", own, "-o", own}, "give --force to replace it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const XfhostRun run = RunXfhost(c.arguments);
    // Needed in this test too, since a build without the viewer also exits with status 2 and would
    // fail on the message instead.
    if (ViewerMissing(run)) GTEST_SKIP() << run.err;
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // Checked once after all cases, which share the folder: just the three inputs remain, so none of
  // the runs left a page or a partial file.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"early.json", "own.html", "scene.json"}));
  // Two nodes still parse from own.html, so the refused run did not touch its content.
  EXPECT_EQ(nlohmann::json::parse(ReadText(own))["nodes"].size(), 2u);  // still the scene
}

}  // namespace
