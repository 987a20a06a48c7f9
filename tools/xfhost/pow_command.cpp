// xfhost pow: raises affine matrices read from standard input to one or more powers.

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/power_mode.h"
#include "hostapi/matrix3.h"
#include "scene/node_jobs.h"
#include "tools/xfhost/commands.h"
#include "tools/xfhost/not_finite.h"
#include "tools/xfhost/ordered_batches.h"
#include "tools/xfhost/out_of_memory.h"
#include "tools/xfhost/output_file.h"
#include "tools/xfhost/pow_chunk.h"
#include "tools/xfhost/progress.h"

namespace {

constexpr int kNumbersPerMatrix = 12;
// A read that breaks off midway gives 1; input that cannot be opened or parsed gives 2, the same
// as kWriteFailureStatus.
constexpr int kStatusOk = 0;
constexpr int kStatusInternal = 1;
constexpr int kStatusBadInput = 2;
// Matrices decomposed together: groups for the widest vector lanes many times over, and few
// enough that the decompositions (about 1 KB each) of 1024 threads take little memory.
constexpr std::size_t kMatricesPerChunk = 64;

struct PowOptions;
std::string InputName(const PowOptions& options);

struct PowOptions {
  std::vector<double> exponents;
  int mode = 0;
  int jobs = 1;
  std::string input = "-";
};

std::string InputName(const PowOptions& options) {
  return options.input == "-" ? "standard input" : options.input;
}

// The carriage return counts as blank so that lines ending in CR LF parse like the others; getline
// has already taken the line feed.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The # may be indented, but it must come before any number: after one, it is read as a token and
// refused.
bool IsSkipped(std::string_view line) {
  const std::string_view content = TrimBlanks(line);
  return content.empty() || content.front() == '#';
}

// Reads one float from the whole of `token`; on failure says why in `error`. Values too
// small for a float's range read as zero of their sign, as any float parser rounds them.
bool ParseFloat(std::string_view token, float& value, std::string& error) {
  std::string_view digits = token;
  // from_chars takes no leading plus, so one is dropped here. "+-1" keeps its plus and fails,
  // rather than being read as -1.
  if (digits.size() > 1 && digits[0] == '+' && digits[1] != '-') digits.remove_prefix(1);
  const char* begin = digits.data();
  const char* end = begin + digits.size();
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  // Both tests are needed: "1.5x" gives a value but stops before the end. "inf" and "nan" do
  // parse, and their matrices are counted later as not finite.
  if (ec == std::errc() && ptr == end) return true;
  // from_chars reports too large and too small alike and leaves value unset. Reading the token
  // again as a double tells them apart: 1e-50 lies below FLT_MIN and becomes 0, -1e-50 becomes -0,
  // and 1e50 goes on to the error.
  if (ec == std::errc::result_out_of_range && ptr == end) {
    double wide = 0.0;
    const auto [widePtr, wideEc] = std::from_chars(begin, end, wide);
    if (wideEc == std::errc() && widePtr == end && std::fabs(wide) < FLT_MIN) {
      value = static_cast<float>(std::copysign(0.0, wide));
      return true;
    }
    error = "out of range for a float";
    return false;
  }
  error = "not a number";
  return false;
}

// Fills m's 12 elements from a line of numbers separated by white space or single commas.
bool ParseMatrixLine(std::string_view line, Matrix3& m, std::string& error) {
  int count = 0;
  std::size_t pos = 0;
  // True from a comma until the next number. Blanks do not clear it, so "1, ,2" is refused just as
  // "1,,2" is.
  bool commaPending = false;
  while (pos < line.size()) {
    const char c = line[pos];
    if (IsBlank(c)) {
      ++pos;
      continue;
    }
    if (c == ',') {
      if (commaPending || count == 0) {
        error = count == 0 ? "a comma before the first number" : "two commas without a number";
        return false;
      }
      commaPending = true;
      ++pos;
      continue;
    }
    std::size_t tokenEnd = pos;
    while (tokenEnd < line.size() && !IsBlank(line[tokenEnd]) && line[tokenEnd] != ',') ++tokenEnd;
    const std::string_view token = line.substr(pos, tokenEnd - pos);
    // Tested before the token is parsed, so that a 13th one is reported as one too many whatever
    // it says, and nothing is stored beyond row 3.
    if (count == kNumbersPerMatrix) {
      error = "more than 12 numbers";
      return false;
    }
    float value = 0.0f;
    std::string why;
    if (!ParseFloat(token, value, why)) {
      error = "number " + std::to_string(count + 1) + " \"" + std::string(token) + "\" is " + why;
      return false;
    }
    // Row by row, three to a row: the eighth number has count 7 and goes to row 2, column 1.
    m.m[count / 3][count % 3] = value;
    ++count;
    commaPending = false;
    pos = tokenEnd;
  }
  if (commaPending) {
    error = "a comma after the last number";
    return false;
  }
  if (count != kNumbersPerMatrix) {
    error = "expected 12 numbers, found " + std::to_string(count);
    return false;
  }
  return true;
}

// Whether someone watches the run at a terminal: each result then shows as soon as its line
// is read, one decomposition at a time.
bool Watched(const PowOptions& options) {
  return ::isatty(STDOUT_FILENO) || (options.input == "-" && ::isatty(STDIN_FILENO));
}

// The results of a slice of lines for the batch runner, up to its first bad line.
void PowSlice(const PowOptions& options, std::span<const std::string> lines, SliceResult& result) {
  // A slice shorter than a full chunk gets a chunk of its own length: 10 lines set aside 10
  // decompositions, not 64.
  PowChunk chunk(options.exponents, PowerModeFrom(options.mode),
                 std::min(kMatricesPerChunk, lines.size()));
  NotFiniteCount notFinite;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (IsSkipped(lines[i])) continue;
    Matrix3 source;
    if (!ParseMatrixLine(lines[i], source, result.error)) {
      // An index within this slice, from 0, as are the tags given to Add; RunPow counts lines of
      // the whole input from 1 instead. Leaving the loop still reaches the last Flush, so the
      // results of the lines before the bad one are kept.
      result.failedAt = static_cast<int>(i);
      break;
    }
    chunk.Add(source, static_cast<long long>(i));
    if (chunk.Full()) chunk.Flush(result.output, notFinite);
  }
  chunk.Flush(result.output, notFinite);
  result.flagged = notFinite.count;
  result.firstFlagged = static_cast<int>(notFinite.firstTag);
}

