#include "tools/xfhost/ordered_batches.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Lines per thread and batch: enough work per thread to dwarf starting it.
constexpr int kLinesPerSlice = 512;

struct Slice {
  int begin = 0;
  int end = 0;
  SliceResult result;
  std::exception_ptr thrown;  // memory running out, say: for the caller once all are joined
};

struct Batch {
  std::vector<std::string> lines;
  int count = 0;
  std::vector<Slice> slices;
};

void RunSlice(const std::vector<std::string>& lines, const SliceWork& work, Slice& slice) {
  SliceResult& r = slice.result;
  r.output.clear();  // keeps its storage for the next batch
  r.failedAt = -1;
  r.error.clear();
  r.flagged = 0;
  r.firstFlagged = -1;
  slice.thrown = nullptr;
  try {
    work(std::span<const std::string>(lines.data() + slice.begin, slice.end - slice.begin), r);
  } catch (...) {
    slice.thrown = std::current_exception();
  }
}

void Read(std::istream& in, Batch& b) {
  b.count = 0;
  while (b.count < static_cast<int>(b.lines.size()) && std::getline(in, b.lines[b.count]))
    ++b.count;
  const int jobs = static_cast<int>(b.slices.size());
  const int per = (b.count + jobs - 1) / jobs;
  for (int k = 0; k < jobs; ++k) {
    b.slices[k].begin = std::min(b.count, k * per);
    b.slices[k].end = std::min(b.count, (k + 1) * per);
  }
}

// A batch's threads, joined however the reading beside them ends.
class BatchThreads {
 public:
  BatchThreads() = default;
  ~BatchThreads() { Join(); }
  BatchThreads(const BatchThreads&) = delete;
  BatchThreads& operator=(const BatchThreads&) = delete;
  // Not in a constructor: threads started before one that cannot be are joined too.
  void Start(Batch& b, const SliceWork& work) {
    for (Slice& s : b.slices)
      if (s.begin < s.end)
        threads_.emplace_back(RunSlice, std::cref(b.lines), std::cref(work), std::ref(s));
  }
  void Join() {
    for (std::thread& t : threads_)
      if (t.joinable()) t.join();
  }

 private:
  std::vector<std::thread> threads_;
};

void RethrowFromSlices(const Batch& b) {
  for (const Slice& s : b.slices)
    if (s.thrown) std::rethrow_exception(s.thrown);
}

// Writes the batch's output up to its first bad line; false at a bad line.
bool Write(const Batch& b, std::FILE* out, long long linesBefore, BatchFailure& failure) {
  for (const Slice& s : b.slices) {
    const SliceResult& r = s.result;
    std::fwrite(r.output.data(), 1, r.output.size(), out);
    if (r.firstFlagged >= 0 && failure.firstFlaggedLine == 0)
      failure.firstFlaggedLine = linesBefore + s.begin + r.firstFlagged + 1;
    failure.flagged += r.flagged;
    if (r.failedAt >= 0) {
      failure.lineNumber = linesBefore + s.begin + r.failedAt + 1;
      failure.error = r.error;
      return false;
    }
  }
  return true;
}

}  // namespace

// The next batch is read while the threads work on the current one.
void RunOrderedBatches(std::istream& in, std::FILE* out, int jobs, const SliceWork& work,
                       BatchFailure& failure) {
  failure = BatchFailure();
  Batch current, next;
  for (Batch* b : {&current, &next}) {
    b->lines.resize(static_cast<std::size_t>(jobs) * kLinesPerSlice);
    b->slices.resize(static_cast<std::size_t>(jobs));
  }
  long long linesBefore = 0;
  Read(in, current);
  while (current.count > 0) {
    BatchThreads threads;
    threads.Start(current, work);
    const bool more = current.count == static_cast<int>(current.lines.size());
    if (more)
      Read(in, next);
    else
      next.count = 0;
    threads.Join();
    RethrowFromSlices(current);
    if (!Write(current, out, linesBefore, failure)) return;
    linesBefore += current.count;
    std::swap(current, next);
  }
}
