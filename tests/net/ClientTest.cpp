// The client side: what each received line does to the seats and the globals, the
// connection's events, the greeting of newcomers and the barrier with its resend.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "NetFixture.h"
#include "common/State.h"
#include "net/Client.h"

namespace {

using Strings = std::vector<std::string>;

// What a received line can change.
struct Snap {
  int active[3];   // seat kinds as numbers: 0 empty, 1 human here, 2 COM, 3 remote
  int character[3];
  std::string name[3];
  int ownSlot, lobbyResult;
  std::string agreed;
  int ballX, ballY, aimX, aimY, hook;

  static Snap Take() {
    Snap s{};
    for (int i = 0; i < 3; ++i) {
      s.active[i] = static_cast<int>(Seats.SeatActive[i]);
      s.character[i] = Seats.SeatCharacter[i];
      s.name[i] = Seats.SeatName[i];
    }
    s.ownSlot = Flow.OwnSlot;
    s.lobbyResult = Net.LobbyResult;
    s.agreed = Net.AgreedPhase;
    s.ballX = Ball.BallX;
    s.ballY = Ball.BallY;
    s.aimX = Ball.AimX;
    s.aimY = Ball.AimY;
    s.hook = Ball.BallHook;
    return s;
  }
  bool operator==(const Snap& o) const {
    for (int i = 0; i < 3; ++i)
      if (active[i] != o.active[i] || character[i] != o.character[i] || name[i] != o.name[i]) return false;
    return ownSlot == o.ownSlot && lobbyResult == o.lobbyResult && agreed == o.agreed && ballX == o.ballX &&
           ballY == o.ballY && aimX == o.aimX && aimY == o.aimY && hook == o.hook;
  }
};

class ClientLinesTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    CloseClient();   // nothing of an earlier connection's match is left
    Flow.ScreenState = Screen::ClientWaiting;
    Flow.OwnSlot = 1;
    User.PlayerName = "レイン";
    User.PlayerCharacter = 0;
    Seats.SeatActive[0] = SeatKind::Human;
    Seats.SeatName[0] = "レイン";
    Seats.SeatActive[1] = SeatKind::Remote;
    Seats.SeatCharacter[1] = 4;
    Seats.SeatName[1] = "ヒューイ";
  }
};

TEST_F(ClientLinesTest, EachLineChangesExactlyWhatItShould) {
  struct Case {
    const char* line;
    std::function<void(Snap&)> expect;
    int ownSlot = 1;
  } cases[] = {
      {"MEMB 1 レイン よろしく 0", [](Snap&) {}},
      // A member line names the seat as the plate shows it, so the turn is announced
      // by the name the player joined with.
      {"MEMB 3 ワカ よろしく 1", [](Snap& s) { s.active[2] = 3, s.character[2] = 1, s.name[2] = "ワカ"; }},
      {"MEMB 2   (NO)", [](Snap& s) { s.name[1] = "(NO)"; }},   // no character yet: it stays
      {"MEMB 3 ワカ ども 準備待ち", [](Snap& s) { s.active[2] = 3, s.character[2] = 0, s.name[2] = "ワカ"; }},
      {"MEMB 3 ワカ  準備待ち", [](Snap& s) { s.active[2] = 3, s.name[2] = "ワカ"; }},   // no message: tokens move up
      {"SAY2 ワカ よろしく 5", [](Snap& s) { s.name[1] = "ワカ", s.character[1] = 5; }},
      {"SAY3 ワカ よろしく 1", [](Snap& s) { s.active[2] = 3, s.name[2] = "ワカ", s.character[2] = 1; }},
      {"SAY2 ワカ よろしく 5", [](Snap& s) { s.active[1] = 1, s.name[1] = "ワカ", s.character[1] = 5; }, 2},
      {"DELT 2", [](Snap& s) { s.active[1] = 0; }},
      {"OK 投球情報", [](Snap& s) { s.agreed = "投球情報"; }},
      {"START", [](Snap& s) { s.lobbyResult = 1; }},
      {"BALL 4354004413000071", [](Snap& s) { s.ballX = 435, s.ballY = 400, s.aimX = 441, s.aimY = 300, s.hook = -7; }},
      {"BALL 3504003500900120", [](Snap& s) { s.ballX = 350, s.ballY = 400, s.aimX = 350, s.aimY = 90, s.hook = 12; }},
      {"NEW 3", [](Snap& s) { s.ownSlot = 3, s.active[2] = 1, s.character[2] = 0, s.name[2] = "レイン"; }},
      // Lines a server never sends: numbers that name no seat are skipped.
      {"MEMB 9 ワカ よろしく 1", [](Snap&) {}},
      {"MEMB 0 ワカ よろしく 1", [](Snap&) {}},
      {"MEMB -2 ワカ よろしく 1", [](Snap&) {}},
      {"DELT 0", [](Snap&) {}},
      {"DELT 4", [](Snap&) {}},
      {"NEW 7", [](Snap&) {}},
      {"NEW", [](Snap&) {}},
      {"MEMB 3 ワカ よろしく 99", [](Snap& s) { s.active[2] = 3, s.character[2] = 0, s.name[2] = "ワカ"; }},
      {"SAY3 ワカ よろしく -4", [](Snap& s) { s.active[2] = 3, s.name[2] = "ワカ", s.character[2] = 0; }},
      {"SAY3", [](Snap& s) { s.active[2] = 3; }},
      {"MEMB", [](Snap&) {}},
      {"BALL", [](Snap&) {}},
      {"OK", [](Snap&) {}},
      {"ZAP 1 2 3", [](Snap&) {}},
      {"", [](Snap&) {}},
  };
  for (const auto& c : cases) {
    SetUp();
    Flow.OwnSlot = c.ownSlot;
    if (c.ownSlot == 2) Seats.SeatActive[1] = SeatKind::Human;
    Snap want = Snap::Take();
    c.expect(want);
    net::HandleClientLine(c.line);
    EXPECT_TRUE(Snap::Take() == want) << c.line;
  }
}

class FakeServerTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    User.PlayerName = "レイン";
    User.PlayerCharacter = 0;
    Net.NetUserName = "レイン";
    Net.NetCharacter = 0;
    Open();
  }
  void Open() {
    fake.Open();
    server = fake.peer.get();
    listener = fake.listener.get();
  }
  void Join() { ASSERT_TRUE(fake.AcceptGame()); }
  std::vector<std::string> Received() const { return fake.Received(); }
  FakeServer fake;
  WirePeer* server = nullptr;
  plat::TcpListener* listener = nullptr;
};

TEST_F(FakeServerTest, EveryClientLineIsShiftJisFollowedByAnEmptyLine) {
  Join();
  ASSERT_TRUE(server->WaitLines(2));
  Ball.BallX = 435, Ball.BallY = 400, Ball.AimX = 441, Ball.AimY = 300, Ball.BallHook = -7;
  SendThrow();
  ASSERT_TRUE(server->WaitLines(4));
  EXPECT_EQ(server->bytes, "USER \x83\x8C\x83\x43\x83\x93 0\r\n\r\nBALL 4354004413000071\r\n\r\n");
}

TEST_F(FakeServerTest, NoNameMeansNoUserLine) {
  Net.NetUserName.clear();
  Join();
  SendLine("COMC\r\n");
  ASSERT_TRUE(server->WaitLines(2));
  EXPECT_EQ(server->lines, (Strings{"COMC", ""}));
}

