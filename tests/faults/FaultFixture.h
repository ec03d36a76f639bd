// What the fault tests share: a clean game on the headless platform, a player made
// of a bare POSIX socket (so it can live in another process and die there), and the
// relay daemon started as a child process.
#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "support/Headless.h"

// Runs the game's event loop (real sockets, virtual clock) until done() holds.
bool PumpUntil(const std::function<bool()>& done, int steps = 4000);

// A player's end of a connection, driven by hand: blocking connect, non-blocking
// reads. Lines go out in Shift-JIS with CR LF; lines in are decoded and kept.
class RawPeer {
 public:
  RawPeer() = default;
  RawPeer(const RawPeer&) = delete;
  RawPeer& operator=(const RawPeer&) = delete;
  ~RawPeer() { Close(); }

  bool Connect(int port);
  void Send(const std::string& line);     // CR LF added
  void SendRaw(const std::string& bytes);
  // Reads whatever has arrived; false once the other end has closed.
  bool Poll();
  // Pumps the game's events and reads until done() holds or the connection ends.
  bool WaitFor(const std::function<bool()>& done);
  bool WaitLine(const std::string& line);
  bool WaitClosed();
  void Close();
  int Fd() const { return fd_; }

  std::vector<std::string> lines;   // decoded, empty lines left out
  bool closed = false;

 private:
  int fd_ = -1;
  std::string pending_;
};

// build/tools/relayd as a child process on a port of the system's choosing.
class Relayd {
 public:
  Relayd() = default;
  Relayd(const Relayd&) = delete;
  Relayd& operator=(const Relayd&) = delete;
  ~Relayd();
  static std::string Path();
  // False when the program is missing or did not start listening.
  bool Start();
  // The same with options after "--port 0" (false at once when it refuses them).
  bool Start(const std::vector<std::string>& options);
  int Port() const { return port_; }
  // Sends the signal and waits; the exit code, or -1 when a signal ended it.
  int Stop(int signal);
  const std::vector<std::string>& Log();

 private:
  void Read();
  int pid_ = -1, out_ = -1, port_ = 0;
  std::string pending_;
  std::vector<std::string> log_;
};

// A process of the test's own, made by fork: run(tell) runs in the child with the write
// end of a pipe to the test and does not return (the child ends when it does). The child
// dies with the test, and is killed (SIGKILL) and reaped when the object goes.
class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();
  // False when the pipe or the process could not be made.
  bool Start(const std::function<void(int tell)>& run);
  pid_t Pid() const { return pid_; }
  // The test's end of the pipe.
  int Heard() const { return heard_; }

 private:
  pid_t pid_ = -1;
  int heard_ = -1;
};

// Open file descriptors of this process: a connection that is never closed shows here.
int OpenDescriptors();

// A fresh game: state, tables, blank sheets and canvas, the one-second NetTime counter,
// and a deadline so that a wait that never ends fails instead of hanging.
class FaultTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};
