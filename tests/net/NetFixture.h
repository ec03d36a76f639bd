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
#include "support/LivePlayer.h"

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

class NetTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};