// The common end of both ways of running. A write failure is reported ahead of a read failure, and
// only one of them is printed.
int FinishOutput(const PowOptions& options, const std::istream& in) {
  std::string error;
  if (!FinishStandardOutput(error)) {
    std::fprintf(stderr, "xfhost pow: %s\n", error.c_str());
    return kWriteFailureStatus;
  }
  // getline ends its loop in the same way at the end of the input and on a read error; only the
  // latter sets the bad bit.
  if (in.bad()) {
    std::fprintf(stderr, "xfhost pow: %s: cannot read\n", InputName(options).c_str());
    return kStatusInternal;
  }
  return kStatusOk;
}

// Lines spread over options.jobs threads, the output in input order.
int RunPowInBatches(const PowOptions& options, std::istream& in) {
  BatchFailure failure;
  RunOrderedBatches(
      in, stdout, options.jobs,
      [&options](std::span<const std::string> lines, SliceResult& result) {
        // Each call builds its own chunk and counts, so that slices worked on at the same time
        // share only the options, which are not changed.
        PowSlice(options, lines, result);
      },
      failure);
  WarnNotFinite("pow", failure.flagged, "line " + std::to_string(failure.firstFlaggedLine));
  if (failure.lineNumber != 0) {
    // Brings out the results of the lines before the bad one ahead of the message, which is not
    // buffered.
    std::fflush(stdout);
    std::fprintf(stderr, "xfhost pow: %s: line %lld: %s\n", InputName(options).c_str(),
                 failure.lineNumber, failure.error.c_str());
    return kStatusBadInput;
  }
  return FinishOutput(options, in);
}

