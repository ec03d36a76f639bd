// A player whose program freezes (SIGSTOP) or dies (SIGKILL) at each moment of a throw,
// on the relay daemon: the others are never held past the barrier's bound plus two
// seconds, hear him go with DELT as when a connection ends, and all hear the same
// lines in the same order.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "FaultFixture.h"
#include "net/Protocol.h"
#include "support/LivePlayer.h"

namespace {

std::int64_t RealMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The moments of one throw at which the player stops.
enum class Moment {
  BeforeReady,      // before he reaches "準備待ち"
  Aiming,           // the thrower, after "準備待ち" passed, before his BALL
  AfterBall,        // the thrower, after his BALL, before "投球情報"
  AtThrowInfo,      // after he reached "投球情報"; the next "準備待ち" misses him
};

const char* Name(Moment m) {
  switch (m) {
    case Moment::BeforeReady: return "before 準備待ち";
    case Moment::Aiming: return "aiming";
    case Moment::AfterBall: return "after his BALL";
    case Moment::AtThrowInfo: return "at 投球情報";
  }
  return "?";
}

constexpr int kBoundSeconds = 3;
constexpr const char* kVictimBall = "BALL 4004003003000000";
constexpr const char* kOtherBall = "BALL 4354004413000071";

// The player's copy as a process of its own: it joins, says who it is, tells the test
// through `ready` and waits for a byte on `go`; then it plays the first throw (as its
// thrower when told so) and stops itself with the signal at the moment.
pid_t StartPlayer(int port, const std::string& code, Moment moment, int signal, bool thrower, int ready, int go) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  LivePlayer me;
  if (!me.Enter(port, code)) ::_exit(1);
  me.Send("USER ＶＩＣＴＩＭ 4");
  me.Send("SAY ＶＩＣＴＩＭ よろしく 4");
  const std::string welcome = me.WaitPrefix("NEW ");
  if (welcome.empty() || me.WaitPrefix("SAY" + welcome.substr(4) + " ").empty()) ::_exit(2);
  char byte = 1;
  if (::write(ready, &byte, 1) != 1 || ::read(go, &byte, 1) != 1) ::_exit(3);
  if (moment == Moment::BeforeReady) ::raise(signal);
  me.Send(std::string("COM ") + kPhaseReady);
  if (me.WaitPrefix(std::string("OK ") + kPhaseReady, 0, 20000).empty()) ::_exit(4);
  if (moment == Moment::Aiming) ::raise(signal);
  if (thrower) me.Send(kVictimBall);
  if (moment == Moment::AfterBall) ::raise(signal);
  me.Send(std::string("COM ") + kPhaseThrow);
  if (moment == Moment::AtThrowInfo) ::raise(signal);
  me.WaitPrefix(std::string("OK ") + kPhaseThrow, 0, 20000);
  for (;;) ::pause();
}

struct Child {
  pid_t pid = -1;
  ~Child() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
};

// The lines every player hears alike, from index `from` on.
std::vector<std::string> Shared(const LivePlayer& p, std::size_t from) {
  std::vector<std::string> out;
  for (std::size_t i = from; i < p.lines.size(); ++i) {
    const std::string& l = p.lines[i];
    if (l.rfind("OK ", 0) == 0 || l.rfind("BALL ", 0) == 0 || l.rfind("DELT ", 0) == 0 || l.rfind("WAIT ", 0) == 0)
      out.push_back(l);
  }
  return out;
}

class DroppedPlayerTest : public FaultTest {};

