// Three players on the relay daemon, each a process of its own: two whole copies of the
// game and a player who follows the match by hand until he is killed or frozen at a
// chosen moment of a throw (or the relay itself is killed there). Whatever happens,
// the copies that remain show the same score sheets, nobody throws for the player
// who is gone, and no copy waits longer than the relay's bound and 2 seconds.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "FaultFixture.h"
#include "MatchFixture.h"
#include "common/State.h"
#include "net/Joining.h"
#include "net/Protocol.h"
#include "screens/Canvas.h"
#include "screens/Panels.h"
#include "screens/Sheets.h"

namespace {

// The relay's bound on a barrier, short for the test; the game knows only what the
// relay's WAIT lines tell it.
constexpr int kBoundSeconds = 2;
constexpr std::int64_t kLongestAllowedWaitMs = kBoundSeconds * 1000 + 2000;
constexpr int kReportTimeoutMs = 90000;

// The moment of the match at which the hand-played player (slot 1, the first to throw)
// stops: his own first throw, or the second player's throw after his strike.
enum class Moment { BeforeReady, Aiming, AfterBall, BeforeOthersReady, InOthersThrow };
enum class Fault { KillPlayer, StopPlayer, KillRelay };

// Reads what the player's connection brings, for up to timeoutMs of real time, until
// done() holds.
bool Follow(RawPeer& me, const std::function<bool()>& done, int timeoutMs = 30000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (!me.Poll()) return done();
    if (done()) return true;
    pollfd p{me.Fd(), POLLIN, 0};
    ::poll(&p, 1, 50);
  }
  return done();
}

int CountOf(const RawPeer& me, const std::string& line) {
  int n = 0;
  for (const auto& l : me.lines) n += l == line ? 1 : 0;
  return n;
}

bool HasPrefix(const RawPeer& me, const std::string& prefix) {
  for (const auto& l : me.lines)
    if (l.rfind(prefix, 0) == 0) return true;
  return false;
}

// The hand-played player: joins first (slot 1), starts the match once the two copies
// are in, throws a strike and follows the next throw, and at `stop` tells the test and
// waits to be dealt with.
[[noreturn]] void PlayByHand(int port, Moment stop, const std::string& strike, int tell) {
  RawPeer me;
  if (!me.Connect(port)) ::_exit(1);
  me.Send("USER ＶＩＣ 2");
  me.Send("SAY ＶＩＣ よろしく 2");
  if (::write(tell, "j", 1) != 1) ::_exit(2);
  auto at = [&](Moment m) {
    if (m != stop) return;
    me.Poll();
    if (::write(tell, "s", 1) != 1) ::_exit(2);
    for (;;) ::pause();
  };
  if (!Follow(me, [&] { return HasPrefix(me, "SAY2 "); })) ::_exit(3);
  if (::write(tell, "a", 1) != 1) ::_exit(2);   // the first copy is in
  if (!Follow(me, [&] { return HasPrefix(me, "SAY3 "); })) ::_exit(3);
  me.Send("START");
  at(Moment::BeforeReady);
  me.Send(std::string("COM ") + kPhaseReady);
  if (!Follow(me, [&] { return CountOf(me, std::string("OK ") + kPhaseReady) >= 1; })) ::_exit(4);
  at(Moment::Aiming);
  me.Send("BALL " + strike);
  if (!Follow(me, [&] { return HasPrefix(me, "BALL "); })) ::_exit(5);   // it has gone round
  at(Moment::AfterBall);
  me.Send(std::string("COM ") + kPhaseThrow);
  if (!Follow(me, [&] { return CountOf(me, std::string("OK ") + kPhaseThrow) >= 1; })) ::_exit(6);
  at(Moment::BeforeOthersReady);
  me.Send(std::string("COM ") + kPhaseReady);
  if (!Follow(me, [&] { return CountOf(me, std::string("OK ") + kPhaseReady) >= 2; })) ::_exit(7);
  at(Moment::InOthersThrow);
  ::_exit(8);
}

struct Player {
  ChildProcess child;
  bool Start(int port, Moment stop, const std::string& strike) {
    return child.Start([&](int tell) { PlayByHand(port, stop, strike, tell); });
  }
  bool Heard(char what, int timeoutMs) {
    pollfd p{child.Heard(), POLLIN, 0};
    char c = 0;
    return ::poll(&p, 1, timeoutMs) > 0 && ::read(child.Heard(), &c, 1) == 1 && c == what;
  }
};

