#include "tools/xfhost/out_of_memory.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "host/output_stream.h"

namespace {

// Enough for the JSON library to free a scene of a million keys. Never touched, so it costs
// address space only.
constexpr size_t kSpareBytes = 32 << 20;
std::atomic<void*> spare{nullptr};

// One command runs per process, and only its main thread says what it does.
const char* running = nullptr;
const char* doing = nullptr;
const std::string* doingWith = nullptr;

// Called by operator new when the system gives no more memory.
void OnMemoryExhausted() {
  if (void* bytes = spare.exchange(nullptr)) {
    std::free(bytes);
    throw std::bad_alloc();
  }
  // Out again while cleaning up, where a throw would abort: stop here, with no temporary file
  // of a file being written left behind.
  RemoveUnfinishedOutputs();
  ReportOutOfMemory();
  std::_Exit(2);
}

}  // namespace

void NowRunning(const char* command) {
  running = command;
}

void PrepareForMemoryExhaustion() {
  spare = std::malloc(kSpareBytes);
  std::set_new_handler(OnMemoryExhausted);
}

void NowDoing(const char* what, const std::string* subject) {
  doing = what;
  doingWith = subject;
}

void ReportOutOfMemory() {
  std::fprintf(stderr, "xfhost%s%s: out of memory%s%s%s%s\n", running ? " " : "",
               running ? running : "", doing ? " while " : "", doing ? doing : "",
               doingWith ? " " : "", doingWith ? doingWith->c_str() : "");
}
