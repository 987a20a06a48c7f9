/*
 * Sends a command's result to a path through the output helpers, or to standard output when the
 * path is "-", and turns a failure into one line of text. Standard output has no old file to keep,
 * so its bytes go straight to stdio, and the closing flush tells whether they got out.
 */
#include "tools/xfhost/output_file.h"

#include <cerrno>
#include <cstring>

#include "host/output_path.h"

namespace {

std::string StandardOutputError(int code) {
  return std::string("standard output: cannot write: ") +
         (code ? std::strerror(code) : "the stream failed");
}

}  // namespace

bool WriteOutput(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
  if (path != "-") return WriteOutputPath(path, bytes, error);
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) {
    error = StandardOutputError(errno);
    return false;
  }
  return FinishStandardOutput(error);
}

bool WriteOutput(const std::string& path, std::string_view text, std::string& error) {
  return WriteOutput(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, error);
}

bool FinishStandardOutput(std::string& error) {
  errno = 0;
  // ferror also finds an earlier write that failed, even when nothing is left to flush.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    error = StandardOutputError(errno);
    return false;
  }
  return true;
}

bool StreamedOutput::Open(const std::string& path, std::string& error) {
  standardOutput_ = path == "-";
  return standardOutput_ || file_.Open(path, error);
}

bool StreamedOutput::Write(std::string_view text) {
  if (!standardOutput_)
    return file_.Write({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  if (failure_ != 0 || std::ferror(stdout)) return false;
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size()) return true;
  // fwrite may fail without setting errno; EIO then keeps failure_ nonzero, which is what Finish
  // tests.
  failure_ = errno ? errno : EIO;
  return false;
}

bool StreamedOutput::Finish(std::string& error) {
  if (!standardOutput_) return file_.Finish(error);
  if (failure_ == 0) return FinishStandardOutput(error);
  error = StandardOutputError(failure_);
  return false;
}
