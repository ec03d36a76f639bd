// The match server and the players under load and loss: a stream of connection
// attempts, a flood of chat lines, and a player whose program is killed in the
// middle of a match.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "FaultFixture.h"
#include "common/State.h"
#include "net/Chat.h"
#include "net/Client.h"
#include "net/HostServer.h"
#include "net/Protocol.h"
#include "net/Server.h"
#include "platform/Platform.h"

namespace {

// A child process that is killed and reaped however the test ends.
struct ChildGuard {
  pid_t pid;
  void Kill() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
  }
  ~ChildGuard() { Kill(); }
};

class ServerLoadTest : public FaultTest {
 protected:
  void SetUp() override {
    FaultTest::SetUp();
    Flow.ScreenState = Screen::HostLobby;   // the host's lobby: players may join
    Flow.NetRole = Role::Host;
    OpenServerWindow();
    port_ = net::ServerListenPort();
    ASSERT_NE(port_, 0);
  }
  net::HostServer& Server() { return *net::OpenServer(); }
  int port_ = 0;
};

// Two hundred players come and go one after the other: each is welcomed into slot 1
// (the slot a departure frees is taken again), and afterwards the table is empty and
// no connection is left open.
TEST_F(ServerLoadTest, TwoHundredConnectionsInARowLeaveNothingBehind) {
  const int descriptors = OpenDescriptors();
  for (int i = 0; i < 200; ++i) {
    RawPeer player;
    ASSERT_TRUE(player.Connect(port_)) << "attempt " << i;
    ASSERT_TRUE(player.WaitFor([&] { return !player.lines.empty(); })) << "attempt " << i;
    ASSERT_EQ(player.lines[0], "NEW 1") << "attempt " << i;
    if (i % 2 == 1) player.Send("USER ＰＥＮＲＯ " + std::to_string(i % 15));
    player.Close();
    ASSERT_TRUE(PumpUntil([&] { return Server().OccupiedCount() == 0; })) << "attempt " << i;
  }
  EXPECT_EQ(Server().Caption(), "Server - 0 Clients");
  EXPECT_EQ(HP().OpenServerWindow()->Caption(), "Server - 0 Clients");
  EXPECT_LE(OpenDescriptors(), descriptors);
}

// With the three places taken, two hundred more attempts are each told at once that
// the match is full; the three players notice nothing and keep their slots, and no
// connection is left open once the refused ones have gone.
TEST_F(ServerLoadTest, TwoHundredAttemptsAtAFullTableAreTurnedAwayAtOnce) {
  RawPeer seated[3];
  for (int s = 0; s < 3; ++s) {
    ASSERT_TRUE(seated[s].Connect(port_));
    ASSERT_TRUE(seated[s].WaitLine("NEW " + std::to_string(s + 1)));
    seated[s].Send("USER ＰＬＡＹＥＲ" + std::to_string(s + 1) + " " + std::to_string(s));
  }
  ASSERT_TRUE(PumpUntil([&] { return Server().Cell(3, net::L_NAME) == "ＰＬＡＹＥＲ3"; }));
  for (auto& p : seated) ASSERT_TRUE(p.WaitFor([&] { return p.lines.size() >= 3; }));
  std::size_t heard[3];
  for (int s = 0; s < 3; ++s) {
    seated[s].Poll();
    heard[s] = seated[s].lines.size();
  }
  const int descriptors = OpenDescriptors();
  for (int i = 0; i < 200; ++i) {
    RawPeer late;
    ASSERT_TRUE(late.Connect(port_));
    ASSERT_TRUE(late.WaitLine("REFUSE FULL")) << "attempt " << i;
    EXPECT_EQ(late.lines.size(), 1u) << "attempt " << i;
    // A copy that knows REFUSE leaves; one that does not is closed a moment later.
    if (i % 20 != 19) {
      late.Close();
    } else {
      ASSERT_TRUE(late.WaitClosed()) << "attempt " << i;
    }
  }
  EXPECT_EQ(Server().OccupiedCount(), 3);
  for (int s = 0; s < 3; ++s) {
    seated[s].Poll();
    EXPECT_FALSE(seated[s].closed);
    EXPECT_EQ(seated[s].lines.size(), heard[s]);
  }
  EXPECT_TRUE(PumpUntil([&] { return OpenDescriptors() <= descriptors; }));
}