struct Case {
  const char* name;
  Moment stop;
  Fault fault;
};

class MatchFaultTest : public FaultTest {
 protected:
  void SetUp() override {
    FaultTest::SetUp();
    SizeSheetsBlank();
    PaintSheetCells();
    ResetCanvas();
    ClearSeatPanels();
    for (int s = 0; s < 3; ++s) blank_[s] = SheetPrint(s);
    strike_ = StrikePayload();
    ASSERT_FALSE(strike_.empty());
  }

  // One match played to the fault and past it.
  void Play(const Case& c, bool relayBounds) {
    SCOPED_TRACE(c.name);
    Relayd relay;
    if (relayBounds)
      ASSERT_TRUE(relay.Start({"--barrier-seconds", std::to_string(kBoundSeconds)}));
    else
      ASSERT_TRUE(relay.Start());
    const std::string address = "127.0.0.1:" + std::to_string(relay.Port());

    Player hand;
    ASSERT_TRUE(hand.Start(relay.Port(), c.stop, strike_));
    ASSERT_TRUE(hand.Heard('j', 10000));
    // The copies join one after the other, so their slots are known.
    GameCopy a, b;
    ASSERT_TRUE(a.Start("ＡＡＡ", 1, address));
    ASSERT_TRUE(hand.Heard('a', 30000));
    ASSERT_TRUE(b.Start("ＢＢＢ", 3, address));

    ASSERT_TRUE(hand.Heard('s', 30000)) << "the player never reached the moment";
    switch (c.fault) {
      case Fault::KillPlayer:
        ::kill(hand.child.Pid(), SIGKILL);
        break;
      case Fault::StopPlayer:
        ::kill(hand.child.Pid(), SIGSTOP);
        break;
      case Fault::KillRelay:
        relay.Stop(SIGKILL);
        break;
    }

    CopyReport ra, rb;
    ASSERT_TRUE(a.Wait(ra, kReportTimeoutMs)) << "the first copy never finished its game";
    ASSERT_TRUE(b.Wait(rb, kReportTimeoutMs)) << "the second copy never finished its game";
    EXPECT_EQ(ra.ownSlot, 2);
    EXPECT_EQ(rb.ownSlot, 3);
    EXPECT_LE(ra.longestWaitMs, kLongestAllowedWaitMs);
    EXPECT_LE(rb.longestWaitMs, kLongestAllowedWaitMs);

    const bool goneBeforeHisBall = c.stop == Moment::BeforeReady || c.stop == Moment::Aiming || c.stop == Moment::AfterBall;
    if (c.fault == Fault::KillRelay) {
      // Each copy goes on alone; neither throws for the player who was aiming.
      EXPECT_EQ(ra.sheets[0], blank_[0]);
      EXPECT_EQ(rb.sheets[0], blank_[0]);
      EXPECT_EQ(ra.boxes, std::vector<std::string>{"サーバーから切断されました"});
      EXPECT_EQ(rb.boxes, std::vector<std::string>{"サーバーから切断されました"});
      return;
    }
    for (int s = 0; s < 3; ++s) EXPECT_EQ(ra.sheets[s], rb.sheets[s]) << "seat " << s;
    if (goneBeforeHisBall) {
      EXPECT_EQ(ra.sheets[0], blank_[0]) << "a ball was recorded for the player who was gone";
    } else {
      EXPECT_NE(ra.sheets[0], blank_[0]) << "his strike is on the sheet";
    }
    EXPECT_NE(ra.sheets[1], blank_[1]);
    EXPECT_NE(ra.sheets[2], blank_[2]);
    EXPECT_TRUE(ra.boxes.empty());
    EXPECT_TRUE(rb.boxes.empty());
  }

  std::string blank_[3];
  std::string strike_;
};

