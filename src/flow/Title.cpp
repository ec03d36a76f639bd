#include "flow/Title.h"

#include "common/Clock.h"
#include "common/State.h"
#include "core/Settings.h"
#include "flow/GameLoop.h"
#include "flow/Lobby.h"
#include "flow/PopupMenu.h"
#include "flow/Select.h"
#include "media/Display.h"
#include "media/Sound.h"
#include "net/Client.h"
#include "net/Server.h"
#include "platform/Platform.h"
#include "screens/Buttons.h"
#include "screens/Canvas.h"
#include "screens/Panels.h"
#include "screens/RecordPanel.h"
#include "screens/Sheets.h"
#include "throw/Aim.h"

namespace {

// The title menu, top to bottom.
enum TitleItem {
  kFreeGameItem,
  kStoryModeItem,
  kChallengeItem,
  kHostItem,
  kJoinItem,
  kRankingItem,
  kOptionItem,
  kExitItem,
  kMenuItems
};
constexpr int kMenuLeft = 333, kMenuRight = 566;
constexpr int kNameBoxHover = 200;
constexpr int kIconHover = 100;

// A copy that cannot host (the game in a web page) shows the server item washed out
// grey wherever the menu column is drawn from the clean background (column x0 of s is
// the menu's left edge), and the item neither lights up nor opens the host lobby.
bool HostItemDimmed() { return !plat::P().HostingAvailable(); }

void DimHostItem(Surface& s, int x0) {
  if (!HostItemDimmed()) return;
  const int top = 115 + 38 * kHostItem;
  for (int y = top; y < top + 33 && y < s.h; ++y)
    for (int x = x0; x < x0 + (kMenuRight - kMenuLeft) && x < s.w; ++x)
      s.At(x, y) = ((s.At(x, y) >> 1) & 0x7F7F7F) + 0x404040;
}

// The menu column is redrawn whole from the clean background, with the red frame
// around item i; the frames step by 38 pixels while the hit rows step by 39.
void HighlightMenuItem(int i) {
  Surface& dummy = Pics.Dummy;
  Blt(dummy, 0, 0, 233, 428, Pics.BACK_Moto, kMenuLeft, 0, Rop::SrcCopy);
  DimHostItem(dummy, 0);
  Blt(dummy, 0, 115 + 38 * i, 233, 33, Pics.Pic_Etc, 390, 0, Rop::SrcPaint);
  Blt(dummy, 0, 115 + 38 * i, 233, 33, Pics.Pic_Etc, 390, 33, Rop::SrcAnd);
  Blt(Back(), kMenuLeft, 0, 233, 428, dummy, 0, 0, Rop::SrcCopy);
  Flow.LastMenuHighlight = i;
  RefreshBack();
}

void FrameNameBox(bool hovered) {
  Surface& dummy = Pics.Dummy;
  Blt(dummy, 0, 0, 233, 33, Back(), 32, 12, Rop::SrcCopy);
  Blt(dummy, 0, 0, 233, 33, Pics.Pic_Etc, 389, 0, Rop::SrcPaint);
  Blt(dummy, 0, 0, 233, 33, Pics.Pic_Etc, 389, hovered ? 33 : 99, Rop::SrcAnd);
  Blt(Back(), 32, 12, 233, 33, dummy, 0, 0, Rop::SrcCopy);
}

void TitleMouseMove(int x, int y) {
  Flow.HoverItem = -1;
  for (int i = 0; i < kMenuItems; ++i) {
    if (kMenuLeft < x && x < kMenuRight && Flow.MenuTop[i] < y && y < Flow.MenuTop[i] + 33) {
      Flow.HoverItem = i;
      if (Flow.LastMenuHighlight != i && !(i == kHostItem && HostItemDimmed())) HighlightMenuItem(i);
    }
  }
  if (33 < x && x < 266 && 12 < y && y < 45) {
    Flow.HoverItem = kNameBoxHover;
    FrameNameBox(true);
    RefreshBack();
  } else {
    FrameNameBox(false);
  }
  for (int r = 0; r < kRosterSize; ++r) {
    if (Flow.IconX[r] < x && x < Flow.IconX[r] + 27 && Flow.IconY[r] < y && y < Flow.IconY[r] + 27)
      Flow.HoverItem = kIconHover + r;
  }
}

void FillHostListFromRecent() {
  plat::P().ChatClearList();
  for (const std::string& host : Chat.RecentHosts)
    if (!host.empty()) plat::P().ChatAddItem(host);
}

void StartSelect(GameMode kind) {
  Flow.GameKind = kind;
  Flow.NetRole = Role::Local;
  ShowCharacterSelect();
}

void MenuItemClicked(int item) {
  PlayEffect(kSfxChoose);
  switch (item) {
    case kFreeGameItem:
      StartSelect(GameMode::Free);
      break;
    case kStoryModeItem:
      StartSelect(GameMode::Money);
      break;
    case kChallengeItem:
      StartSelect(GameMode::Challenge);
      break;
    case kHostItem:
      if (HostItemDimmed()) {
        ShowStatus("ブラウザではサーバー不可です", 12);
        break;
      }
      ShowHostLobby();
      break;
    case kJoinItem:
      FillHostListFromRecent();
      ShowClientLobby();
      break;
    case kRankingItem:
      Flow.GameKind = GameMode::Ranking;
      ShowRanking();
      break;
    case kOptionItem:
      Flow.HoverItem = -1;
      ShowPopupMenu();
      break;
    case kExitItem:
      WaitMs(900);
      SaveSettings();
      ShutDown();
      break;
    default:
      break;
  }
}

void TitleMouseDown() {
  const int item = Flow.HoverItem;
  if (item >= 0 && item < kMenuItems) {
    MenuItemClicked(item);
  } else if (item >= kIconHover && item < kIconHover + kRosterSize) {
    PlayEffect(kSfxClick);
    const int r = item - kIconHover;
    // Only an open character can become the user's own; locked ones only click.
    if (Roster.RosterState[r] == 1) {
      User.PlayerCharacter = r;
      User.PlayerName = Roster.RosterName[r];
      SaveSettings();   // the player's own character is kept at once
      DrawRecordPanel();
    }
  } else if (item == kNameBoxHover) {
    ShowStatus("名前を入力して下さい", 24);
    PlayEffect(kSfxClick);
    plat::P().ChatSetText(Roster.RosterName[User.PlayerCharacter]);
    plat::P().ChatSetVisible(true);
    plat::P().ChatSetEnabled(true);
    plat::P().ChatFocus();
  }
}

// The bottom buttons react strictly inside the strip: y 390..420.
bool OnButton(int b, int x, int y) {
  return Flow.ButtonX[b] < x && x < Flow.ButtonX[b] + 116 && 390 < y && y < 421;
}

void RememberHost(const std::string& host) {
  for (int i = kRecentHosts - 1; i > 0; --i) Chat.RecentHosts[i] = Chat.RecentHosts[i - 1];
  Chat.RecentHosts[0] = host;
}

}  // namespace

