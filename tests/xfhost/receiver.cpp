/*
 * Collects the bytes a program writes to a FIFO or a Unix socket. The two factory functions set up
 * the descriptors and start a thread that appends to received_ until the input ends. Finish closes
 * whatever could keep that thread waiting, joins it and only then reads received_, so the join is
 * what makes the unlocked string usable from the test's thread.
 */
#include "xfhost/receiver.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

std::string Reason(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

}  // namespace

void Receiver::ReadAll(int fd) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A signal merely interrupts the read, so it is tried again; end of input and other errors end
    // the collecting.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    received_.append(buffer, size_t(n));
  }
}

std::unique_ptr<Receiver> Receiver::Fifo(const std::string& path, std::string& error) {
  std::unique_ptr<Receiver> r(new Receiver);
  // The read end opens without waiting for a writer; holding a write end too keeps the reads
  // from ending before the program has opened its own.
  if (::mkfifo(path.c_str(), 0600) != 0 ||
      (r->readFd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK)) < 0 ||
      (r->holdFd_ = ::open(path.c_str(), O_WRONLY)) < 0 || ::fcntl(r->readFd_, F_SETFL, 0) != 0) {
    error = Reason(path);
    return nullptr;
  }
  r->reader_ = std::thread([raw = r.get()] { raw->ReadAll(raw->readFd_); });
  return r;
}

std::unique_ptr<Receiver> Receiver::Socket(const std::string& path, std::string& error) {
  std::unique_ptr<Receiver> r(new Receiver);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The terminating zero has to fit too, so a path that exactly fills sun_path is refused, and the
  // copy below can take size + 1 bytes.
  if (path.size() >= sizeof address.sun_path) {
    error = path + ": too long for a socket";
    return nullptr;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  int stop[2];
  if ((r->readFd_ = ::socket(AF_UNIX, SOCK_STREAM, 0)) < 0 ||
      ::bind(r->readFd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(r->readFd_, 1) != 0 || ::pipe(stop) != 0) {
    error = Reason(path);
    return nullptr;
  }
  r->stopEnd_ = stop[0];
  r->stopFd_ = stop[1];
  r->reader_ = std::thread([raw = r.get()] {
    pollfd waits[2] = {{raw->readFd_, POLLIN, 0}, {raw->stopEnd_, POLLIN, 0}};
    while (::poll(waits, 2, -1) < 0 && errno == EINTR) {
    }
    // A connection made before the stop is taken first.
    if (!(waits[0].revents & POLLIN)) return;
    const int connection = ::accept(raw->readFd_, nullptr, nullptr);
    if (connection < 0) return;
    raw->ReadAll(connection);
    ::close(connection);
  });
  return r;
}

std::string Receiver::Finish() {
  if (holdFd_ >= 0) ::close(holdFd_);
  holdFd_ = -1;
  // Closing the write end raises a hang-up on stopEnd_, which poll reports without any byte being
  // sent.
  if (stopFd_ >= 0) ::close(stopFd_);  // wakes the wait for a connection
  stopFd_ = -1;
  if (reader_.joinable()) reader_.join();
  return received_;
}

Receiver::~Receiver() {
  // Joins the thread first, since it uses readFd_ and stopEnd_. After an earlier Finish this does
  // nothing more, because the closed descriptors are reset to -1.
  Finish();
  for (int fd : {readFd_, stopFd_, stopEnd_})
    if (fd >= 0) ::close(fd);
}
