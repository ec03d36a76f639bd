// The barrier in a running match: which remote throws are rolled (only values that came
// for the throw, from a player still there when the barrier passed), departures taking
// effect at a barrier, the wait shown on screen while it lasts, and a server that never
// answers given up after a bound.
#include <string>
#include <vector>

#include "NetFixture.h"
#include "common/State.h"
#include "flow/Startup.h"
#include "net/Client.h"
#include "screens/Panels.h"

namespace {

class BarrierTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    CloseClient();
    Flow.ScreenState = Screen::Playing;
    Flow.NetRole = Role::Client;
    Flow.OwnSlot = 1;
    User.PlayerName = "レイン";
    Net.NetUserName = "レイン";
    Seats.SeatActive[0] = SeatKind::Human;
    Seats.SeatName[0] = "レイン";
    Seats.SeatActive[1] = SeatKind::Remote;
    Seats.SeatName[1] = "ワカ";
    Seats.SeatActive[2] = SeatKind::Empty;
  }
};

// Every copy gets the same lines in the same order; what each copy does with the throw at
// hand must follow from that order alone.
TEST_F(BarrierTest, ARemoteThrowRollsOnlyWhatCameForIt) {
  const std::string ball = "BALL 4004004043000000";
  struct Case {
    const char* name;
    Screen screen;
    std::vector<std::string> lines;
    bool rolled;            // ThrowArrived for seat 1
    SeatKind seat1, seat2;  // afterwards
  } cases[] = {
      {"his ball between the barriers", Screen::Playing, {"OK 準備待ち", ball, "OK 投球情報"}, true, SeatKind::Remote, SeatKind::Empty},
      {"no ball came", Screen::Playing, {"OK 準備待ち", "OK 投球情報"}, false, SeatKind::Remote, SeatKind::Empty},
      {"a ball before the ready barrier is not this throw's", Screen::Playing, {ball, "OK 準備待ち", "OK 投球情報"}, false,
       SeatKind::Remote, SeatKind::Empty},
      {"he left before the barrier passed", Screen::Playing, {"OK 準備待ち", ball, "DELT 2", "OK 投球情報"}, false,
       SeatKind::Empty, SeatKind::Empty},
      {"he left after it passed: the ball is his", Screen::Playing, {"OK 準備待ち", ball, "OK 投球情報", "DELT 2"}, true,
       SeatKind::Remote, SeatKind::Empty},
      {"a departure waits for the next barrier", Screen::Playing, {"OK 投球情報", "DELT 2", "OK 準備待ち"}, false,
       SeatKind::Empty, SeatKind::Empty},
      // The game starts a moment after its START: a departure then is the game's too.
      {"gone between START and the game", Screen::ClientWaiting, {"START", "DELT 2"}, false, SeatKind::Remote,
       SeatKind::Empty},
      {"gone before START", Screen::ClientWaiting, {"DELT 2", "START"}, false, SeatKind::Empty, SeatKind::Empty},
      {"nobody joins a running game", Screen::Playing, {"SAY3 ミキ よろしく 1", "MEMB 3 ミキ よろしく 1"}, false,
       SeatKind::Remote, SeatKind::Empty},
  };
  for (const Case& c : cases) {
    SetUp();
    Flow.ScreenState = c.screen;
    for (const auto& line : c.lines) net::HandleClientLine(line);
    EXPECT_EQ(net::ThrowArrived(1), c.rolled) << c.name;
    EXPECT_EQ(Seats.SeatActive[1], c.seat1) << c.name;
    EXPECT_EQ(Seats.SeatActive[2], c.seat2) << c.name;
  }
}

TEST_F(BarrierTest, AWaitShowsWhomAndTheSecondsLeft) {
  Seats.SeatActive[2] = SeatKind::Remote;
  Seats.SeatName[2] = "ミキ";
  ShowStatus("ワカさんの番です", 16);
  // A line from the server, or seconds passing (the one-second tick counts down).
  struct Step {
    const char* line;
    int waitMs;
    const char* shown;
  } steps[] = {
      {"WAIT 投球情報 25 2", 0, "ワカさんを待っています　25秒"},
      {nullptr, 3000, "ワカさんを待っています　22秒"},
      {"WAIT 投球情報 20 2 3", 0, "ワカさんたちを待っています　20秒"},
      {"OK 投球情報", 0, "ワカさんの番です"},   // the barrier passed: the status is back
      {"WAIT 投球情報 12 1", 0, "あと12秒で投げてください"},   // the thrower himself
      {nullptr, 20000, "あと0秒で投げてください"},
  };
  for (const Step& s : steps) {
    if (s.line) net::HandleClientLine(s.line);
    const std::int64_t until = HP().NowMs() + s.waitMs;
    while (HP().NowMs() < until) HP().WaitForEvents(static_cast<int>(until - HP().NowMs()));
    EXPECT_EQ(StatusLineText(), s.shown) << (s.line ? s.line : "time passes");
  }
}

// The server's bound is 30 s from the first player's arrival: a copy that hears nothing
// for 32 s, or for 2 s past what the server's WAIT said, goes on without the server.
TEST_F(BarrierTest, AServerThatNeverAnswersIsGivenUp) {
  struct Case {
    const char* wait;   // what the server says once, or nothing
    std::int64_t givenUpAfterMs;
  } cases[] = {{nullptr, 32000}, {"WAIT 準備待ち 5 2", 7000}, {"WAIT 準備待ち 900 2", 122000}};
  for (const Case& c : cases) {
    HP().Reset();
    SetUp();
    HP().SetDeadlineMs(HP().NowMs() + 10 * 60 * 1000);
    FakeServer fake;
    fake.Open();
    ASSERT_TRUE(fake.AcceptGame());
    bool told = false;
    fake.peer->onLine = [&](const std::string& line) {
      if (line.rfind("COM ", 0) != 0 || !c.wait || told) return;
      fake.peer->Send(c.wait);
      told = true;
    };
    ShowStatus("ワカさんの番です", 16);
    std::string shownAtThree;
    HP().onIdle = [&] {
      if (shownAtThree.empty() && HP().NowMs() >= 3000) shownAtThree = StatusLineText();
    };
    const std::int64_t start = HP().NowMs();
    AwaitPhase("準備待ち");
    HP().onIdle = nullptr;
    const std::int64_t waited = HP().NowMs() - start;
    EXPECT_GE(waited, c.givenUpAfterMs - 1000) << (c.wait ? c.wait : "silence");
    EXPECT_LE(waited, c.givenUpAfterMs + 1000) << (c.wait ? c.wait : "silence");
    if (!c.wait) {
      EXPECT_EQ(shownAtThree.rfind("待っています　あと", 0), 0u) << shownAtThree;
    }
    EXPECT_EQ(StatusLineText(), "ワカさんの番です") << "the wait is no longer shown";
    EXPECT_FALSE(net::ClientOpen());
    EXPECT_EQ(Seats.SeatActive[1], SeatKind::Empty);
    ASSERT_EQ(HP().Boxes().size(), 1u);
    EXPECT_EQ(HP().Boxes()[0].text, "サーバーからの応答がありません");
    TearDown();
  }
}

}  // namespace