// A player who never reads while he makes the server answer him (HELP for his own slot
// after a 4000-byte name: 8 KB back for every 8 bytes sent) is closed once too much
// waits for him; the other player's chat keeps coming back to him at once throughout.
TEST_F(ServerLoadTest, APlayerWhoNeverReadsIsClosedAndTheOthersPlayOn) {
  RawPeer honest, holder;
  ASSERT_TRUE(honest.Connect(port_));
  ASSERT_TRUE(honest.WaitLine("NEW 1"));
  honest.Send("USER ＨＯＮＥＳＴ 0");
  ASSERT_TRUE(holder.Connect(port_));
  holder.SendRaw("USER " + std::string(4000, 'x') + " 1\r\n");
  ASSERT_TRUE(PumpUntil([&] { return Server().Cell(2, net::L_NAME).size() == 4000; }));
  std::string helps;
  for (int i = 0; i < 500; ++i) helps += "HELP 2\r\n";
  int round = 0;
  for (; round < 400 && Server().Occupied(2); ++round) {
    holder.SendRaw(helps);   // never read
    const std::string text = "ｐｉｎｇ" + std::to_string(round);
    honest.Send("SAY ＨＯＮＥＳＴ " + text + " 0");
    ASSERT_TRUE(honest.WaitLine("SAY1 ＨＯＮＥＳＴ " + text + " 0")) << "round " << round;
  }
  EXPECT_FALSE(Server().Occupied(2)) << "still seated after " << round << " rounds";
  EXPECT_TRUE(honest.WaitLine("DELT 2"));
  EXPECT_FALSE(honest.closed);
  EXPECT_EQ(Server().OccupiedCount(), 1);
}

// The host chats a thousand lines while another player floods him with a thousand of
// his own, sent in one burst: every line arrives once, in order, nothing waits in a
// buffer afterwards, and the records still save whole.
TEST_F(ServerLoadTest, AThousandChatLinesEachWayArriveInOrder) {
  User.PlayerName = "ＨＯＳＴ";
  net::ConnectClient("127.0.0.1", port_);
  ASSERT_TRUE(PumpUntil([] { return !Net.NetUserName.empty(); }));   // NEW has come
  ASSERT_EQ(Flow.OwnSlot, 1);
  RawPeer guest;
  ASSERT_TRUE(guest.Connect(port_));
  ASSERT_TRUE(guest.WaitLine("NEW 2"));
  guest.Send("USER ＧＵＥＳＴ 3");

  constexpr int kLines = 1000;
  std::string burst;
  for (int i = 0; i < kLines; ++i) burst += net::EncodeText("SAY ＧＵＥＳＴ ｇ" + std::to_string(i) + " 3") + "\r\n";
  guest.SendRaw(burst);
  for (int i = 0; i < kLines; ++i) {
    HP().ChatSetText("h" + std::to_string(i));
    int enter = 13;
    ChatKeyDown(enter, 0);
    if (i % 50 == 0) guest.Poll();
  }

  // The host's chat lines as the guest hears them (his greetings left out).
  auto heardFromHost = [&] {
    std::vector<std::string> texts;
    for (const auto& l : guest.lines) {
      std::vector<std::string> t = SplitTokens(l);
      if (t.size() == 4 && t[0] == "SAY1" && t[2].rfind("ｈ", 0) == 0) texts.push_back(t[2]);
    }
    return texts;
  };
  ASSERT_TRUE(guest.WaitFor([&] { return heardFromHost().size() >= kLines; }))
      << heardFromHost().size() << " of the host's lines came";
  const std::vector<std::string> fromHost = heardFromHost();
  ASSERT_EQ(fromHost.size(), static_cast<std::size_t>(kLines));
  for (int i = 0; i < kLines; ++i) ASSERT_EQ(fromHost[i], net::ChatLineOf("h" + std::to_string(i))) << i;

  const std::string lastGuestLine = "ｇ" + std::to_string(kLines - 1);
  ASSERT_TRUE(PumpUntil([&] { return Server().Cell(2, net::L_MSG) == lastGuestLine; }));
  ASSERT_TRUE(PumpUntil([&] { return Net.ClientLineBuffer.empty() && Seats.SeatName[1] == "ＧＵＥＳＴ"; }));
  EXPECT_EQ(Server().Cell(1, net::L_MSG), net::ChatLineOf("h" + std::to_string(kLines - 1)));
  EXPECT_EQ(Server().OccupiedCount(), 2);
}

