#include "host/output_stream.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>

#include "host/held_signals.h"

namespace {

namespace fs = std::filesystem;

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

bool WriteAllAt(int fd, uint64_t offset, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

bool Fail(const std::string& name, const std::string& what, int code, std::string& error) {
  error = name + ": " + what + ": " + std::strerror(code);
  return false;
}

// The temporary files that exist now, by name, for RemoveUnfinishedOutputs to reach without
// allocating. A stream that finds no free slot still works; only that last resort misses it.
class UnfinishedFiles {
 public:
  int Add(const std::string& path) {
    if (path.size() >= sizeof(Slot::path)) return -1;
    for (int i = 0; i < kSlots; ++i) {
      int expected = kFree;
      if (!slots_[i].state.compare_exchange_strong(expected, kFilling)) continue;
      std::memcpy(slots_[i].path, path.c_str(), path.size() + 1);
      slots_[i].state = kLive;
      return i;
    }
    return -1;
  }
  void Remove(int slot) {
    if (slot >= 0) slots_[slot].state = kFree;
  }
  void UnlinkAll() {
    for (Slot& slot : slots_)
      if (slot.state == kLive) ::unlink(slot.path);
  }

 private:
  static constexpr int kSlots = 16;
  enum : int { kFree, kFilling, kLive };
  struct Slot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX];
  };
  Slot slots_[kSlots];
};

UnfinishedFiles unfinished;

// Where the bytes go: the path itself, or the final target of a symbolic link.
struct Destination {
  std::string path;
  bool exists = false;
  struct stat status {};
};

// The file a dangling link would create, as opening it for writing would; false with errno.
bool DanglingTarget(const std::string& link, Destination& destination) {
  fs::path at(link);
  for (int hop = 0; hop < 40; ++hop) {  // the kernel's own limit
    char target[PATH_MAX];
    const ssize_t size = ::readlink(at.c_str(), target, sizeof target);
    if (size < 0) return false;
    const fs::path next(std::string(target, size_t(size)));
    at = next.is_absolute() ? next : at.parent_path() / next;
    struct stat status {};
    if (::lstat(at.c_str(), &status) != 0) {
      if (errno != ENOENT) return false;
      destination.path = at.string();
      return true;
    }
    if (!S_ISLNK(status.st_mode)) {
      errno = ENOENT;  // a link in the folders on the way is what dangles
      return false;
    }
  }
  errno = ELOOP;
  return false;
}

// False with errno when the path cannot be looked at.
bool Resolve(const std::string& path, Destination& destination) {
  destination.path = path;
  if (::lstat(path.c_str(), &destination.status) != 0) return errno == ENOENT;
  destination.exists = true;
  if (!S_ISLNK(destination.status.st_mode)) return true;
  if (::stat(path.c_str(), &destination.status) != 0) {
    destination.exists = false;
    return errno == ENOENT && DanglingTarget(path, destination);
  }
  // Anything but a regular file is opened through the link, which also serves the links of
  // /proc such as /dev/stdout; a regular file is replaced where it is.
  if (!S_ISREG(destination.status.st_mode)) return true;
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return false;
  destination.path = real;
  ::free(real);
  return true;
}

// A temporary file beside its destination, removed unless it was renamed into place.
class TemporaryFile {
 public:
  ~TemporaryFile() { Remove(); }
  // A new file named after `destination`, created with `mode` less the umask; false with
  // errno. Its own name, not mkstemp's, so that the umask (or a default ACL) applies as it
  // does to any new file.
  bool Create(const fs::path& destination, mode_t mode) {
    const fs::path folder = destination.has_parent_path() ? destination.parent_path() : ".";
    thread_local std::mt19937 random{std::random_device{}()};
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = "." + destination.filename().string() + ".";
      for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
      std::string path = (folder / name).string();
      fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
      if (fd_ >= 0) {
        path_ = std::move(path);
        slot_ = unfinished.Add(path_);
        return true;
      }
      if (errno != EEXIST) return false;
    }
    return false;
  }
  int Fd() const { return fd_; }
  bool Exists() const { return !path_.empty(); }
  // Closes the file and renames it to `destination`; false with errno.
  bool Commit(const std::string& destination) {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 || ::rename(path_.c_str(), destination.c_str()) != 0) return false;
    Forget();
    return true;
  }
  // Closes and removes the file, keeping errno.
  void Remove() {
    const int code = errno;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!path_.empty()) ::unlink(path_.c_str());
    Forget();
    errno = code;
  }

 private:
  void Forget() {
    unfinished.Remove(slot_);
    slot_ = -1;
    path_.clear();
  }

  int fd_ = -1;
  std::string path_;
  int slot_ = -1;
};

// The mode and owner of the file being replaced, given to its replacement. The owner first:
// changing it clears the set-user-ID and set-group-ID bits. Only a privileged process may
// give a file away, so that refusal is no failure.
bool KeepModeAndOwner(int fd, const struct stat& replaced) {
  if (::fchown(fd, replaced.st_uid, replaced.st_gid) != 0 && errno != EPERM) return false;
  return ::fchmod(fd, replaced.st_mode & 07777) == 0;
}

