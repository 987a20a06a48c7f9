#pragma once

// A FIFO or a socket at a path, with a thread of its own reading whatever a program writes
// to it, so that a test can see the bytes arrive where the path is.

#include <memory>
#include <string>
#include <thread>

class Receiver {
 public:
  // False with a message in `error` when the FIFO or socket cannot be made.
  static std::unique_ptr<Receiver> Fifo(const std::string& path, std::string& error);
  static std::unique_ptr<Receiver> Socket(const std::string& path, std::string& error);
  ~Receiver();
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;

  // Everything received, once the writing program has ended; also ends the reading when no
  // writer ever came.
  std::string Finish();

 private:
  Receiver() = default;
  void ReadAll(int fd);

  int readFd_ = -1;   // the FIFO's read end, or the listening socket
  int holdFd_ = -1;   // FIFO: a write end held open, so that the reader sees no end early
  int stopFd_ = -1;   // socket: closed to stop waiting for a connection
  int stopEnd_ = -1;  // its other end, waited on
  std::thread reader_;
  std::string received_;
};