TEST_F(DroppedPlayerTest, AFrozenOrKilledPlayerHoldsNobodyPastTheBound) {
  for (int signal : {SIGSTOP, SIGKILL}) {
    for (Moment moment : {Moment::BeforeReady, Moment::Aiming, Moment::AfterBall, Moment::AtThrowInfo}) {
      SCOPED_TRACE(std::string(signal == SIGSTOP ? "frozen " : "killed ") + Name(moment));
      Relayd relay;
      if (!relay.Start({"--barrier-seconds", std::to_string(kBoundSeconds)})) GTEST_SKIP() << "relayd is not built";
      const std::string code = "DRQP";
      LivePlayer one, two;
      ASSERT_TRUE(one.Enter(relay.Port(), code));
      one.Send("USER ＯＮＥ 0");
      ASSERT_TRUE(two.Enter(relay.Port(), code));
      two.Send("USER ＴＷＯ 1");
      ASSERT_FALSE(two.WaitPrefix("NEW ").empty());

      const bool victimThrows = moment == Moment::Aiming || moment == Moment::AfterBall;
      int ready[2], go[2];
      ASSERT_EQ(::pipe(ready), 0);
      ASSERT_EQ(::pipe(go), 0);
      Child victim{StartPlayer(relay.Port(), code, moment, signal, victimThrows, ready[1], go[0])};
      char byte = 0;
      ASSERT_EQ(::read(ready[0], &byte, 1), 1);
      ASSERT_TRUE(one.WaitLine("SAY3 ＶＩＣＴＩＭ よろしく 4"));
      ASSERT_TRUE(two.WaitLine("SAY3 ＶＩＣＴＩＭ よろしく 4"));
      const std::size_t mark1 = one.lines.size(), mark2 = two.lines.size();
      ASSERT_EQ(::write(go[1], &byte, 1), 1);
      for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);

      // The first throw, as the two others play it.
      std::int64_t waitFrom = RealMs();
      one.Send(std::string("COM ") + kPhaseReady);
      two.Send(std::string("COM ") + kPhaseReady);
      ASSERT_FALSE(one.WaitPrefix(std::string("OK ") + kPhaseReady, mark1, 10000).empty());
      ASSERT_FALSE(two.WaitPrefix(std::string("OK ") + kPhaseReady, mark2, 10000).empty());
      if (moment == Moment::BeforeReady) {
        EXPECT_LE(RealMs() - waitFrom, (kBoundSeconds + 2) * 1000);
      }
      if (!victimThrows) one.Send(kOtherBall);
      waitFrom = RealMs();
      one.Send(std::string("COM ") + kPhaseThrow);
      two.Send(std::string("COM ") + kPhaseThrow);
      ASSERT_FALSE(one.WaitPrefix(std::string("OK ") + kPhaseThrow, mark1, 10000).empty());
      ASSERT_FALSE(two.WaitPrefix(std::string("OK ") + kPhaseThrow, mark2, 10000).empty());
      EXPECT_LE(RealMs() - waitFrom, (kBoundSeconds + 2) * 1000);
      // The next throw: a player stopped after reaching "投球情報" is missed here.
      const std::size_t next1 = one.lines.size(), next2 = two.lines.size();
      waitFrom = RealMs();
      one.Send(std::string("COM ") + kPhaseReady);
      two.Send(std::string("COM ") + kPhaseReady);
      ASSERT_FALSE(one.WaitPrefix(std::string("OK ") + kPhaseReady, next1, 10000).empty());
      ASSERT_FALSE(two.WaitPrefix(std::string("OK ") + kPhaseReady, next2, 10000).empty());
      EXPECT_LE(RealMs() - waitFrom, (kBoundSeconds + 2) * 1000);

      // He was announced gone once, and both heard the same lines in the same order:
      // the one ball of the throw, his own only if he threw it before he stopped.
      const std::vector<std::string> heard = Shared(one, mark1);
      EXPECT_EQ(heard, Shared(two, mark2));
      int delts = 0, balls = 0;
      for (const auto& l : heard) {
        delts += l == "DELT 3" ? 1 : 0;
        balls += l.rfind("BALL ", 0) == 0 ? 1 : 0;
      }
      EXPECT_EQ(delts, 1);
      EXPECT_EQ(balls, moment == Moment::Aiming ? 0 : 1);
      if (moment == Moment::AfterBall) {
        EXPECT_TRUE(one.Has(kVictimBall));
      }
      EXPECT_FALSE(one.gone);
      EXPECT_FALSE(two.gone);
    }
  }
}

// The relay's own bound is 30 s, and every player is told so: two players who never
// reach the first barrier are named in a WAIT with 29 seconds left, one second after
// slot 1 reached it. (The drop itself is the test above, with a shorter bound.)
TEST_F(DroppedPlayerTest, TheDefaultBoundIsThirtySecondsAndEveryoneIsTold) {
  Relayd relay;
  if (!relay.Start()) GTEST_SKIP() << "relayd is not built";
  LivePlayer players[3];
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(players[i].Enter(relay.Port(), "D3FT"));
    players[i].Send("USER Ｐ" + std::to_string(i) + " " + std::to_string(i));
    ASSERT_EQ(players[i].WaitPrefix("NEW "), "NEW " + std::to_string(i + 1));
  }
  players[0].Send("START");
  players[0].Send(std::string("COM ") + kPhaseReady);
  const std::string wait = std::string("WAIT ") + kPhaseReady + " 29 2 3";
  for (auto& p : players) EXPECT_TRUE(p.WaitLine(wait)) << "the silent ones see their own count too";
  EXPECT_EQ(kBarrierBoundMs, 30000);
}

}  // namespace