TEST_F(FakeServerTest, NewcomersAreGreetedOnceOnTheHostScreen) {
  Flow.ScreenState = Screen::HostLobby;
  Join();
  server->Send("NEW 1");
  ASSERT_TRUE(server->WaitFor("SAY レイン よろしく 0"));
  EXPECT_EQ(Net.NetUserName, "レイン");
  server->Send("SAY1 レイン よろしく 0");
  ASSERT_TRUE(server->WaitFor("SAY レイン レインさん、こんにちは! 0"));   // the host greets himself too
  server->Send("SAY2 ワカ よろしく 1");
  ASSERT_TRUE(server->WaitFor("SAY レイン ワカさん、こんにちは! 0"));
  server->Send("SAY2 ワカ ａｂｃ 1");
  server->Send("SAY1 レイン ｘ 0");
  server->Send("OK sync");
  ASSERT_TRUE(RunUntil([] { return Net.AgreedPhase == "sync"; }));
  EXPECT_EQ(Received(), (Strings{"USER レイン 0", "SAY レイン よろしく 0", "SAY レイン レインさん、こんにちは! 0",
                                 "SAY レイン ワカさん、こんにちは! 0"}));
  EXPECT_EQ(Net.Greeted[1], 1);

  // Slot 2's player left (the server forgets the greeting) and a new one took it.
  Net.Greeted[1] = 0;
  server->Send("SAY2 ミキ よろしく 3");
  ASSERT_TRUE(server->WaitFor("SAY レイン ミキさん、こんにちは! 0"));
  // Away from the host's screen nobody is greeted.
  Flow.ScreenState = Screen::Playing;
  server->Send("SAY3 ジョー よろしく 2");
  server->Send("OK sync2");
  ASSERT_TRUE(RunUntil([] { return Net.AgreedPhase == "sync2"; }));
  EXPECT_EQ(Received().size(), 5u);
}

TEST_F(FakeServerTest, GameStartedInsideALineHandlerStillGetsItsLines) {
  Flow.ScreenState = Screen::HostLobby;
  Join();
  // The host clicks NEXT just as a newcomer's SAY is being drawn: the game (here its
  // first barrier) runs inside that line's handling and must still get its OK.
  bool passed = false, nested = false;
  plat::InputHandlers handlers;
  handlers.canvasMouseDown = [&](int, int, int, int) {
    // Inside the SAY's handling: the seat is named, the greeting not yet made.
    nested = Seats.SeatName[1] == "ワカ" && Net.Greeted[1] == 0;
    Flow.ScreenState = Screen::Playing;
    AwaitPhase("準備待ち");
    passed = Net.AgreedPhase == "準備待ち";
  };
  HP().SetInputHandlers(handlers);
  server->onLine = [&](const std::string& line) {
    if (line == "COM 準備待ち") server->Send("OK 準備待ち");
  };
  server->Send("SAY2 ワカ よろしく 1");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));   // the line is on its way, not yet taken
  HP().QueueCanvasDown(1, 0, 340, 400);
  HP().SetDeadlineMs(HP().NowMs() + 60000);
  HP().DoEvents();   // the SAY is taken first; the click comes while it is being drawn
  ASSERT_TRUE(RunUntil([&] { return passed; }));
  EXPECT_TRUE(nested);
  HP().SetInputHandlers({});
}

TEST_F(FakeServerTest, BarrierRepeatsEveryFourSecondsUntilItsOwnOk) {
  Join();
  Flow.ScreenState = Screen::Playing;
  std::vector<std::int64_t> comTimes;
  server->onLine = [&](const std::string& line) {
    if (line != "COM 投球情報") return;
    comTimes.push_back(HP().NowMs());
    if (comTimes.size() == 2) server->Send("OK 準備待ち");   // someone else's barrier
    if (comTimes.size() == 3) server->Send("OK 投球情報");
  };
  HP().SetDeadlineMs(HP().NowMs() + 60000);
  AwaitPhase("投球情報");
  EXPECT_EQ(Net.AgreedPhase, "投球情報");
  ASSERT_EQ(comTimes.size(), 3u);
  EXPECT_GE(comTimes[1] - comTimes[0], 3000);
  EXPECT_LE(comTimes[1] - comTimes[0], 5000);
  EXPECT_EQ(comTimes[2] - comTimes[1], 4000);
}

TEST_F(FakeServerTest, LaterOkForAnotherPhaseCannotHideTheAwaitedOne) {
  Join();
  Flow.ScreenState = Screen::Playing;
  // After a departure the host's resubmission can make the server send "OK OK" right
  // behind the OK a copy is waiting for.
  server->onLine = [&](const std::string& line) {
    if (line == "COM 準備待ち") server->SendBytes(net::EncodeText("OK 準備待ち\r\nOK OK\r\n"));
  };
  HP().SetDeadlineMs(HP().NowMs() + 60000);
  AwaitPhase("準備待ち");
  EXPECT_EQ(Net.AgreedPhase, "OK");
}

