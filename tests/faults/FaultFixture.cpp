/*
 * Implements the fault-test helpers: a pump that drives the headless platform's event loop, a
 * socket peer driven by hand, a forked child with a pipe back to the test, and the relay daemon as
 * a child whose standard output is read for its port. RawPeer's waits and send retries all go
 * through PumpUntil or HP().WaitForEvents, so the game's own sockets keep being served while a
 * peer waits. Relayd::Start must succeed before Port() is nonzero, and Stop and the destructors
 * reap every child with waitpid. FaultTest::SetUp rebuilds the game's shared state and TearDown
 * puts the client, server window and game port back.
 */
#include "FaultFixture.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "common/State.h"
#include "core/GameData.h"
#include "flow/Startup.h"
#include "net/Client.h"
#include "net/Protocol.h"
#include "net/Server.h"
#include "screens/Canvas.h"
#include "screens/Sheets.h"

// done() is checked before each wait and once more after the last, so a condition met during the
// final wait still counts.
bool PumpUntil(const std::function<bool()>& done, int steps) {
  for (int i = 0; i < steps; ++i) {
    if (done()) return true;
    HP().WaitForEvents(20);
  }
  return done();
}

bool ChildProcess::Start(const std::function<void(int tell)>& run) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  // Flushing stdio before fork keeps buffered output from being copied into the child.
  std::fflush(nullptr);
  pid_ = ::fork();
  if (pid_ < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return false;
  }
  if (pid_ == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::close(fds[0]);
    // _exit after run skips the atexit handlers and static destructors the child inherited from
    // the test process.
    run(fds[1]);
    ::_exit(0);
  }
  ::close(fds[1]);
  // The parent's copy of the write end was closed above, so a read on heard_ sees end of file once
  // the child is gone.
  heard_ = fds[0];
  return true;
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (heard_ >= 0) ::close(heard_);
}

// connect blocks; O_NONBLOCK is set only afterwards, so it governs the later sends and reads.
// TCP_NODELAY sends short lines at once.
bool RawPeer::Connect(int port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    Close();
    return false;
  }
  int one = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
  return true;
}

void RawPeer::Send(const std::string& line) { SendRaw(net::EncodeText(line) + "\r\n"); }

void RawPeer::SendRaw(const std::string& bytes) {
  std::size_t done = 0;
  while (fd_ >= 0 && done < bytes.size()) {
    // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE, and that error
    // ends the loop.
    ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      HP().WaitForEvents(5);   // let the server read what fills the socket
      // Reading here also empties this socket's receive side while the send waits for room.
      Poll();
    } else {
      break;
    }
  }
}

bool RawPeer::Poll() {
  if (fd_ < 0) return false;
  char buf[8192];
  for (;;) {
    ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n > 0) {
      pending_.append(buf, static_cast<std::size_t>(n));
      continue;
    }
    // recv returning 0 is an orderly close; errors other than EAGAIN and EINTR also mark the peer
    // closed.
    if (n == 0 || (errno != EAGAIN && errno != EINTR)) closed = true;
    break;
  }
  std::size_t end;
  // A partial line stays in pending_ until its CR LF arrives: "OK 1\r\nWA" yields "OK 1" and keeps
  // "WA".
  while ((end = pending_.find("\r\n")) != std::string::npos) {
    std::string line = net::DecodeLine(pending_.substr(0, end));
    pending_.erase(0, end + 2);
    if (!line.empty()) lines.push_back(std::move(line));
  }
  return !closed;
}

// Pumping stops early on close, but the result is re-checked with done(), so a close without the
// condition gives false.
bool RawPeer::WaitFor(const std::function<bool()>& done) {
  return PumpUntil([&] {
    Poll();
    return done() || closed;
  }) && done();
}

// Every line received so far is searched, so a line heard before the call already satisfies it.
bool RawPeer::WaitLine(const std::string& line) {
  return WaitFor([&] {
    for (const auto& l : lines)
      if (l == line) return true;
    return false;
  });
}

bool RawPeer::WaitClosed() {
  return PumpUntil([&] {
    Poll();
    return closed;
  });
}

void RawPeer::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::string Relayd::Path() { return std::string(TARVELO_TOOLS_DIR) + "/relayd"; }

bool Relayd::Start() { return Start({}); }

bool Relayd::Start(const std::vector<std::string>& options) {
  // A missing or non-executable relay gives false before any fork.
  if (::access(Path().c_str(), X_OK) != 0) return false;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  pid_ = ::fork();
  if (pid_ < 0) return false;
  if (pid_ == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);   // a test that is killed takes its relay with it
    ::dup2(fds[1], 1);
    // Port 0 lets the system choose; the real port is learned from the relay's log line.
    std::vector<std::string> args{Path(), "--port", "0"};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  out_ = fds[0];
  ::fcntl(out_, F_SETFL, ::fcntl(out_, F_GETFL) | O_NONBLOCK);
  // Up to 2000 tries 5 ms apart, about ten seconds of real time.
  for (int i = 0; i < 2000 && port_ == 0; ++i) {
    Read();
    if (port_ != 0) break;
    // A relay that did not take its options has ended already.
    int status = 0;
    // A relay that exited is reaped here and pid_ cleared, so neither Stop nor the destructor
    // signals it.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return port_ != 0;
}

void Relayd::Read() {
  char buf[4096];
  for (ssize_t n; out_ >= 0 && (n = ::read(out_, buf, sizeof buf)) > 0;) pending_.append(buf, static_cast<std::size_t>(n));
  std::size_t nl;
  while ((nl = pending_.find('\n')) != std::string::npos) {
    log_.push_back(pending_.substr(0, nl));
    pending_.erase(0, nl + 1);
    const std::string prefix = "listening on port ";
    // "listening on port 40123" sets port_ to 40123.
    if (log_.back().rfind(prefix, 0) == 0) port_ = std::stoi(log_.back().substr(prefix.size()));
  }
}

const std::vector<std::string>& Relayd::Log() {
  Read();
  return log_;
}

int Relayd::Stop(int sig) {
  if (pid_ <= 0) return -1;
  ::kill(pid_, sig);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  // Reading after waitpid collects lines the relay wrote just before it ended.
  Read();
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Relayd::~Relayd() {
  if (pid_ > 0) Stop(SIGKILL);
  if (out_ >= 0) ::close(out_);
}

// The count includes "." and ".." and the descriptor opendir holds, so only a difference between
// two calls means anything.
int OpenDescriptors() {
  int n = 0;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (::readdir(d) != nullptr) ++n;
    ::closedir(d);
  }
  return n;
}

void FaultTest::SetUp() {
  // HostileServerTest calls SetUp again for each case after HP().Reset(), so SetUp must rebuild
  // everything itself.
  ResetAllState();
  InitGameData();
  SizeSheetsBlank();
  ResetCanvas();
  net::SetGamePort(0);
  HP().StartTimer(1000, NetTimeTick);
  // 60 * 60 * 1000 ms is one hour on the platform's clock.
  HP().SetDeadlineMs(60 * 60 * 1000);
}

void FaultTest::TearDown() {
  // Clearing onIdle keeps a hook set by one test from running in the next.
  HP().onIdle = nullptr;
  CloseClient();
  CloseServerWindow();
  net::SetGamePort(kServerPort);
}
