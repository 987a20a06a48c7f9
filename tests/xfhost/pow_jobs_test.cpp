// `xfhost pow --jobs N`: the lines spread over N threads give the output, the errors and the
// exit status of one thread, in input order, across many batches.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "xfhost/run_pow.h"

namespace {

// `count` lines of distinct matrices (rotations about z with scale and translation, some
// half turns), with a comment and a blank line now and then, and `bad` (from 1) replaced by
// an unreadable line when nonzero.
std::string Lines(int count, int bad = 0) {
  std::ostringstream s;
  for (int i = 1; i <= count; ++i) {
    if (i == bad) {
      s << "1 2 3 not-a-number\n";
    } else if (i % 97 == 0) {
      s << "# a comment\n";
    } else if (i % 101 == 0) {
      s << "\n";
    } else if (i % 13 == 0) {
      s << "-1 0 0 0 -1 0 0 0 1 " << i % 7 << " 0 0\n";
    } else {
      const double a = 0.001 * i;
      s << 1.5 * std::cos(a) << ' ' << 1.5 * std::sin(a) << " 0 " << -std::sin(a) << ' '
        << std::cos(a) << " 0 0 0 0.5 " << i % 10 << " -2 " << i % 3 << '\n';
    }
  }
  return s.str();
}

struct Case {
  const char* name;
  std::string arguments;
  int lines;
  int bad;
};

TEST(XfhostPowJobs, ManyThreadsGiveOneThreadsOutputErrorsAndStatus) {
  const Case cases[] = {
      {"one exponent, many batches", "--exponent 0.5", 20000, 0},
      {"three exponents in mode 1", "--exponent 0,0.25,1.5 --mode 1", 3000, 0},
      {"a bad line in a middle batch", "--exponent 0.5", 20000, 12345},
      {"a bad first line", "--exponent 0.5", 2000, 1},
      {"a bad last line", "--exponent 0.5", 5000, 5000},
      {"fewer lines than threads", "--exponent 0.75", 3, 0},
      {"no lines", "--exponent 0.5", 0, 0},
  };
  for (const Case& c : cases) {
    const std::string input = Lines(c.lines, c.bad);
    const PowRun one = RunPow(c.arguments, input);
    ASSERT_EQ(one.status, c.bad ? 2 : 0) << c.name << ": " << one.err;
    for (int jobs : {2, 3, 8}) {
      const PowRun many = RunPow(c.arguments + " --jobs " + std::to_string(jobs), input);
      EXPECT_EQ(many.status, one.status) << c.name << ", " << jobs << " jobs";
      EXPECT_TRUE(many.out == one.out) << c.name << ", " << jobs << " jobs: outputs differ";
      EXPECT_EQ(many.err, one.err) << c.name << ", " << jobs << " jobs";
    }
  }
}

// 0 means one thread per core; below that is refused.
TEST(XfhostPowJobs, ANumberOfThreadsBelowZeroIsRefused) {
  EXPECT_NE(RunPow("--exponent 0.5 --jobs -1", Lines(3)).status, 0);
  EXPECT_EQ(RunPow("--exponent 0.5 --jobs 0", Lines(3)).status, 0);
}

}  // namespace
