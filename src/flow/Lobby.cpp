#include "flow/Lobby.h"

#include <string>

#include "common/ScopedCount.h"
#include "common/State.h"
#include "flow/GameLoop.h"
#include "flow/Title.h"
#include "media/Sound.h"
#include "net/Chat.h"
#include "net/Client.h"
#include "net/Joining.h"
#include "net/Protocol.h"
#include "net/Server.h"
#include "platform/Platform.h"
#include "screens/Canvas.h"
#include "screens/LobbyScreens.h"
#include "screens/Panels.h"

namespace {

constexpr int kIdleWaitMs = 1000;

int gHostLoops = 0;     // host screen loops on the stack
int gClientLoops = 0;   // client screen loops on the stack
bool gHostContinuePending = false;
bool gClientContinuePending = false;

void TakeOwnIdentity() {
  Net.NetUserName = User.PlayerName;
  Net.NetCharacter = User.PlayerCharacter;
}

// One step of a screen's wait: pending events run; when nothing came of them, block
// until something arrives. `waiting` says whether the screen still waits.
template <typename Waiting>
void WaitStep(Waiting waiting) {
  plat::P().DoEvents();
  net::TakeUpLines();
  if (waiting()) plat::P().WaitForEvents(kIdleWaitMs);
}

// The client's waiting screen. The first player of a relay's room gets the host's
// NEXT and BACK and starts the match himself; everybody sees the room's code.
bool gShownAsStarter = false;

void DrawClientWait() {
  gShownAsStarter = net::FirstInRoom();
  DrawRightPanel();
  RefreshBack();
  if (gShownAsStarter) {
    DrawClientStarterTexts();
    DrawScreenButtons();
  } else {
    DrawClientWaitingTexts();
  }
  DrawRoomCode(Net.RoomCode);
}

// The address entry's answer to what cannot be joined.
const char* AddressProblemText(net::AddressProblem problem) {
  switch (problem) {
    case net::AddressProblem::BadPort:
      return "ポート番号が正しくありません";
    case net::AddressProblem::BadRoom:
      return "部屋コードが正しくありません";
    default:
      return "IPを入れてください";
  }
}

// ---- The loops ----------------------------------------------------------------------------------

// The host's lobby and continue screens: waits while the screen is in state 6. A game
// started by NEXT runs inside this wait and comes back here when it is over.
void RunHostScreens() {
  ScopedCount count(gHostLoops);
  for (;;) {
    if (gHostContinuePending) {
      gHostContinuePending = false;
      if (Flow.ScreenState == Screen::Composing) Flow.ScreenState = Screen::HostLobby;
    }
    if (Flow.ScreenState != Screen::HostLobby) return;
    WaitStep([] { return Flow.ScreenState == Screen::HostLobby && !gHostContinuePending; });
  }
}

// The client's waits for START (state 12). The first START of the lobby starts the
// game with StartGame, later ones (from the continue screen) go straight to PlayGame.
void RunClientScreens(bool firstGame) {
  ScopedCount count(gClientLoops);
  for (;;) {
    while (Flow.ScreenState == Screen::ClientWaiting && Net.LobbyResult == 0 && net::ClientOpen()) {
      WaitStep([] {
        return Flow.ScreenState == Screen::ClientWaiting && Net.LobbyResult == 0 && net::ClientOpen() &&
               net::FirstInRoom() == gShownAsStarter;
      });
      // The first player of the room has left (or this one has just learnt his slot).
      if (Flow.ScreenState == Screen::ClientWaiting && Net.LobbyResult == 0 && net::ClientOpen() &&
          net::FirstInRoom() != gShownAsStarter)
        DrawClientWait();
    }
    // Left for the title screen: the client has closed its connection and stays out,
    // whatever may still have been on its way.
    if (Flow.ScreenState != Screen::ClientWaiting) return;
    // A connection lost during the last game leaves nothing to wait for.
    if (Net.LobbyResult != 1) {
      ShowTitle();
      return;
    }
    // The START is taken; one that arrives during the game is the next game's.
    Net.LobbyResult = 0;
    gClientContinuePending = false;
    if (firstGame) {
      StartGame();
    } else {
      PlayGame();
    }
    firstGame = false;
    if (!gClientContinuePending) return;
    gClientContinuePending = false;
    if (Flow.ScreenState != Screen::ClientWaiting) return;
  }
}

}  // namespace

