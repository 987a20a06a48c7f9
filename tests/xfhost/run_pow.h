#pragma once

// Feeds lines to `xfhost pow` and collects its output, errors and exit status.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

struct PowRun {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string ReadWholeText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs `xfhost pow <arguments>` from $XF_BUILD_DIR/bin with `input` on standard input. The
// files it goes through are named after the running test and this process, so tests may run
// side by side, also from other build folders sharing the temporary folder.
inline PowRun RunPow(const std::string& arguments, const std::string& input) {
  const char* buildDir = std::getenv("XF_BUILD_DIR");
  if (buildDir == nullptr) {
    ADD_FAILURE() << "XF_BUILD_DIR is not set";
    return {};
  }
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string base = ::testing::TempDir() + "xfhost_pow_" + test->test_suite_name() + "_" +
                           test->name() + "_" + std::to_string(::getpid());
  std::ofstream(base + ".in", std::ios::binary) << input;
  const std::string command = "'" + std::string(buildDir) + "/bin/xfhost' pow " + arguments +
                              " < '" + base + ".in' > '" + base + ".out' 2> '" + base + ".err'";
  const int raw = std::system(command.c_str());
  PowRun run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = ReadWholeText(base + ".out");
  run.err = ReadWholeText(base + ".err");
  for (const char* suffix : {".in", ".out", ".err"}) std::remove((base + suffix).c_str());
  return run;
}
