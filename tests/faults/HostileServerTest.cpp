// A hostile server, a process of its own, against the game waiting at a barrier: an
// endless line, thousands of over-long lines, a flood of long chat lines. The game
// tells its player once (even when a message box lets events run underneath it, as
// the desktop's does), keeps its memory bounded, and a flood never holds the barrier.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

#include "FaultFixture.h"
#include "common/State.h"
#include "net/Client.h"
#include "net/Protocol.h"

namespace {

// Writes pieces from `next` (empty: the script is over) to the game's connection until
// it is over or the game has closed; then waits to be killed.
[[noreturn]] void Serve(int tell, const std::function<std::string(int)>& next) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, 1) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    ::_exit(1);
  const int port = ntohs(a.sin_port);
  if (::write(tell, &port, sizeof port) != sizeof port) ::_exit(2);
  const int c = ::accept(listener, nullptr, nullptr);
  for (int i = 0;; ++i) {
    const std::string piece = next(i);
    if (piece.empty()) break;
    if (::send(c, piece.data(), piece.size(), MSG_NOSIGNAL) < 0) break;
  }
  for (;;) ::pause();
}

struct HostileServer {
  ChildProcess child;
  int port = 0;
  bool Start(std::function<std::string(int)> next) {
    return child.Start([&](int tell) { Serve(tell, next); }) &&
           ::read(child.Heard(), &port, sizeof port) == sizeof port;
  }
};

// The peak of this process's resident memory since the last reset, in KiB.
long PeakKiB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == "VmHWM:") {
      status >> value;
      return value;
    }
    status.ignore(1 << 16, '\n');
  }
  return 0;
}
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

std::string FullWidthText(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "ａ";
  return s;
}

TEST_F(FaultTest, AHostileServerNeitherCrashesNorHoldsTheGame) {
  const std::string flood = net::EncodeText("SAY2 ＦＬＯＯＤ＿ＦＬＯＯＤ " + FullWidthText(1000) + " 1") + "\r\n";
  struct Case {
    const char* name;
    std::function<std::string(int)> script;
    bool lost;   // the game gives the server up (else the barrier passes)
  } cases[] = {
      {"a 64 MiB line", [](int i) { return i < 64 ? std::string(1 << 20, 'q') : std::string(); }, true},
      {"5000 over-long lines",
       [](int i) { return i < 5000 ? std::string(5000, 'q') + "\r\n" : std::string(); }, true},
      {"1000 chat lines of 1000 characters",
       [&flood](int i) {
         if (i < 1000) return flood;
         return i == 1000 ? net::EncodeText(std::string("OK ") + kPhaseReady) + "\r\n" : std::string();
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HP().Reset();
    SetUp();
    HostileServer server;
    ASSERT_TRUE(server.Start(c.script));
    Flow.NetRole = Role::Client;
    Flow.OwnSlot = 1;
    Seats.SeatActive[0] = SeatKind::Human;
    Seats.SeatActive[1] = SeatKind::Remote;
    net::ConnectClient("127.0.0.1", server.port);
    ASSERT_TRUE(PumpUntil([] { return net::ClientConnected(); }));
    Flow.ScreenState = Screen::Playing;
    // A message box lets events run underneath it, as the desktop's does.
    int depth = 0, deepest = 0;
    HP().onModal = [&] {
      deepest = std::max(deepest, ++depth);
      for (int i = 0; i < 50; ++i) HP().WaitForEvents(10);
      --depth;
    };
    HP().SetDeadlineMs(HP().NowMs() + 10 * 60 * 1000);
    ResetPeak();
    const long before = PeakKiB();
    const std::int64_t start = HP().NowMs();
    AwaitPhase(kPhaseReady);
    for (int i = 0; i < 50; ++i) HP().WaitForEvents(10);
    HP().onModal = nullptr;

    EXPECT_LT(PeakKiB() - before, 32 * 1024) << "KiB more at the peak";
    EXPECT_LE(Net.ClientLineBuffer.size(), kMaxLineBytes);
    if (c.lost) {
      ASSERT_EQ(HP().Boxes().size(), 1u);
      EXPECT_EQ(HP().Boxes()[0].text, "サーバーから切断されました");
      EXPECT_EQ(deepest, 1);
      EXPECT_FALSE(net::ClientOpen());
    } else {
      EXPECT_TRUE(HP().Boxes().empty());
      EXPECT_EQ(Net.AgreedPhase, kPhaseReady);
      // A second at most of speech: the latest line is shown at once, cut to what its
      // panel shows, and so is the name.
      EXPECT_LT(HP().NowMs() - start, 1000);
      EXPECT_EQ(Seats.SeatName[1], "ＦＬＯＯＤ＿ＦＬ");
    }
    TearDown();
  }
}

}  // namespace
