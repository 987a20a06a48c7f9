/*
 * Starts xfhost in a child process and hands back its exit status and output. RunXfhostWith does
 * the work: it prepares temporary files, forks, redirects the standard streams in the child, waits
 * in the parent and reads the files back. RunXfhost is the same with default settings. ScratchDir
 * gives a test its own folder, whose absolute paths stay valid when the program runs in another
 * directory.
 */
#include "xfhost/run_xfhost.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// Returns an empty string after recording the failure, on which RunXfhostWith gives up with status
// -1.
std::string XfhostPath() {
  const char* buildDir = std::getenv("XF_BUILD_DIR");
  if (buildDir == nullptr) {
    ADD_FAILURE() << "XF_BUILD_DIR is not set";
    return {};
  }
  // Absolute, so that the program is found from any working directory.
  return std::filesystem::absolute(std::filesystem::path(buildDir) / "bin" / "xfhost").string();
}

std::string ReadBack(std::FILE* file) {
  // The child wrote through the same open file, so the shared position stands at the end of its
  // output and has to go back to the start.
  std::rewind(file);
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  std::fclose(file);
  return text;
}

}  // namespace

XfhostRun RunXfhost(const std::vector<std::string>& arguments,
                    const std::filesystem::path& workDir) {
  return RunXfhostWith(arguments, {}, workDir);
}

XfhostRun RunXfhostWith(const std::vector<std::string>& arguments, const XfhostIo& io,
                        const std::filesystem::path& workDir) {
  XfhostRun run;
  const std::string program = XfhostPath();
  if (program.empty()) return run;
  // The pointers borrow from `program` and `arguments`, which must stay unchanged until execv; the
  // list ends with a null pointer, as execv requires.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  // Output goes to unnamed files, so a large output cannot block the program on a full pipe.
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  std::FILE* input = std::tmpfile();
  if (!out || !err || !input) {
    ADD_FAILURE() << "cannot create files for the program's output";
    for (std::FILE* f : {out, err, input})
      if (f) std::fclose(f);
    return run;
  }
  std::fwrite(io.input.data(), 1, io.input.size(), input);
  std::fflush(input);
  // The child inherits this file position, so without the rewind it would find end of input at
  // once.
  std::rewind(input);
  // Empties the buffers of all output streams before the fork, so that the child starts with no
  // copy of pending text.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    const int in = io.input.empty() ? ::open("/dev/null", O_RDONLY) : ::fileno(input);
    // Opened without O_CREAT, hence the file must exist, and before the chdir, so a relative path
    // counts from the test's directory. With io.output set, run.out stays empty.
    const int to = io.output.empty() ? ::fileno(out) : ::open(io.output.c_str(), O_WRONLY);
    if (in < 0 || to < 0 || ::dup2(in, 0) < 0 || ::dup2(to, 1) < 0 || ::dup2(::fileno(err), 2) < 0)
      ::_exit(126);
    if (!workDir.empty() && ::chdir(workDir.c_str()) != 0) ::_exit(126);
    const rlimit limit{io.addressSpace, io.addressSpace};
    if (io.addressSpace != 0 && ::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
    ::execv(program.c_str(), argv.data());
    // Descriptor 2 already leads to the error file, so this message ends up in run.err along with
    // status 127. Status 126 means that the setup before it failed.
    std::perror(program.c_str());
    ::_exit(127);
  }
  int raw = 0;
  pid_t waited = child;
  if (child > 0 && io.whileRunning) {
    while ((waited = ::waitpid(child, &raw, WNOHANG)) == 0) io.whileRunning(child);
  } else if (child > 0) {
    waited = ::waitpid(child, &raw, 0);
  }
  std::fclose(input);
  if (child < 0 || waited != child) {
    ADD_FAILURE() << "cannot run " << program;
  } else if (WIFEXITED(raw)) {
    run.status = WEXITSTATUS(raw);
  } else if (WIFSIGNALED(raw)) {
    // A program killed by SIGKILL, signal 9, gives 137, as in a shell.
    run.status = 128 + WTERMSIG(raw);
  }
  run.out = ReadBack(out);
  run.err = ReadBack(err);
  return run;
}

ScratchDir::ScratchDir() {
  std::string pattern = ::testing::TempDir() + "xfhost_XXXXXX";
  // mkdtemp replaces the six X in place, so `pattern` holds the real name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot create " << pattern;
  path_ = std::filesystem::absolute(pattern);
}

ScratchDir::~ScratchDir() {
  // Taking an error code keeps remove_all from throwing out of the destructor on a file system
  // error.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDir::Write(const std::string& name, const std::string& content) const {
  const std::filesystem::path path = path_ / name;
  std::ofstream(path, std::ios::binary) << content;
  return path.string();
}

std::string ScratchDir::Write(const std::string& name, const std::vector<uint8_t>& content) const {
  return Write(name, std::string(content.begin(), content.end()));
}

std::vector<std::string> ScratchDir::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_))
    names.push_back(entry.path().filename().string());
  // Directory order is unspecified, and tests compare the whole list.
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  const std::string text = ReadText(path);
  return {text.begin(), text.end()};
}