// The host closes his server window in the middle of a game, while his own game waits
// at a barrier: the wait ends, he is told once that the server has gone, the other
// player's seat is emptied, and the other player's connection is closed too.
TEST_F(ServerLoadTest, ServerWindowClosedDuringAGameEndsTheWaitAndTellsOnce) {
  User.PlayerName = "ＨＯＳＴ";
  net::ConnectClient("127.0.0.1", port_);
  ASSERT_TRUE(PumpUntil([] { return !Net.NetUserName.empty(); }));
  RawPeer guest;
  ASSERT_TRUE(guest.Connect(port_));
  ASSERT_TRUE(guest.WaitLine("NEW 2"));
  guest.Send("SAY ＧＵＥＳＴ よろしく 3");
  ASSERT_TRUE(PumpUntil([] { return Seats.SeatActive[1] == SeatKind::Remote; }));

  Flow.ScreenState = Screen::Playing;   // the game is on; the guest never reaches the barrier
  bool closed = false;
  HP().onIdle = [&] {
    if (closed) return;
    closed = true;
    HP().OpenServerWindow()->onUserClosed();
  };
  AwaitPhase(kPhaseReady);
  HP().onIdle = nullptr;
  EXPECT_TRUE(closed);
  EXPECT_NE(Net.AgreedPhase, kPhaseReady);
  EXPECT_EQ(net::OpenServer(), nullptr);
  EXPECT_FALSE(net::ClientConnected());
  EXPECT_EQ(Seats.SeatActive[1], SeatKind::Empty);
  ASSERT_EQ(HP().Boxes().size(), 1u);
  EXPECT_EQ(HP().Boxes()[0].text, "サーバーから切断されました");
  EXPECT_TRUE(guest.WaitClosed());
}

// A player's program is killed while the others wait at a barrier for him: the relay
// sees him go, the player left gets the DELT line and passes the barrier, plays on
// alone, and a newcomer can take the free place.
TEST_F(FaultTest, PlayerKilledInTheMiddleOfAMatchReleasesTheOthers) {
  Relayd relay;
  if (!relay.Start()) GTEST_SKIP() << Relayd::Path() << " is not built";
  HP().SetSocketGraceMs(30);

  Flow.NetRole = Role::Client;
  User.PlayerName = "ＡＡ";
  net::ConnectClient("127.0.0.1", relay.Port());
  ASSERT_TRUE(PumpUntil([] { return !Net.NetUserName.empty(); }));   // NEW has come
  ASSERT_EQ(Flow.OwnSlot, 1);

  // The other player: a process of its own that joins, passes the first barrier and
  // then waits for the next, until it is killed.
  const pid_t other = ::fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    RawPeer me;
    if (!me.Connect(relay.Port())) ::_exit(1);
    me.Send("USER ＢＢ 1");
    me.Send("SAY ＢＢ よろしく 1");
    me.Send(std::string("COM ") + kPhaseReady);
    for (;;) ::pause();
  }
  ChildGuard guard{other};
  ASSERT_TRUE(PumpUntil([] { return Seats.SeatActive[1] == SeatKind::Remote; }));
  Flow.ScreenState = Screen::Playing;   // the game starts with both players

  AwaitPhase(kPhaseReady);
  ASSERT_EQ(Net.AgreedPhase, kPhaseReady);

  // The thrower's values went out; everybody waits for the other player's
  // "COM 投球情報", which never comes: his program is killed meanwhile.
  bool killed = false;
  HP().onIdle = [&] {
    if (killed) return;
    killed = true;
    guard.Kill();
  };
  AwaitPhase(kPhaseThrow);
  HP().onIdle = nullptr;
  EXPECT_TRUE(killed);
  EXPECT_EQ(Net.AgreedPhase, kPhaseThrow);
  EXPECT_EQ(Seats.SeatActive[1], SeatKind::Empty);
  EXPECT_TRUE(net::ClientConnected());
  EXPECT_TRUE(HP().Boxes().empty());

  AwaitPhase(kPhaseReady);   // alone now: the barrier is one player's
  EXPECT_EQ(Net.AgreedPhase, kPhaseReady);

  RawPeer newcomer;
  ASSERT_TRUE(newcomer.Connect(relay.Port()));
  EXPECT_TRUE(newcomer.WaitLine("NEW 2"));
  newcomer.Close();

  EXPECT_EQ(relay.Stop(SIGTERM), 0);
  ASSERT_TRUE(PumpUntil([] { return !net::ClientConnected(); }));
  ASSERT_FALSE(HP().Boxes().empty());
  EXPECT_EQ(HP().Boxes().back().text, "サーバーから切断されました");
}

}  // namespace
