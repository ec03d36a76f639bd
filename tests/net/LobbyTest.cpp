// The lobby and continue screens with real games: a player and a host each play game
// after game with a scripted partner, always waiting at the same stack depth, and
// leave for good through the title screen.
#include <memory>
#include <string>
#include <vector>

#include "NetFixture.h"
#include "common/State.h"
#include "flow/Lobby.h"
#include "flow/Title.h"
#include "net/Chat.h"
#include "net/Client.h"
#include "net/HostServer.h"
#include "net/Server.h"

namespace {

constexpr int kGames = 3;

// The partner at the other end of the wire, playing its seat with straight balls: it
// follows this copy through every barrier and sends its BALL before its own
// "COM 投球情報", as a copy of the game does.
struct Partner {
  WirePeer peer;
  int seat = 0;   // its seat in this copy's game
  std::string lastPhase;

  // mySlot / ourSlot: the partner's and this copy's rows in the server's table.
  void Follow(const net::HostServer& server, int mySlot, int ourSlot) {
    const std::string phase = server.Cell(ourSlot, net::L_TMP);
    if (phase != kPhaseReady && phase != kPhaseThrow) return;
    if (server.Cell(mySlot, net::L_TMP) == phase || lastPhase == phase) return;
    if (phase == std::string(kPhaseThrow) && Flow.TurnSeat == seat)
      peer.Send("BALL " + net::EncodeBall({400, 400, 404, 300, 0}));
    peer.Send("COM " + phase);
    lastPhase = phase;
  }
};

// Throws a straight ball whenever this copy's own player is to aim.
void AimWhenAsked() {
  if (Flow.ScreenState == Screen::Aiming && HP().PendingInputs() == 0) {
    const int x = Ball.BallX, y = Ball.BallY;
    for (int i = 0; i < 3; ++i) HP().QueueCanvasMove(4, 0, x + 7, y + 10 - 5 * i);
    HP().QueueCanvasMove(0, 0, x + 3, 350);
  }
}

const void* StackMark() { return __builtin_frame_address(0); }

class LobbyTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    User.PlayerName = "ワカ";
    User.PlayerCharacter = 1;
    plat::InputHandlers handlers;
    handlers.canvasMouseMove = BackMouseMove;
    handlers.canvasMouseDown = BackMouseDown;
    handlers.chatKeyDown = ChatKeyDown;
    HP().SetInputHandlers(handlers);
  }
  void TearDown() override {
    HP().SetInputHandlers({});
    NetTest::TearDown();
  }
};

TEST_F(LobbyTest, PlayerPlaysGameAfterGameAtOneDepthAndLeavesForGood) {
  net::HostServer server({}, nullptr);
  ASSERT_TRUE(server.Listen(0));
  net::SetGamePort(server.Port());
  Partner host;
  ASSERT_TRUE(host.peer.Join(server.Port()));
  host.peer.Send("USER ホスト 2");

  std::vector<const void*> waits;   // where the START wait stood, lobby first
  bool started = false;
  HP().onIdle = [&] {
    if (Flow.ScreenState == Screen::ClientAddress && HP().PendingInputs() == 0) HP().QueueChatKey(13);   // the address as offered
    if (Flow.ScreenState == Screen::ClientWaiting && !started && server.Occupied(2)) {
      waits.push_back(StackMark());
      if (static_cast<int>(waits.size()) > kGames) {
        ShowTitle();   // "始めの画面" from the popup menu
        return;
      }
      host.peer.Send("START");
      started = true;
    }
    if (Flow.ScreenState == Screen::Playing || Flow.ScreenState == Screen::Aiming) started = false;
    host.Follow(server, 1, 2);
    AimWhenAsked();
  };
  ShowClientLobby();
  HP().onIdle = nullptr;

  ASSERT_EQ(static_cast<int>(waits.size()), kGames + 1);
  for (const void* w : waits) EXPECT_EQ(w, waits[0]) << "the waits must not nest deeper game by game";
  EXPECT_EQ(Chat.RecentHosts[0], "127.0.0.1");
  EXPECT_EQ(Flow.ScreenState, Screen::Title);
  EXPECT_EQ(Flow.OwnSlot, 2);
  EXPECT_FALSE(net::ClientOpen());

  // Gone for good: a START still on its way starts nothing.
  ASSERT_TRUE(RunUntil([&] { return !server.Occupied(2); }));
  host.peer.Send("START");
  for (int i = 0; i < 10; ++i) HP().WaitForEvents(20);
  EXPECT_EQ(Flow.ScreenState, Screen::Title);
  EXPECT_EQ(Net.LobbyResult, 0);
}

