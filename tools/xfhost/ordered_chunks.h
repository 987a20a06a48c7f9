#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Makes chunks 0 ... count - 1 on up to `threads` threads and hands each to `take` on the
// calling thread in order, as soon as it and every chunk before it are made. At most a window
// of twice as many chunks as threads is made ahead of the one taken, so memory stays within
// the window whatever the count. `make(index, chunk, thread)` fills a chunk (its storage is
// reused); `thread` numbers the making threads from 0, for state of their own. `take`
// returning false stops the run. An exception from either reaches the caller once every
// thread has stopped.
template <class Chunk>
class OrderedChunks {
 public:
  using Make = std::function<void(size_t index, Chunk& chunk, int thread)>;
  using Take = std::function<bool(size_t index, Chunk& chunk)>;

  static void Run(size_t count, int threads, const Make& make, const Take& take) {
    if (threads <= 1 || count <= 1) {
      Chunk chunk;
      for (size_t i = 0; i < count; ++i) {
        make(i, chunk, 0);
        if (!take(i, chunk)) return;
      }
      return;
    }
    OrderedChunks run(count, threads, make);
    run.TakeAll(take);
  }

 private:
  OrderedChunks(size_t count, int threads, const Make& make)
      : count_(count), make_(make), slots_(size_t(2 * threads)), made_(slots_.size(), false) {
    try {
      for (int t = 0; t < threads; ++t) pool_.emplace_back(&OrderedChunks::MakeAll, this, t);
    } catch (const std::exception&) {
      // No more threads can be started: those that run do the work.
    }
  }
  ~OrderedChunks() {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      stop_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : pool_) t.join();
  }

  void MakeAll(int thread) {
    for (;;) {
      std::unique_lock<std::mutex> hold(lock_);
      changed_.wait(hold,
                    [&] { return stop_ || next_ >= count_ || next_ < taken_ + slots_.size(); });
      if (stop_ || next_ >= count_) return;
      const size_t index = next_++;
      hold.unlock();
      try {
        make_(index, slots_[index % slots_.size()], thread);
      } catch (...) {
        Fail(std::current_exception());
        return;
      }
      hold.lock();
      made_[index % slots_.size()] = true;
      changed_.notify_all();
    }
  }

  void TakeAll(const Take& take) {
    if (pool_.empty()) {  // no thread could be started: make them here
      for (size_t i = 0; i < count_; ++i) {
        make_(i, slots_[0], 0);
        if (!take(i, slots_[0])) return;
      }
      return;
    }
    for (size_t i = 0; i < count_; ++i) {
      const size_t slot = i % slots_.size();
      {
        std::unique_lock<std::mutex> hold(lock_);
        changed_.wait(hold, [&] { return failure_ || made_[slot]; });
        if (failure_) std::rethrow_exception(failure_);
      }
      const bool more = take(i, slots_[slot]);
      const std::lock_guard<std::mutex> hold(lock_);
      made_[slot] = false;
      ++taken_;
      changed_.notify_all();
      if (!more) return;
    }
  }

  void Fail(std::exception_ptr failure) {
    const std::lock_guard<std::mutex> hold(lock_);
    if (!failure_) failure_ = failure;
    stop_ = true;
    changed_.notify_all();
  }

  const size_t count_;
  const Make& make_;
  std::vector<Chunk> slots_;
  std::vector<bool> made_;
  std::mutex lock_;
  std::condition_variable changed_;
  size_t next_ = 0, taken_ = 0;
  bool stop_ = false;
  std::exception_ptr failure_;
  std::vector<std::thread> pool_;  // last: started once everything else exists
};
