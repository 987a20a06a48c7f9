#include "host/output_path.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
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

bool Fail(const std::string& name, const std::string& what, int code, std::string& error) {
  error = name + ": " + what + ": " + std::strerror(code);
  return false;
}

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
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }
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
        return true;
      }
      if (errno != EEXIST) return false;
    }
    return false;
  }
  int Fd() const { return fd_; }
  // Closes the file and renames it to `destination`; false with errno.
  bool Commit(const std::string& destination) {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 || ::rename(path_.c_str(), destination.c_str()) != 0) return false;
    path_.clear();
    return true;
  }

 private:
  int fd_ = -1;
  std::string path_;
};

// The mode and owner of the file being replaced, given to its replacement. The owner first:
// changing it clears the set-user-ID and set-group-ID bits. Only a privileged process may
// give a file away, so that refusal is no failure.
bool KeepModeAndOwner(int fd, const struct stat& replaced) {
  if (::fchown(fd, replaced.st_uid, replaced.st_gid) != 0 && errno != EPERM) return false;
  return ::fchmod(fd, replaced.st_mode & 07777) == 0;
}

// Nothing is allocated while the temporary file exists, so that memory running out cannot
// stop the program with the file left behind.
bool ReplaceAtomically(const std::string& name, const Destination& destination,
                       std::span<const uint8_t> bytes, std::string& error) {
  const char* failed = nullptr;
  int reason = 0;
  {
    const HeldSignals held;  // outlives the temporary file, so that it is removed before a stop
    TemporaryFile temporary;
    if (!temporary.Create(destination.path, destination.exists ? 0600 : 0666))
      failed = "cannot create a temporary file beside it";
    else if ((destination.exists && !KeepModeAndOwner(temporary.Fd(), destination.status)) ||
             !WriteAll(temporary.Fd(), bytes) || ::fsync(temporary.Fd()) != 0 ||
             !temporary.Commit(destination.path))
      failed = "cannot write";
    reason = errno;
  }
  return failed == nullptr || Fail(name, failed, reason, error);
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

// A device, FIFO or socket takes the bytes as they come: there is no file to replace, and no
// temporary one to leave behind, so a stop is not held back (a FIFO may block on its reader).
bool WriteDirectly(const std::string& name, const Destination& destination,
                   std::span<const uint8_t> bytes, std::string& error) {
  const mode_t type = destination.status.st_mode;
  const int fd = S_ISSOCK(type) ? ConnectSocket(destination.path)
                 : S_ISFIFO(type)
                     ? OpenFifo(destination.path)
                     : ::open(destination.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 && S_ISFIFO(type) && errno == ENXIO) {
    error = name + ": cannot write: the FIFO has no reader";
    return false;
  }
  if (fd < 0) return Fail(name, "cannot open", errno, error);
  const bool written = WriteAll(fd, bytes);
  const int code = errno;
  if (::close(fd) != 0 && written) return Fail(name, "cannot write", errno, error);
  return written || Fail(name, "cannot write", code, error);
}

}  // namespace

bool WriteOutputPath(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
  Destination destination;
  if (!Resolve(path, destination)) return Fail(path, "cannot write", errno, error);
  // A link's target is named too, where the failure is the target's.
  const std::string name =
      destination.path == path ? path : path + " (a link to " + destination.path + ")";
  const mode_t type = destination.status.st_mode;
  if (!destination.exists || S_ISREG(type))
    return ReplaceAtomically(name, destination, bytes, error);
  if (S_ISDIR(type)) {
    error = name + ": cannot write over a folder";
    return false;
  }
  return WriteDirectly(name, destination, bytes, error);
}