TEST_F(LobbyTest, HostStartsGameAfterGameAtOneDepthAndBackClosesEverything) {
  User.PlayerName = "レイン";
  User.PlayerCharacter = 0;
  Partner guest;
  guest.seat = 1;
  std::vector<const void*> waits;   // where the host's screen wait stood at each NEXT
  bool clicked = false, introduced = false;
  HP().onIdle = [&] {
    net::HostServer* server = net::OpenServer();
    if (!server) return;
    if (Flow.ScreenState == Screen::HostLobby && !guest.peer.conn) guest.peer.Connect(server->Port());
    if (!introduced && !guest.peer.lines.empty()) {
      guest.peer.Send("USER ワカ 1");
      guest.peer.Send("SAY ワカ よろしく 1");
      introduced = true;
    }
    if (Flow.ScreenState == Screen::HostLobby && !clicked && server->Cell(1, net::L_MSG) == "ワカさん、こんにちは!" &&
        HP().PendingInputs() == 0) {
      waits.push_back(StackMark());
      // NEXT, or BACK once enough games are played.
      const int x = static_cast<int>(waits.size()) > kGames ? 460 : 340;
      HP().QueueCanvasDown(1, 0, x, 400);
      clicked = true;
    }
    if (Flow.ScreenState == Screen::Playing || Flow.ScreenState == Screen::Aiming) clicked = false;
    if (server->Occupied(2)) guest.Follow(*server, 2, 1);
    AimWhenAsked();
  };
  ShowHostLobby();
  HP().onIdle = nullptr;

  ASSERT_EQ(static_cast<int>(waits.size()), kGames + 1);
  for (const void* w : waits) EXPECT_EQ(w, waits[0]) << "the waits must not nest deeper game by game";
  EXPECT_EQ(Flow.ScreenState, Screen::Title);
  EXPECT_EQ(net::OpenServer(), nullptr);
  EXPECT_FALSE(net::ClientOpen());
  ASSERT_TRUE(guest.peer.WaitGone());
  // The guest heard every START and was greeted once only.
  int starts = 0, greetings = 0;
  for (const auto& l : guest.peer.lines) {
    starts += l == "START" ? 1 : 0;
    greetings += l == "SAY1 レイン ワカさん、こんにちは! 0" ? 1 : 0;
  }
  EXPECT_EQ(starts, kGames);
  EXPECT_EQ(greetings, 1);
}

TEST_F(LobbyTest, PlayerFinishesTheGameAloneWhenTheServerGoesAndThenReturnsToTheTitle) {
  auto server = std::make_unique<net::HostServer>(net::HostServer::Rules{}, nullptr);
  ASSERT_TRUE(server->Listen(0));
  net::SetGamePort(server->Port());
  Partner host;
  ASSERT_TRUE(host.peer.Join(server->Port()));
  bool started = false;
  HP().onIdle = [&] {
    if (Flow.ScreenState == Screen::ClientAddress && HP().PendingInputs() == 0) HP().QueueChatKey(13);
    if (!server) {
      AimWhenAsked();
      return;
    }
    if (Flow.ScreenState == Screen::ClientWaiting && !started && server->Occupied(2)) {
      host.peer.Send("START");
      started = true;
    }
    // The host's machine goes away in the middle of the third frame.
    if (Flow.ScreenState == Screen::Aiming && Frames.ScoringFrame >= 2) {
      server->Shut();
      server.reset();
      return;
    }
    host.Follow(*server, 1, 2);
    AimWhenAsked();
  };
  const int gamesBefore = User.GamesPlayed;
  ShowClientLobby();
  HP().onIdle = nullptr;
  EXPECT_EQ(User.GamesPlayed, gamesBefore + 1) << "the game is played to its end";
  EXPECT_EQ(Seats.SeatActive[0], SeatKind::Empty);
  EXPECT_EQ(Flow.ScreenState, Screen::Title);
  ASSERT_EQ(HP().Boxes().size(), 1u);
  EXPECT_EQ(HP().Boxes()[0].text, "サーバーから切断されました");
}