void ShowTitle() {
  Flow.TurnSeat = -1;
  Flow.ScreenState = Screen::Title;
  CloseClient();
  CloseServerWindow();

  Net.ChatTag.clear();
  plat::P().ChatSetGeometry(2, 400, 294, 13);
  ShowBox(Box::Face, false);
  ShowBox(Box::Face2, false);
  LetEventsRun();
  Flow.LastMenuHighlight = -1;
  plat::P().ChatSetVisible(false);
  plat::P().ChatSetEnabled(false);

  Blt(Back(), 0, 0, kCanvasW, kCanvasH, Pics.BACK_Moto, 0, 0, Rop::SrcCopy);
  DimHostItem(Back(), kMenuLeft);
  DrawRecordPanel();
  RefreshBack();
  PlayEffect(kSfxTitle);

  for (int s = 0; s < 3; ++s) {
    Seats.SeatPick[s] = -1;
    Seats.SeatActive[s] = SeatKind::Empty;
  }
  for (int r = 0; r < kRosterSize; ++r) Roster.RosterPicked[r] = 0;
  for (int i = 0; i < kMenuItems; ++i) Flow.MenuTop[i] = 115 + 39 * i;
  Flow.ScreenState = Screen::Title;
}

void BackMouseMove(int button, int shift, int x, int y) {
  switch (Flow.ScreenState) {
    case Screen::Title:
      TitleMouseMove(x, y);
      break;
    case Screen::Aiming:
      AimMouseMove(button, shift, x, y);
      break;
    case Screen::Select:
      SelectMouseMove(button, shift, x, y);
      // The select screen may have been left from inside its own handler.
      if (Flow.ScreenState == Screen::Select) ButtonBarHover(x, y);
      break;
    case Screen::HostLobby:
    case Screen::Results:
      ButtonBarHover(x, y);
      break;
    case Screen::ClientWaiting:
      if (net::FirstInRoom()) ButtonBarHover(x, y);
      break;
    default:
      break;
  }
}

void BackMouseDown(int button, int shift, int x, int y) {
  switch (Flow.ScreenState) {
    case Screen::Title:
      TitleMouseDown();
      break;
    case Screen::Select:
      SelectMouseDown(button, shift, x, y);
      break;
    case Screen::Ranking:
      if (OnButton(0, x, y)) ShowTitle();
      break;
    case Screen::HostLobby:
      if (OnButton(0, x, y)) {
        PlayEffect(kSfxClick);
        ShowStatus("START", 16);
        SendLine("START\r\n");
        StartGame();
      } else if (OnButton(1, x, y)) {
        CloseClient();
        CloseServerWindow();
        ShowTitle();
      }
      break;
    case Screen::Results:
      if (OnButton(0, x, y))
        StartGame();
      else if (OnButton(1, x, y))
        ShowTitle();
      break;
    case Screen::ClientWaiting:
      // On a relay the room's first player starts the match as the host does; the
      // lobby's wait then starts his game (the others start on his START).
      if (!net::FirstInRoom()) break;
      if (OnButton(0, x, y)) {
        PlayEffect(kSfxClick);
        ShowStatus("START", 16);
        SendLine("START\r\n");
        if (Flow.ScreenState == Screen::ClientWaiting && net::ClientOpen()) Net.LobbyResult = 1;
      } else if (OnButton(1, x, y)) {
        CloseClient();
        ShowTitle();
      }
      break;
    case Screen::ClientAddress:
      PlayEffect(kSfxAddressClick);
      if (OnButton(0, x, y)) {
        Net.HostEntered = 1;
        RememberHost(plat::P().ChatText());
      } else if (OnButton(1, x, y)) {
        CloseClient();
        ShowTitle();
      }
      break;
    default:
      break;
  }
}
