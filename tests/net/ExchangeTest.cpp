// Whole exchanges: the host's own game and a joining player going through the
// lobby greeting, START and one throw line for line; and two copies of the game in
// two processes, joined through the relay daemon, replaying the same throw.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "NetFixture.h"
#include "common/State.h"
#include "net/Client.h"
#include "net/HostServer.h"
#include "net/Server.h"
#include "throw/Rack.h"
#include "throw/Roll.h"

namespace {

using Strings = std::vector<std::string>;

class ExchangeTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    User.PlayerName = "レイン";
    User.PlayerCharacter = 0;
    Net.NetUserName = "レイン";
    Net.NetCharacter = 0;
  }
};

TEST_F(ExchangeTest, HostAndOnePlayerLineForLine) {
  // The host lobby: the server window is open and the host's own game joins it.
  Flow.ScreenState = Screen::HostLobby;
  OpenServerWindow();
  net::HostServer* server = net::OpenServer();
  ASSERT_NE(server, nullptr);
  const int port = net::ServerListenPort();
  net::ConnectClient("127.0.0.1", port);
  ASSERT_TRUE(RunUntil([&] { return server->Cell(1, net::L_MSG) == "レインさん、こんにちは!"; }));
  EXPECT_EQ(server->Cell(1, net::L_NAME), "レイン");
  EXPECT_EQ(server->Cell(1, net::L_TMP), "0");

  WirePeer c;   // the joining player, speaking the protocol by hand
  ASSERT_TRUE(c.Join(port));
  ASSERT_TRUE(c.WaitLines(3));
  c.Send("USER ワカ 1");
  ASSERT_TRUE(c.WaitLines(5));
  c.Send("SAY ワカ よろしく 1");
  ASSERT_TRUE(c.WaitFor("SAY1 レイン ワカさん、こんにちは! 0"));

  // NEXT on the host lobby.
  SendLine("START\r\n");
  ASSERT_TRUE(c.WaitFor("START"));
  Flow.ScreenState = Screen::Playing;

  c.Send("COM 準備待ち");
  ASSERT_TRUE(RunUntil([&] { return server->Cell(2, net::L_TMP) == "準備待ち"; }));
  AwaitPhase("準備待ち");
  ASSERT_TRUE(c.WaitFor("OK 準備待ち"));

  // The host throws.
  c.Send("COM 投球情報");
  ASSERT_TRUE(RunUntil([&] { return server->Cell(2, net::L_TMP) == "投球情報"; }));
  Ball.BallX = 435, Ball.BallY = 400, Ball.AimX = 441, Ball.AimY = 300, Ball.BallHook = -7;
  SendThrow();
  AwaitPhase("投球情報");
  ASSERT_TRUE(c.WaitFor("OK 投球情報"));

  EXPECT_EQ(c.lines, (Strings{
                         "NEW 2",
                         "MEMB 1 レイン レインさん、こんにちは! 0",
                         "MEMB 2   (NO)",
                         "MEMB 2 ワカ  1",
                         "MEMB 2 ワカ  1",
                         "SAY2 ワカ よろしく 1",
                         "SAY1 レイン ワカさん、こんにちは! 0",
                         "START",
                         "OK 準備待ち",
                         "BALL 4354004413000071",
                         "OK 投球情報",
                     }));
  // The host's copy sees the player in seat 1 and rolls the ball it sent.
  EXPECT_EQ(Seats.SeatActive[1], SeatKind::Remote);
  EXPECT_EQ(Seats.SeatName[1], "ワカ");
  EXPECT_EQ(Seats.SeatCharacter[1], 1);
  EXPECT_EQ(Ball.AimX, 441);
  EXPECT_EQ(Ball.BallHook, -7);
  EXPECT_EQ(HP().OpenServerWindow()->Caption(), "Server - 2 Clients");
  EXPECT_EQ(server->Cell(2, net::L_MSG), "よろしく");
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(server->Cell(r, net::L_TMP), "OK");
}

// What a copy ends up with after the throw: the values it rolls and where the roll ends.
std::string Outcome() {
  SetUpRack();
  RollResult r = ComputeRoll(Ball.BallX, Ball.BallY, Ball.AimX, Ball.BallHook, Rack);
  std::ostringstream s;
  s << Ball.BallX << ' ' << Ball.BallY << ' ' << Ball.AimX << ' ' << Ball.AimY << ' ' << Ball.BallHook << " | "
    << r.endX << ' ' << r.endY << ' ' << r.contact << ' ' << r.gutter;
  return s.str();
}

TEST_F(ExchangeTest, TwoCopiesThroughTheRelayRollTheSameBall) {
  if (!std::filesystem::exists(RelaydProcess::Path())) GTEST_SKIP() << "relayd is not built";
  RelaydProcess relay;
  ASSERT_TRUE(relay.Start());
  ASSERT_TRUE(relay.WaitLog("listening on port "));

  int go[2], result[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(result), 0);
  std::fflush(nullptr);
  const pid_t other = ::fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    // The second copy of the game: its own process, its own state.
    ::close(go[1]);
    ::close(result[0]);
    char c = 0;
    if (::read(go[0], &c, 1) != 1) ::_exit(3);
    User.PlayerName = "ワカ";
    User.PlayerCharacter = 1;
    Net.NetUserName = "ワカ";
    Net.NetCharacter = 1;
    Flow.ScreenState = Screen::ClientWaiting;
    net::ConnectClient("127.0.0.1", relay.port);
    if (!RunUntil([] { return Net.LobbyResult == 1; })) ::_exit(4);
    Flow.ScreenState = Screen::Playing;
    AwaitPhase("準備待ち");
    AwaitPhase("投球情報");
    std::string out = Outcome() + " | " + std::to_string(Flow.OwnSlot) + " " + std::to_string(static_cast<int>(Seats.SeatActive[0]));
    if (::write(result[1], out.data(), out.size()) != static_cast<ssize_t>(out.size())) ::_exit(5);
    ::_exit(0);
  }
  ::close(go[0]);
  ::close(result[1]);

  net::ConnectClient("127.0.0.1", relay.port);
  ASSERT_TRUE(relay.WaitLog("NAME=レイン"));
  ASSERT_EQ(::write(go[1], "g", 1), 1);
  ASSERT_TRUE(RunUntil([] { return Seats.SeatActive[1] == SeatKind::Remote && Seats.SeatName[1] == "ワカ"; }));
  SendLine("START\r\n");
  Flow.ScreenState = Screen::Playing;
  AwaitPhase("準備待ち");
  // A forced release far off the canvas: the field holds it at 0, on every copy alike.
  Ball.BallX = 400, Ball.BallY = 400, Ball.AimX = -35, Ball.AimY = 120, Ball.BallHook = -9;
  SendThrow();
  AwaitPhase("投球情報");
  const std::string mine = Outcome();
  EXPECT_EQ(Ball.AimX, 0);

  std::string theirs;
  pollfd p{result[0], POLLIN, 0};
  for (int i = 0; i < 200 && theirs.find(" | ", theirs.find(" | ") + 1) == std::string::npos; ++i) {
    if (::poll(&p, 1, 50) > 0) {
      char buf[256];
      ssize_t n = ::read(result[0], buf, sizeof buf);
      if (n <= 0) break;
      theirs.append(buf, static_cast<std::size_t>(n));
    }
    HP().WaitForEvents(5);
  }
  int status = 0;
  ::waitpid(other, &status, 0);
  ::close(go[1]);
  ::close(result[0]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(theirs, mine + " | 2 3");
}

}  // namespace
