// What the network tests share: a clean game state on the headless platform with
// the one-second NetTime counter running, and a bare wire peer that speaks the line
// protocol by hand (a player's copy, or a server, as a test needs).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/Protocol.h"
#include "platform/Platform.h"
#include "support/Headless.h"

// Runs the event loop until done() holds (false when it never did).
bool RunUntil(const std::function<bool()>& done, int steps = 3000);

// One end of a connection driven by the test: lines out with CR LF in Shift-JIS,
// lines in decoded and kept in order.
struct WirePeer {
  std::unique_ptr<plat::TcpConnection> conn;
  net::LineFramer framer;
  std::vector<std::string> lines;
  std::string bytes;     // everything received, raw
  bool connected = false, closed = false, failed = false;
  std::function<void(const std::string&)> onLine;

  void Attach(std::unique_ptr<plat::TcpConnection> c);
  void Connect(int port);
  // Connects and waits until the server's NEW line has come; false if it never does.
  bool Join(int port);
  void Send(const std::string& line);    // one line, CR LF added
  void SendBytes(const std::string& raw);
  bool WaitLines(std::size_t n);
  bool WaitFor(const std::string& line);
  bool WaitGone();
  // The lines received from index `from` on.
  std::vector<std::string> From(std::size_t from) const;
};

// A stand-in server for the game's own client: one listener, the game's connection
// accepted into a wire peer.
struct FakeServer {
  std::unique_ptr<plat::TcpListener> listener;
  std::unique_ptr<WirePeer> peer;
  void Open();
  // Connects the game's client (net::ConnectClient) and waits until it is in.
  bool AcceptGame();
  // The lines received so far, without the empty line that follows each.
  std::vector<std::string> Received() const;
};

// The relay daemon build/tools/relayd run as a child process on a port of the
// system's choosing, its standard output read line by line.
struct RelaydProcess {
  int pid = -1;
  int out = -1;   // read end of its standard output
  int port = 0;
  std::string pending;
  std::vector<std::string> log;

  static std::string Path();
  // Starts it with the given arguments; false when it could not be started.
  bool Start(const std::vector<std::string>& args = {"--port", "0"});
  // Starts it and waits until it listens (its port known); false when it does not.
  bool Listen(const std::vector<std::string>& args = {"--port", "0"});
  // The value of a log line that starts with prefix, as a number (0 when none came).
  int LoggedNumber(const std::string& prefix);
  // Reads what it has written so far (never blocks).
  void Read();
  // Runs the event loop until a log line contains text.
  bool WaitLog(const std::string& text);
  // Sends a signal and waits for the exit; returns the exit code (-1 when killed).
  int Stop(int signal);
  int Wait();
  ~RelaydProcess();
};

// A player over a plain socket on the real clock, for the relay daemon (which runs in
// real time in its own process): lines out in Shift-JIS with CR LF, lines in decoded
// (empty lines left out). Waits are bounded in real milliseconds.
struct LivePlayer {
  int fd = -1;
  std::string pending;
  std::string raw;   // every byte received
  std::vector<std::string> lines;
  bool gone = false;

  LivePlayer() = default;
  LivePlayer(const LivePlayer&) = delete;
  LivePlayer& operator=(const LivePlayer&) = delete;
  LivePlayer(LivePlayer&& o) noexcept;
  ~LivePlayer() { Close(); }

  bool Connect(int port);
  // Connects and sends "ROOM" code first (none for an empty code).
  bool Enter(int port, const std::string& code);
  void Send(const std::string& line);
  void SendRaw(const std::string& bytes);
  // Reads what arrives within ms; false once the relay has closed the connection.
  bool Poll(int ms = 0);
  bool WaitFor(const std::function<bool()>& done, int ms = 5000);
  bool WaitLine(const std::string& line, int ms = 5000);
  // The first line from index `from` on that starts with prefix (empty when none came).
  std::string WaitPrefix(const std::string& prefix, std::size_t from = 0, int ms = 5000);
  bool WaitGone(int ms = 5000);
  bool Has(const std::string& line) const;
  void Close();
};

// Polls every player once for up to ms in all.
void PollAll(std::vector<LivePlayer*> players, int ms);

class NetTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};