TEST_F(LobbyTest, EmptyAddressAsksAgainAndBackLeaves) {
  int asked = 0;
  HP().onIdle = [&] {
    if (Flow.ScreenState != Screen::ClientAddress || HP().PendingInputs() != 0) return;
    if (asked == 0) {
      HP().ChatSetText("");
      HP().QueueCanvasDown(1, 0, 340, 400);   // NEXT with nothing entered
    } else if (asked == 1) {
      HP().QueueCanvasDown(1, 0, 460, 400);   // BACK
    }
    ++asked;
  };
  ShowClientLobby();
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(Flow.ScreenState, Screen::Title);
  EXPECT_FALSE(net::ClientOpen());
  EXPECT_EQ(Net.ChatTag, "");
}

}  // namespace

namespace {

// On a relay nobody hosts: the room's first player starts the match from his waiting
// screen's NEXT, as a host does, and the players who speak the protocol as it stands
// get the START as from a host. When the first player leaves, the next one may start.
TEST_F(LobbyTest, TheFirstPlayerOfARelaysRoomStartsTheMatch) {
  net::HostServer relay({}, nullptr);   // no rules: a relay, as relayd runs it
  ASSERT_TRUE(relay.Listen(0));
  net::SetGamePort(relay.Port());
  WirePeer first, third;
  auto introduce = [](WirePeer& p, const std::string& name) {
    p.onLine = [&p, name](const std::string& line) {
      if (line.rfind("NEW ", 0) == 0) {
        p.Send("USER " + name + " 2");
        p.Send("SAY " + name + " よろしく 2");
      }
    };
  };
  introduce(first, "イチ");
  introduce(third, "サン");
  first.Connect(relay.Port());
  ASSERT_TRUE(RunUntil([&] { return relay.Occupied(1); }));

  int step = 0;
  HP().onIdle = [&] {
    if (Flow.ScreenState == Screen::ClientAddress && HP().PendingInputs() == 0) HP().QueueChatKey(13);
    if (HP().PendingInputs() != 0) return;
    switch (step) {
      case 0:   // in slot 2 behind the first player, with a third one in: NEXT is not ours
        if (Flow.ScreenState == Screen::ClientWaiting && Flow.OwnSlot == 2 && !third.conn) third.Connect(relay.Port());
        if (Seats.SeatActive[0] == SeatKind::Remote && Seats.SeatActive[2] == SeatKind::Remote) {
          EXPECT_FALSE(net::FirstInRoom());
          HP().QueueCanvasDown(1, 0, 340, 400);
          step = 1;
        }
        break;
      case 1:   // the first player leaves
        first.conn->Close();
        step = 2;
        break;
      case 2:
        if (net::FirstInRoom()) {
          HP().QueueCanvasDown(1, 0, 340, 400);
          step = 3;
        }
        break;
      case 3:
        if (Flow.ScreenState == Screen::Playing || Flow.ScreenState == Screen::Aiming) {
          step = 4;
          ShowTitle();
        }
        break;
      default:
        break;
    }
  };
  ShowClientLobby();
  HP().onIdle = nullptr;

  EXPECT_EQ(step, 4) << "the game started from this copy's NEXT";
  EXPECT_TRUE(third.WaitFor("START"));
  int starts = 0;
  for (const auto& l : third.lines) starts += l == "START" ? 1 : 0;
  EXPECT_EQ(starts, 1);
  for (const auto& l : first.lines) EXPECT_NE(l, "START") << "NEXT did nothing while another player was first";
}

}  // namespace