// A socket file takes a connection, not open(2).
int ConnectSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int code = errno;
    ::close(fd);
    errno = code;
    return -1;
  }
  return fd;
}

// Opens a FIFO without waiting for a reader that may never come, then writes as to any pipe.
int OpenFifo(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int code = errno;
    ::close(fd);
    errno = code;
    return -1;
  }
  return fd;
}

bool HeldSignalPending() {
  sigset_t pending;
  if (::sigpending(&pending) != 0) return false;
  return sigismember(&pending, SIGINT) == 1 || sigismember(&pending, SIGTERM) == 1 ||
         sigismember(&pending, SIGHUP) == 1;
}

}  // namespace

struct OutputStream::State {
  std::string name;  // for messages: the path, and a link's target
  Destination destination;
  // The signals are held from before the temporary file exists to after it is gone, so that
  // a stop cannot leave it behind. Declared before it, so destroyed after.
  std::optional<HeldSignals> held;
  TemporaryFile temporary;
  int directFd = -1;  // a device, FIFO or socket
  // The first failure, said by Finish: what failed and the system's reason.
  std::atomic<bool> failed{false};
  std::mutex failureLock;
  const char* what = nullptr;
  int reason = 0;

  int Fd() const { return temporary.Exists() ? temporary.Fd() : directFd; }
  bool Record(const char* failure) {
    const int code = errno;
    const std::lock_guard<std::mutex> hold(failureLock);
    if (!failed) what = failure, reason = code;
    failed = true;
    return false;
  }
  // Opening a regular file (or none yet): the temporary file beside it. Nothing is allocated
  // while it exists, so that memory running out cannot leave it behind.
  bool OpenTemporary(std::string& error) {
    held.emplace();
    const char* failure = nullptr;
    if (!temporary.Create(destination.path, destination.exists ? 0600 : 0666))
      failure = "cannot create a temporary file beside it";
    else if (destination.exists && !KeepModeAndOwner(temporary.Fd(), destination.status))
      failure = "cannot write";
    if (failure == nullptr) return true;
    const int code = errno;
    temporary.Remove();
    held.reset();
    return Fail(name, failure, code, error);
  }
  // A device, FIFO or socket takes the bytes as they come: there is no file to replace, and
  // no temporary one to leave behind, so a stop is not held back (a FIFO may block on its
  // reader).
  bool OpenDirect(std::string& error) {
    const mode_t type = destination.status.st_mode;
    directFd = S_ISSOCK(type)   ? ConnectSocket(destination.path)
               : S_ISFIFO(type) ? OpenFifo(destination.path)
                                : ::open(destination.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (directFd < 0 && S_ISFIFO(type) && errno == ENXIO) {
      error = name + ": cannot write: the FIFO has no reader";
      return false;
    }
    return directFd >= 0 || Fail(name, "cannot open", errno, error);
  }
};

OutputStream::OutputStream() : state_(std::make_unique<State>()) {}

OutputStream::~OutputStream() {
  Discard();
}

bool OutputStream::Open(const std::string& path, std::string& error) {
  State& s = *state_;
  if (!Resolve(path, s.destination)) return Fail(path, "cannot write", errno, error);
  // A link's target is named too, where the failure is the target's.
  s.name = s.destination.path == path ? path : path + " (a link to " + s.destination.path + ")";
  const mode_t type = s.destination.status.st_mode;
  if (!s.destination.exists || S_ISREG(type)) return s.OpenTemporary(error);
  if (S_ISDIR(type)) {
    error = s.name + ": cannot write over a folder";
    return false;
  }
  return s.OpenDirect(error);
}

bool OutputStream::Write(std::span<const uint8_t> bytes) {
  State& s = *state_;
  if (s.failed) return false;
  return WriteAll(s.Fd(), bytes) || s.Record("cannot write");
}

bool OutputStream::Seekable() const {
  return state_->temporary.Exists();
}

bool OutputStream::WriteAt(uint64_t offset, std::span<const uint8_t> bytes) {
  State& s = *state_;
  if (s.failed) return false;
  return WriteAllAt(s.Fd(), offset, bytes) || s.Record("cannot write");
}

bool OutputStream::Stopped() const {
  return state_->held && HeldSignalPending();
}

bool OutputStream::Finish(std::string& error) {
  State& s = *state_;
  if (!s.failed && s.temporary.Exists() &&
      (::fsync(s.temporary.Fd()) != 0 || !s.temporary.Commit(s.destination.path)))
    s.Record("cannot write");
  if (!s.failed && s.directFd >= 0) {
    const int fd = s.directFd;
    s.directFd = -1;
    if (::close(fd) != 0) s.Record("cannot write");
  }
  Discard();
  return !s.failed || Fail(s.name, s.what, s.reason, error);
}

void OutputStream::Discard() {
  State& s = *state_;
  s.temporary.Remove();
  s.held.reset();
  if (s.directFd >= 0) ::close(s.directFd);
  s.directFd = -1;
}

void RemoveUnfinishedOutputs() {
  unfinished.UnlinkAll();
}