// One thread, the lines read as they come, their matrices raised a chunk at a time.
int RunPow(const PowOptions& options, std::istream& in) {
  std::string line, output;
  long long lineNumber = 0;
  NotFiniteCount notFinite;
  PowChunk chunk(options.exponents, PowerModeFrom(options.mode),
                 Watched(options) ? 1 : kMatricesPerChunk);
  // Flush appends, so the text of the chunk before has to be cleared first. The result of fwrite
  // is not looked at here: the stream remembers an error, and FinishStandardOutput finds it at the
  // end.
  const auto writeChunk = [&] {
    output.clear();
    chunk.Flush(output, notFinite);
    std::fwrite(output.data(), 1, output.size(), stdout);
  };
  const auto warn = [&] {
    WarnNotFinite("pow", notFinite.count, "line " + std::to_string(notFinite.firstTag));
  };
  Progress progress(0);  // the number of lines is not known ahead
  while (std::getline(in, line)) {
    // Counted before blank and comment lines are skipped, so that the messages give the line an
    // editor shows.
    ++lineNumber;
    progress.Step();
    if (IsSkipped(line)) continue;
    Matrix3 source;
    std::string error;
    if (!ParseMatrixLine(line, source, error)) {
      writeChunk();
      std::fflush(stdout);
      warn();
      std::fprintf(stderr, "xfhost pow: %s: line %lld: %s\n", InputName(options).c_str(),
                   lineNumber, error.c_str());
      return kStatusBadInput;
    }
    chunk.Add(source, lineNumber);
    if (chunk.Full()) writeChunk();
  }
  // The last matrices seldom fill a chunk: of 130 with chunks of 64, two are still waiting here.
  writeChunk();
  warn();
  return FinishOutput(options, in);
}

int RunPowFrom(const PowOptions& options) {
  if (options.input == "-")
    return options.jobs != 1 ? RunPowInBatches(options, std::cin) : RunPow(options, std::cin);
  // A stream does not say why it could not open, so the reason is taken from errno: cleared first,
  // so that no older error is reported, and saved at once, before is_directory can change it.
  errno = 0;
  std::ifstream file(options.input, std::ios::binary);
  const int reason = errno;
  std::error_code code;
  // A folder can open without an error and fail only when read, so it is asked about separately.
  // The error code argument keeps is_directory from throwing.
  if (!file || std::filesystem::is_directory(options.input, code)) {
    std::fprintf(stderr, "xfhost pow: %s: cannot open: %s\n", options.input.c_str(),
                 std::strerror(file     ? EISDIR
                               : reason ? reason
                                        : ENOENT));
    return kStatusBadInput;
  }
  return options.jobs != 1 ? RunPowInBatches(options, file) : RunPow(options, file);
}

}  // namespace

// The callback runs during parsing, after this function has returned. Its copy of the shared
// pointer keeps alive the options that the parser writes into; status is held by reference and
// must outlive the parse.
void RegisterPowCommand(CLI::App& app, int& status) {
  auto options = std::make_shared<PowOptions>();
  CLI::App* pow = app.add_subcommand(
      "pow",
      "Raise affine matrices to real powers. Reads one matrix per line from FILE or standard "
      "input as 12 numbers (rows 0-2 the linear part, row 3 the translation), separated by "
      "white space or single commas; blank lines and lines starting with # are skipped. Writes "
      "each result in the same form, one line per matrix and exponent.");
  pow->add_option("FILE", options->input,
                  "Matrices to read, one per line; standard input when absent or -");
  // Each --exponent takes a single argument, so in "--exponent 2 FILE" the file is not read as
  // another exponent, while "--exponent 0.5,2" still gives two.
  pow->add_option("--exponent", options->exponents,
                  "The exponent u; several (repeated, or a comma list) give one output line "
                  "each, in order")
      ->required()
      ->delimiter(',')
      ->allow_extra_args(false);
  pow->add_option("--mode", options->mode,
                  "Power mode: 0 turns pairs of negative eigenvalues into rotations (the "
                  "interpolation path), 1 keeps plain complex powers")
      ->check(CLI::IsMember({0, 1}))
      ->capture_default_str();
  pow->add_option("--jobs", options->jobs,
                  "Threads to spread the lines over (0: one per core); the output keeps the "
                  "input's order")
      ->check(CLI::Range(0, 1024))
      ->capture_default_str();
  pow->callback([options, &status]() {
    // Only this command reads standard input, and only through std::cin: unsynced, it reads
    // lines several times faster.
    std::ios::sync_with_stdio(false);
    // Settled before RunPowFrom, which chooses between batches and the single thread by whether
    // this is 1.
    options->jobs = ThreadCount(options->jobs);
    NowDoing("raising the matrices");
    status = RunCommand("pow", [&options] { return RunPowFrom(*options); });
  });
}