void ShowHostLobby() {
  plat::Platform& p = plat::P();
  for (int& g : Net.Greeted) g = 0;
  p.ChatSetVisible(true);
  Flow.ScreenState = Screen::Composing;
  PlayEffect(kSfxChoose);
  if (User.PlayerCharacter >= 0 && User.PlayerCharacter < kRosterSize) Roster.RosterPicked[User.PlayerCharacter] = 1;
  Seats.SeatActive[0] = SeatKind::Human;
  Flow.GameKind = GameMode::Money;
  Flow.NetRole = Role::Host;
  CloseClient();
  OpenServerWindow();
  DrawLeftPanel();
  DrawRightPanel();
  ShowStatus("ホストのIP/ポート番号", 16);
  const int port = net::ServerListenPort() != 0 ? net::ServerListenPort() : net::GamePort();
  const std::string ip = net::ServerLocalIp();
  p.ChatSetText(ip + "/" + std::to_string(port));
  p.ChatSetVisible(true);
  p.ChatSetEnabled(true);
  Net.ChatTag.clear();
  p.DoEvents();
  DrawHostTexts("接続待機中");
  ShowStatus("揃ったらOKを押してください", 29);
  Seats.SeatPick[0] = User.PlayerCharacter;
  Seats.SeatPick[1] = -1;
  Seats.SeatPick[2] = -1;
  TakeOwnIdentity();
  ClearSeatPanels();
  DrawOwnSeat();
  DrawUserHeading();
  DrawScreenButtons();
  // The host's own game joins its server like every other player, as slot 1 (through
  // the loopback address when the machine has no address of its own).
  net::ConnectClient(ip.empty() ? "127.0.0.1" : ip, port);
  Flow.ScreenState = Screen::HostLobby;
  RunHostScreens();
}

void ShowHostContinue() {
  plat::Platform& p = plat::P();
  net::SettleSeats();
  DrawRightPanel();
  ShowStatus("継続の場合は、NEXT!", 16);
  Net.ChatTag.clear();
  p.DoEvents();
  DrawHostTexts("継続準備中");
  ShowStatus("揃ったらOKを押してください", 29);
  TakeOwnIdentity();
  DrawOwnSeat();
  DrawScreenButtons();
  // Greeted stays as it is: players who stay are not greeted again.
  if (gHostLoops > 0) {
    // The lobby's loop below takes over once the game has unwound.
    Flow.ScreenState = Screen::Composing;
    gHostContinuePending = true;
    return;
  }
  Flow.ScreenState = Screen::HostLobby;
  RunHostScreens();
}

void ShowClientLobby() {
  plat::Platform& p = plat::P();
  p.ChatSetVisible(true);
  Flow.ScreenState = Screen::Composing;
  Flow.GameKind = GameMode::Money;
  Flow.NetRole = Role::Client;
  DrawLeftPanel();
  ClearSeatPanels();
  DrawRightPanel();
  DrawClientAddressTexts();
  DrawOwnSeat();
  DrawUserHeading();
  DrawScreenButtons();
  ShowStatus("IP または、ホスト名を入力", 16);
  p.ChatSetVisible(true);
  Net.ChatTag = kChatTagClient;
  p.ChatSetText(p.LocalIp());
  p.ChatSetEnabled(true);
  p.ChatFocus();

  net::JoinAddress address;
  for (;;) {
    Flow.ScreenState = Screen::ClientAddress;
    Net.HostEntered = 0;
    while (!Net.HostEntered) {
      WaitStep([] { return Flow.ScreenState == Screen::ClientAddress && !Net.HostEntered; });
      if (Flow.ScreenState != Screen::ClientAddress) {
        Net.ChatTag.clear();
        return;
      }
    }
    CloseClient();
    PlayEffect(kSfxChoose);
    ShowStatus("WAIT・・・", 16);
    TakeOwnIdentity();
    const net::AddressProblem problem = net::ParseJoinAddress(p.ChatText(), address);
    if (problem == net::AddressProblem::None) break;
    // Nothing to join: the entry stays open for another try (BACK still leads out).
    ShowStatus(AddressProblemText(problem), 16);
    Net.ChatTag = kChatTagClient;
  }

  Net.LobbyResult = 0;
  Flow.OwnSlot = 0;   // until the server's NEW says which slot is ours
  net::ConnectClient(address.host, address.port != 0 ? address.port : net::GamePort(), address.room);
  ShowStatus("CONNECT", 16);
  Net.ChatTag.clear();
  DrawClientWait();
  Flow.ScreenState = Screen::ClientWaiting;
  RunClientScreens(true);
}

void ShowClientContinue() {
  plat::P().ChatSetVisible(true);
  Flow.ScreenState = Screen::Composing;
  Flow.GameKind = GameMode::Money;
  net::SettleSeats();
  ShowStatus("CONNECT", 16);
  DrawClientWait();
  Flow.ScreenState = Screen::ClientWaiting;
  if (gClientLoops > 0) {
    // The lobby's loop below waits for the next START once the game has unwound; a
    // START that came during the game's last moments is kept in LobbyResult.
    gClientContinuePending = true;
    return;
  }
  Net.LobbyResult = 0;
  RunClientScreens(false);
}