// A player whose program is killed: the relay sees his connection end at once.
TEST_F(MatchFaultTest, KilledPlayerIsDroppedInEveryPhaseOfAThrow) {
  if (::access(Relayd::Path().c_str(), X_OK) != 0) GTEST_SKIP() << Relayd::Path() << " is not built";
  const Case cases[] = {
      {"killed before the ready barrier", Moment::BeforeReady, Fault::KillPlayer},
      {"killed while aiming", Moment::Aiming, Fault::KillPlayer},
      {"killed after his BALL", Moment::AfterBall, Fault::KillPlayer},
      {"killed before another's ready barrier", Moment::BeforeOthersReady, Fault::KillPlayer},
      {"killed in another's throw", Moment::InOthersThrow, Fault::KillPlayer},
      {"the relay killed while he aims", Moment::Aiming, Fault::KillRelay},
  };
  for (const Case& c : cases) Play(c, false);
}

// A player whose program is frozen keeps his connection: only the relay's bound on the
// barrier drops him.
TEST_F(MatchFaultTest, FrozenPlayerIsDroppedAtTheRelaysBound) {
  if (::access(Relayd::Path().c_str(), X_OK) != 0) GTEST_SKIP() << Relayd::Path() << " is not built";
  const Case cases[] = {
      {"frozen before the ready barrier", Moment::BeforeReady, Fault::StopPlayer},
      {"frozen while aiming", Moment::Aiming, Fault::StopPlayer},
      {"frozen after his BALL", Moment::AfterBall, Fault::StopPlayer},
      {"frozen in another's throw", Moment::InOthersThrow, Fault::StopPlayer},
  };
  for (const Case& c : cases) Play(c, true);
}

// A player of a relay's room who joins, says who he is and then never answers again
// (his program frozen).
struct Silent {
  ChildProcess child;
  bool Start(int port, const std::string& name, const std::string& room) {
    const bool started = child.Start([&](int tell) {
      RawPeer me;
      if (!me.Connect(port)) ::_exit(1);
      if (!room.empty()) me.Send("ROOM " + room);
      me.Send("USER " + name + " 4");
      me.Send("SAY " + name + " よろしく 4");
      if (!Follow(me, [&] { return HasPrefix(me, "NEW "); })) ::_exit(2);
      if (::write(tell, "j", 1) != 1) ::_exit(3);
      for (;;) ::pause();
    });
    pollfd p{child.Heard(), POLLIN, 0};
    char c = 0;
    return started && ::poll(&p, 1, 10000) > 0 && ::read(child.Heard(), &c, 1) == 1;
  }
};