TEST_F(FakeServerTest, LostServerEndsTheBarrierAndDropsTheRemoteSeats) {
  Join();
  Flow.ScreenState = Screen::Playing;
  Seats.SeatActive[0] = SeatKind::Human;
  Seats.SeatActive[1] = SeatKind::Remote;
  Seats.SeatActive[2] = SeatKind::Remote;
  server->onLine = [&](const std::string& line) {
    if (line == "COM 準備待ち") server->conn->Close();
  };
  HP().SetDeadlineMs(HP().NowMs() + 60000);
  AwaitPhase("準備待ち");
  EXPECT_FALSE(net::ClientConnected());
  ASSERT_EQ(HP().Boxes().size(), 1u);
  EXPECT_EQ(HP().Boxes()[0].text, "サーバーから切断されました");
  EXPECT_EQ(HP().Boxes()[0].title, "Tarvelo 2nd");
  EXPECT_EQ(Seats.SeatActive[0], SeatKind::Human);
  EXPECT_EQ(Seats.SeatActive[1], SeatKind::Empty);
  EXPECT_EQ(Seats.SeatActive[2], SeatKind::Empty);
  // Later barriers of the same game pass at once.
  AwaitPhase("投球情報");
}

TEST_F(FakeServerTest, ServerClosingTheLobbyGivesUp) {
  Join();
  Flow.ScreenState = Screen::ClientWaiting;
  Seats.SeatActive[1] = SeatKind::Remote;
  server->conn->Close();
  ASSERT_TRUE(RunUntil([] { return Net.LobbyResult == 2; }));
  EXPECT_EQ(Seats.SeatActive[1], SeatKind::Empty);
  EXPECT_FALSE(net::ClientOpen());
}

TEST_F(FakeServerTest, EndlessLineFromTheServerCutsTheConnection) {
  Join();
  Flow.ScreenState = Screen::ClientWaiting;
  server->Send("OK first");
  for (int i = 0; i < 10 && net::ClientOpen(); ++i) {
    server->SendBytes(std::string(1000, 'q'));
    HP().WaitForEvents(20);
  }
  ASSERT_TRUE(RunUntil([] { return !net::ClientOpen(); }));
  EXPECT_EQ(Net.AgreedPhase, "first");
  EXPECT_EQ(Net.LobbyResult, 2);
  ASSERT_TRUE(server->WaitGone());
}

TEST_F(FakeServerTest, NothingListeningIsReportedAndGivesUp) {
  const int port = listener->LocalPort();
  listener->Close();
  Flow.ScreenState = Screen::ClientWaiting;
  net::ConnectClient("127.0.0.1", port);
  ASSERT_TRUE(RunUntil([] { return Net.LobbyResult == 2; }));
  ASSERT_EQ(HP().Boxes().size(), 1u);
  EXPECT_EQ(HP().Boxes()[0].text, "接続できませんでした");
  EXPECT_EQ(HP().Boxes()[0].title, "Tarvelo 2nd");
  EXPECT_EQ(HP().Boxes()[0].icon, plat::MsgIcon::Warning);
  EXPECT_FALSE(net::ClientOpen());
}

TEST_F(FakeServerTest, ANewConnectionStartsWithAnEmptyBuffer) {
  Join();
  server->SendBytes("NEW 1\r\nMEMB 2 half");   // the old server goes before the line is done
  ASSERT_TRUE(RunUntil([] { return Flow.OwnSlot == 1 && !Net.ClientLineBuffer.empty(); }));
  CloseClient();
  Open();
  Join();
  server->Send("NEW 2");
  ASSERT_TRUE(RunUntil([] { return Flow.OwnSlot == 2; }));
  EXPECT_EQ(Seats.SeatActive[1], SeatKind::Human);
}

TEST_F(FakeServerTest, LinesOfAClosedConnectionAreNotHandled) {
  Join();
  Flow.ScreenState = Screen::ClientWaiting;
  server->Send("START");
  CloseClient();   // the user left for the title before the line was looked at
  for (int i = 0; i < 10; ++i) HP().WaitForEvents(20);
  EXPECT_EQ(Net.LobbyResult, 0);
}

}  // namespace
