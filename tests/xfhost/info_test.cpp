// `xfhost info`: the module as a host sees it through its exports.

#include <gtest/gtest.h>

#include <string>

#include "xfhost/run_xfhost.h"

namespace {

// The lines of `out` from the line `class "NAME"` up to the next class.
std::string ClassBlock(const std::string& out, const std::string& name) {
  // The closing quote and newline make the whole name match, so a longer name with the same
  // beginning is not taken. An unlisted class gives an empty string.
  const size_t start = out.find("class \"" + name + "\"\n");
  if (start == std::string::npos) return {};
  // The newline in front keeps the search from finding the block's own heading again; the last
  // class runs to the end of the text.
  const size_t next = out.find("\nclass \"", start);
  return out.substr(start, next == std::string::npos ? std::string::npos : next - start);
}

TEST(XfhostInfo, DescribesTheModuleAndBothClassesWithTheirIds) {
  const XfhostRun run = RunXfhost({"info"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("Generic Affine Matrix oriented Transform Controllers\n"),
            std::string::npos)
      << run.out;
  struct Class {
    const char* name;
    const char* id;
  };
  const Class classes[] = {
      {"Linear Transform", "0x0a562ca3 0x6fca2bdf"},
      {"Smooth Transform", "0x6d375c8d 0x09150cd0"},
  };
  for (const Class& c : classes) {
    // Looking within one class's block stops an id printed under the other class from passing.
    const std::string block = ClassBlock(run.out, c.name);
    ASSERT_FALSE(block.empty()) << c.name << " is not listed:\n" << run.out;
    EXPECT_NE(block.find(c.id), std::string::npos) << c.name << ":\n" << block;
    EXPECT_NE(block.find("0x9008"), std::string::npos) << c.name << ":\n" << block;
  }
}

TEST(XfhostInfo, ModuleThatCannotBeLoadedFailsWithStatus2AndNamesIt) {
  ScratchDir dir;
  const std::string notALibrary = dir.Write("not-a-module.so", "plain text\n");
  // A path that does not exist, a file that is no library and a directory; the message must repeat
  // the path given.
  for (const std::string& path : {std::string("/nonexistent"), notALibrary, dir.Path().string()}) {
    const XfhostRun run = RunXfhost({"info", "--module", path});
    EXPECT_EQ(run.status, 2) << path;
    EXPECT_NE(run.err.find(path), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "") << path;
  }
}

}  // namespace