// The relay's first player starts the match from his waiting screen; the two others,
// frozen, never reach the first barrier. He is held no longer than the relay's bound
// and 2 s, then plays on alone.
TEST_F(MatchFaultTest, TwoFrozenPlayersHoldTheFirstPlayerOnlyUntilTheBound) {
  Relayd relay;
  ASSERT_TRUE(relay.Start({"--barrier-seconds", std::to_string(kBoundSeconds)}));
  GameCopy first;
  ASSERT_TRUE(first.Start("ＡＡＡ", 1, "127.0.0.1:" + std::to_string(relay.Port()), 3));
  Silent two, three;
  // He joins first (slot 1): the relay writes his name into the slot table.
  auto in = [&relay] {
    for (const auto& l : relay.Log())
      if (l.find("NAME=ＡＡＡ") != std::string::npos) return true;
    return false;
  };
  for (int i = 0; i < 1000 && !in(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(in());
  ASSERT_TRUE(two.Start(relay.Port(), "ＦＦＦ", ""));
  ASSERT_TRUE(three.Start(relay.Port(), "ＧＧＧ", ""));
  ::kill(two.child.Pid(), SIGSTOP);
  ::kill(three.child.Pid(), SIGSTOP);
  CopyReport r;
  ASSERT_TRUE(first.Wait(r, kReportTimeoutMs));
  EXPECT_EQ(r.ownSlot, 1);
  EXPECT_GE(r.longestWaitMs, kBoundSeconds * 1000 - 500) << "the frozen players were waited for";
  EXPECT_LE(r.longestWaitMs, kLongestAllowedWaitMs);
  EXPECT_NE(r.sheets[0], blank_[0]) << "he played on";
  EXPECT_EQ(r.sheets[1], blank_[1]);
  EXPECT_EQ(r.sheets[2], blank_[2]);
  EXPECT_TRUE(r.boxes.empty());
}

// A player who names a room that is full, or whose match is running, is told why, once,
// and is back on the title screen.
TEST_F(MatchFaultTest, ARefusedJoinIsToldWhyOnce) {
  Relayd relay;
  ASSERT_TRUE(relay.Start({"--barrier-seconds", std::to_string(kBoundSeconds)}));
  const std::string address = "127.0.0.1:" + std::to_string(relay.Port());
  Silent a, b, c;
  ASSERT_TRUE(a.Start(relay.Port(), "ＦＦＦ", "FULL"));
  ASSERT_TRUE(b.Start(relay.Port(), "ＧＧＧ", "FULL"));
  ASSERT_TRUE(c.Start(relay.Port(), "ＨＨＨ", "FULL"));
  // A room whose match has started: its first player sends START and reaches a barrier.
  RawPeer starter;
  ASSERT_TRUE(starter.Connect(relay.Port()));
  starter.Send("ROOM PLAY");
  starter.Send("USER ＳＳＳ 2");
  ASSERT_TRUE(Follow(starter, [&] { return HasPrefix(starter, "NEW "); }));
  starter.Send("START");
  starter.Send(std::string("COM ") + kPhaseReady);
  ASSERT_TRUE(Follow(starter, [&] { return CountOf(starter, std::string("OK ") + kPhaseReady) >= 1; }));

  const std::pair<const char*, const char*> cases[] = {{"/FULL", "満員です"}, {"/PLAY", "試合が始まっています"}};
  for (const auto& [room, told] : cases) {
    GameCopy late;
    ASSERT_TRUE(late.Start("ＬＬＬ", 5, address + room));
    CopyReport r;
    ASSERT_TRUE(late.Wait(r, 30000)) << room;
    EXPECT_EQ(r.boxes, std::vector<std::string>{told}) << room;
  }
}

// Players name their room with a code: two copies with one code play one match, a copy
// with another code plays its own at the same time, a copy that names none plays in a
// public room, and each shows the code of the room it is in.
TEST_F(MatchFaultTest, CopiesMeetInTheRoomTheirCodeNames) {
  Relayd relay;
  ASSERT_TRUE(relay.Start({"--barrier-seconds", std::to_string(kBoundSeconds)}));
  const std::string address = "127.0.0.1:" + std::to_string(relay.Port());
  GameCopy x, y, z;
  ASSERT_TRUE(x.Start("ＸＸＸ", 1, address + "/k7qz", 2));   // typed in lower case
  auto in = [&relay](const std::string& name) {
    for (int i = 0; i < 1000; ++i) {
      for (const auto& l : relay.Log())
        if (l.find("NAME=" + name) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  };
  ASSERT_TRUE(in("ＸＸＸ"));
  ASSERT_TRUE(y.Start("ＹＹＹ", 3, address + "/K7QZ"));
  ASSERT_TRUE(z.Start("ＺＺＺ", 5, address + " H7QZ", 1));
  GameCopy w;   // names no room: a public one, which has a code too
  ASSERT_TRUE(w.Start("ＷＷＷ", 7, address, 1));
  CopyReport rx, ry, rz, rw;
  ASSERT_TRUE(x.Wait(rx, kReportTimeoutMs));
  ASSERT_TRUE(y.Wait(ry, kReportTimeoutMs));
  ASSERT_TRUE(z.Wait(rz, kReportTimeoutMs));
  ASSERT_TRUE(w.Wait(rw, kReportTimeoutMs));
  EXPECT_EQ(net::RoomCodeOf(rw.room), rw.room);
  EXPECT_NE(rw.room, "");
  EXPECT_NE(rw.room, "K7QZ");
  EXPECT_EQ(rx.room, "K7QZ");
  EXPECT_EQ(ry.room, "K7QZ");
  EXPECT_EQ(rz.room, "H7QZ");
  EXPECT_EQ(rx.ownSlot, 1);
  EXPECT_EQ(ry.ownSlot, 2);
  EXPECT_EQ(rz.ownSlot, 1);
  for (int s = 0; s < 3; ++s) EXPECT_EQ(rx.sheets[s], ry.sheets[s]) << "seat " << s;
  EXPECT_NE(rx.sheets[1], blank_[1]);
  EXPECT_NE(rz.sheets[0], blank_[0]);
  EXPECT_EQ(rz.sheets[1], blank_[1]) << "nobody of the other room played in his";
}

}  // namespace
