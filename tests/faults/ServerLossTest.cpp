// A whole network game against a scripted server that goes away, or says that the other
// player has gone, at each moment of the other player's first throw. Sockets raise a
// peer's close one event pass after they already report it, as the desktop's do, so a
// wait that looked only at the socket would roll the gone player's ball from whatever
// values were left.
#include <memory>
#include <string>
#include <vector>

#include "FaultFixture.h"
#include "MatchFixture.h"
#include "common/State.h"
#include "flow/GameLoop.h"
#include "flow/Title.h"
#include "net/Client.h"
#include "net/Protocol.h"
#include "screens/Canvas.h"
#include "screens/Panels.h"

namespace {

enum class Moment { Ready, Aiming, AfterBall, AfterThrowOk };
enum class Way { ServerCloses, PlayerLeaves };

// The server and the other player (slot 2) in one: answers every barrier, echoes every
// BALL, and at the other player's first throw does what the case says.
struct ScriptedServer {
  Moment moment = Moment::Ready;
  Way way = Way::ServerCloses;
  std::unique_ptr<plat::TcpListener> listener;
  std::unique_ptr<plat::TcpConnection> conn;
  net::LineFramer framer;
  bool done = false;   // the case's event has happened

  void Open() {
    listener = HP().NewListener();
    listener->Listen(0);
    listener->onConnectionRequest = [this] {
      conn = listener->Accept();
      conn->onData = [this](const std::string& bytes) {
        std::vector<std::string> lines;
        framer.Append(bytes, lines);
        for (const auto& raw : lines) Line(SplitTokens(net::DecodeLine(raw)));
      };
      Send({"NEW 1", "MEMB 1   (NO)", "MEMB 2 ＲＲＲ よろしく 4"});
    };
  }
  void Send(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const auto& l : lines) bytes += net::EncodeText(l) + kCrLf;
    if (conn) conn->Send(bytes);
  }
  void End(const std::vector<std::string>& lines) {
    done = true;
    if (way == Way::ServerCloses) {
      Send(lines);
      conn->Close();
      conn.reset();
      listener->Close();
    }
  }
  void Line(const std::vector<std::string>& t) {
    if (t.size() < 2 || !conn) return;
    if (t[0] == "BALL") Send({"BALL " + t[1]});
    if (t[0] == "SAY" && t.size() >= 4) Send({"SAY1 " + t[1] + " " + t[2] + " " + t[3]});
    if (t[0] != "COM") return;
    const std::string& phase = t[1];
    const std::string ball = "BALL " + net::EncodeBall({400, 400, 404, 300, 0});
    const bool theirThrow = Flow.TurnSeat == 1 && !done;
    if (!theirThrow) {
      Send({"OK " + phase});
      return;
    }
    const bool ready = phase == kPhaseReady;
    const std::string ok = "OK " + phase;
    switch (moment) {
      case Moment::Ready:
        if (ready) return way == Way::ServerCloses ? End({}) : (End({}), Send({"DELT 2", ok}));
        break;
      case Moment::Aiming:
        if (!ready) return way == Way::ServerCloses ? End({}) : (End({}), Send({"DELT 2", ok}));
        break;
      case Moment::AfterBall:
        if (!ready) return way == Way::ServerCloses ? End({ball}) : (End({}), Send({ball, "DELT 2", ok}));
        break;
      case Moment::AfterThrowOk:
        if (!ready) return way == Way::ServerCloses ? End({ball, ok}) : (End({}), Send({ball, ok, "DELT 2"}));
        break;
    }
    Send({ok});
  }
};

class ServerLossTest : public FaultTest {
 protected:
  void SetUp() override {
    FaultTest::SetUp();
    PaintSheetCells();
    ResetCanvas();
    ClearSeatPanels();
    blank_ = SheetPrint(1);
    HP().SetLateCloseEvents(true);
    plat::InputHandlers handlers;
    handlers.canvasMouseMove = BackMouseMove;
    handlers.canvasMouseDown = BackMouseDown;
    HP().SetInputHandlers(handlers);
  }
  void TearDown() override {
    HP().SetInputHandlers({});
    FaultTest::TearDown();
  }
  std::string blank_;
};

TEST_F(ServerLossTest, NoBallIsRolledForAPlayerWhoIsGone) {
  struct Case {
    Moment moment;
    Way way;
    bool rolled;   // his ball came before he went: every copy rolls it
  } cases[] = {
      {Moment::Ready, Way::ServerCloses, false},        {Moment::Aiming, Way::ServerCloses, false},
      {Moment::AfterBall, Way::ServerCloses, false},    {Moment::AfterThrowOk, Way::ServerCloses, true},
      {Moment::Ready, Way::PlayerLeaves, false},        {Moment::Aiming, Way::PlayerLeaves, false},
      {Moment::AfterBall, Way::PlayerLeaves, false},    {Moment::AfterThrowOk, Way::PlayerLeaves, true},
  };
  for (const Case& c : cases) {
    const std::string name = "moment " + std::to_string(static_cast<int>(c.moment)) + ", " +
                             (c.way == Way::ServerCloses ? "the server closes" : "the player leaves");
    SCOPED_TRACE(name);
    HP().Reset();
    SetUp();
    ScriptedServer server;
    server.moment = c.moment;
    server.way = c.way;
    server.Open();
    User.PlayerName = "ＡＡＡ";
    User.PlayerCharacter = 1;
    Flow.NetRole = Role::Client;
    Flow.GameKind = GameMode::Money;
    Flow.ScreenState = Screen::ClientWaiting;
    Net.NetUserName = User.PlayerName;
    net::ConnectClient("127.0.0.1", server.listener->LocalPort());
    ASSERT_TRUE(PumpUntil([] { return Seats.SeatActive[1] == SeatKind::Remote && Flow.OwnSlot == 1; }));
    EXPECT_EQ(Seats.SeatName[1], "ＲＲＲ");

    bool played = false;
    std::string sheet;   // the other player's sheet as this copy last showed it in the game
    HP().onIdle = [&] {
      ThrowStraightWhenAsked();
      if (Flow.ScreenState == Screen::Playing || Flow.ScreenState == Screen::Aiming) {
        played = true;
        sheet = SheetPrint(1);
      }
      if (played && Flow.ScreenState == Screen::ClientWaiting) ShowTitle();   // the game is over
    };
    const int games = User.GamesPlayed;
    StartGame();
    HP().onIdle = nullptr;

    EXPECT_TRUE(server.done);
    EXPECT_EQ(User.GamesPlayed, games + 1) << "the game is played to its end";
    EXPECT_EQ(sheet != blank_, c.rolled) << "the other player's sheet";
    if (c.way == Way::ServerCloses) {
      ASSERT_EQ(HP().Boxes().size(), 1u);
      EXPECT_EQ(HP().Boxes()[0].text, "サーバーから切断されました");
    } else {
      EXPECT_TRUE(HP().Boxes().empty());
    }
    TearDown();
  }
}

}  // namespace
