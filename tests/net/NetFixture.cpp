/*
 * Helpers for the network tests. RunUntil drives the platform event loop until a condition holds.
 * WirePeer speaks the line protocol by hand and collects every decoded line it receives, and
 * FakeServer accepts a game client's connection into such a peer. RelaydProcess forks the relay
 * daemon and reads its standard output as a log. Network callbacks fire only while
 * HP().WaitForEvents runs, so every wait here goes through it. NetTest resets all game state
 * before each test and closes the client and server window afterwards.
 */
#include "NetFixture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "common/State.h"
#include "core/GameData.h"
#include "flow/Startup.h"
#include "net/Client.h"
#include "net/Server.h"
#include "screens/Canvas.h"
#include "screens/Sheets.h"

// Each step waits up to 20 ms for events. The condition is checked once more after the last step,
// so a condition met during the final wait still counts.
bool RunUntil(const std::function<bool()>& done, int steps) {
  for (int i = 0; i < steps; ++i) {
    if (done()) return true;
    HP().WaitForEvents(20);
  }
  return done();
}

void WirePeer::Attach(std::unique_ptr<plat::TcpConnection> c) {
  conn = std::move(c);
  // The state is read at once because a connection taken from Accept may already be open and never
  // fire onConnect.
  connected = conn->IsConnected();
  conn->onConnect = [this] { connected = true; };
  // bytes keeps the raw stream for prefix checks. The framer holds a partial line across chunks,
  // so a line split over two reads is decoded only once it is complete.
  conn->onData = [this](const std::string& b) {
    bytes += b;
    std::vector<std::string> raw;
    framer.Append(b, raw);
    for (auto& r : raw) {
      lines.push_back(net::DecodeLine(r));
      if (onLine) onLine(lines.back());
    }
  };
  conn->onClose = [this] { closed = true; };
  conn->onError = [this](const std::string&) { failed = true; };
}

void WirePeer::Connect(int port) {
  Attach(plat::P().NewClient());
  conn->Connect("127.0.0.1", port);
}

// A close or error before any line ends the wait early. The result is true only when the first
// line begins with "NEW ".
bool WirePeer::Join(int port) {
  Connect(port);
  return RunUntil([this] { return !lines.empty() || closed || failed; }) && !lines.empty() &&
         lines[0].rfind("NEW ", 0) == 0;
}

// Send encodes the line and adds kCrLf. SendBytes passes raw bytes through unchanged.
void WirePeer::Send(const std::string& line) { conn->Send(net::EncodeText(line) + kCrLf); }

void WirePeer::SendBytes(const std::string& raw) { conn->Send(raw); }

bool WirePeer::WaitLines(std::size_t n) {
  return RunUntil([this, n] { return lines.size() >= n; });
}

bool WirePeer::WaitFor(const std::string& line) {
  return RunUntil([this, &line] {
    for (const auto& l : lines)
      if (l == line) return true;
    return false;
  });
}

bool WirePeer::WaitGone() {
  return RunUntil([this] { return closed || failed; });
}

// A start past the end gives an empty list; for example, From(5) on three lines returns nothing.
std::vector<std::string> WirePeer::From(std::size_t from) const {
  return from < lines.size() ? std::vector<std::string>(lines.begin() + static_cast<long>(from), lines.end())
                             : std::vector<std::string>{};
}

void FakeServer::Open() {
  peer = std::make_unique<WirePeer>();
  listener = HP().NewListener();
  listener->Listen(0);
  // Each accepted connection replaces the peer's previous one, so only the latest is heard.
  listener->onConnectionRequest = [this] { peer->Attach(listener->Accept()); };
}

bool FakeServer::AcceptGame() {
  net::ConnectClient("127.0.0.1", listener->LocalPort());
  return RunUntil([this] { return peer->conn && net::ClientConnected(); });
}

// Empty lines are dropped, such as the blank line that follows ROOM.
std::vector<std::string> FakeServer::Received() const {
  std::vector<std::string> out;
  for (const auto& l : peer->lines)
    if (!l.empty()) out.push_back(l);
  return out;
}

std::string RelaydProcess::Path() { return std::string(TARVELO_TOOLS_DIR) + "/relayd"; }

bool RelaydProcess::Start(const std::vector<std::string>& args) {
  int fds[2];
  if (::pipe(fds) != 0) return false;
  pid = ::fork();
  if (pid < 0) return false;
  // In the child, stdout is routed into the pipe. The args are copied so data() yields the
  // non-const char* that execv needs, and 127 is the exit code if exec fails.
  if (pid == 0) {
    ::dup2(fds[1], 1);
    ::close(fds[0]);
    ::close(fds[1]);
    std::string path = Path();
    std::vector<char*> argv{path.data()};
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(path.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  out = fds[0];
  ::fcntl(out, F_SETFL, ::fcntl(out, F_GETFL) | O_NONBLOCK);
  return true;
}

void RelaydProcess::Read() {
  if (out < 0) return;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(out, buf, sizeof buf);
    if (n <= 0) break;
    pending.append(buf, static_cast<std::size_t>(n));
  }
  std::size_t nl;
  // A trailing line without a newline stays in pending until the rest arrives. The "listening on
  // port " line sets port.
  while ((nl = pending.find('\n')) != std::string::npos) {
    log.push_back(pending.substr(0, nl));
    pending.erase(0, nl + 1);
    const std::string prefix = "listening on port ";
    if (log.back().rfind(prefix, 0) == 0) port = std::stoi(log.back().substr(prefix.size()));
  }
}

bool RelaydProcess::WaitLog(const std::string& text) {
  // The relay answers in real time: give it real time, in small steps.
  for (int i = 0; i < 1000; ++i) {
    Read();
    for (const auto& l : log)
      if (l.find(text) != std::string::npos) return true;
    HP().WaitForEvents(5);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

bool RelaydProcess::Listen(const std::vector<std::string>& args) {
  if (!Start(args)) return false;
  // This polls for the port line for up to roughly 2000 × 2 ms. Unlike WaitLog, it does not pump
  // game events.
  for (int i = 0; i < 2000 && port == 0; ++i) {
    Read();
    if (port == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return port != 0;
}

int RelaydProcess::LoggedNumber(const std::string& prefix) {
  Read();
  for (const auto& l : log)
    if (l.rfind(prefix, 0) == 0) return std::atoi(l.c_str() + prefix.size());
  return 0;
}

// Returns the exit code, or -1 after a signal or when nothing runs. Resetting pid keeps the
// destructor from killing it again, and the final Read collects the last log lines.
int RelaydProcess::Wait() {
  if (pid <= 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  pid = -1;
  Read();
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RelaydProcess::Stop(int sig) {
  if (pid <= 0) return -1;
  ::kill(pid, sig);
  return Wait();
}

RelaydProcess::~RelaydProcess() {
  if (pid > 0) Stop(SIGKILL);
  if (out >= 0) ::close(out);
}

void NetTest::SetUp() {
  ResetAllState();
  InitGameData();
  SizeSheetsBlank();
  ResetCanvas();
  // The game port stays 0 during each test; TearDown puts back kServerPort.
  net::SetGamePort(0);
  // NetTime: the one-second counter the barrier's resend is timed by.
  HP().StartTimer(1000, NetTimeTick);
  // A wait that never ends fails the test instead of hanging it.
  HP().SetDeadlineMs(30 * 60 * 1000);
}

void NetTest::TearDown() {
  HP().onIdle = nullptr;
  HP().onModal = nullptr;
  CloseClient();
  CloseServerWindow();
  net::SetGamePort(kServerPort);
}

