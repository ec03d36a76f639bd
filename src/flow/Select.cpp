#include "flow/Select.h"

#include <string>

#include "common/State.h"
#include "flow/GameLoop.h"
#include "flow/Title.h"
#include "media/Sound.h"
#include "platform/Platform.h"
#include "screens/Buttons.h"
#include "screens/Canvas.h"
#include "screens/Panels.h"
#include "screens/SelectScreen.h"
#include "screens/Sheets.h"
#include "screens/Text.h"

namespace {

bool StoryMode() { return Flow.GameKind == GameMode::Money; }

// Empties seat s's panel: portrait well and text well back to their clean look.
void ClearSeatPanel(int s) {
  const int dy = kSeatStep * s;
  Blt(Back(), 10, 10 + dy, kFaceW, kFaceH, Pics.PIC_D_LEFT, 6, 6 + dy, Rop::SrcCopy);
  Blt(Back(), 96, 5 + dy, 198, 88, Pics.PIC_D_LEFT, 96, 5, Rop::SrcCopy);
  Seats.SeatActive[s] = SeatKind::Empty;
}

// Why a character cannot be picked: a message box, or nothing when it may be.
bool RefusePick(int h) {
  const int state = Roster.RosterState[h];
  const char* text = nullptr;
  const char* title = nullptr;
  if (state == 0) {
    text = "まだ、レベルが違います";
    title = "その前に・・・";
  } else if (state == 2 && !StoryMode()) {
    // The challenger has to be beaten in a money game before it plays for the user.
    text = "部下ではありません";
    title = "倒さないと・・・";
  }
  if (text == nullptr) return false;
  PlayEffect(kSfxWarning);
  plat::P().MessageBox(text, title, plat::MsgIcon::Warning, plat::MsgButtons::Ok);
  return true;
}

void RedrawPickedSeats() {
  for (int s = 2; s >= 0; --s)
    if (Seats.SeatPick[s] >= 0) DrawSelectSeat(Seats.SeatPick[s], s);
}

// Seat 0 shows the purse and the stake, which change with every opponent picked.
void RedrawOwnSeatStake() {
  if (StoryMode() && Seats.SeatPick[0] >= 0) DrawSelectSeat(Seats.SeatPick[0], 0);
}

void Unpick(int h) {
  ComposeGridFace(h, kPickedLook);
  for (int s = 0; s < 3; ++s)
    if (Seats.SeatPick[s] == h) Seats.SeatPick[s] = -1;
  Roster.RosterPicked[h] = 0;
  for (int s = 0; s < 3; ++s)
    if (Seats.SeatPick[s] == -1) ClearSeatPanel(s);
  RedrawPickedSeats();
  RedrawOwnSeatStake();
}

void Pick(int h, int seat) {
  Roster.RosterPicked[h] = 1;
  Seats.SeatPick[seat] = h;
  Seats.SeatActive[seat] = SeatKind::Com;   // COM; DrawSelectSeat makes the user's own character human
  DrawSelectSeat(h, seat);
  RedrawOwnSeatStake();
}

void PressNext() {
  if (StoryMode() && User.Purse < User.Stake) {
    ShowSpeech("ちょっとお金が足りないか・・・", 0);
  } else if (StoryMode() && User.Stake == 0) {
    ShowSpeech("相手が居ないな・・・", 0);
  } else if (StoryMode() || Seats.SeatActive[0] != SeatKind::Empty || Seats.SeatActive[1] != SeatKind::Empty || Seats.SeatActive[2] != SeatKind::Empty) {
    Flow.OwnSlot = 1;
    StartGame();
  } else {
    ShowStatus("一人も選択されていません", 2);
  }
}

}  // namespace

void ShowCharacterSelect() {
  Flow.ScreenState = Screen::Composing;
  Flow.ButtonX[0] = 332;
  Flow.ButtonX[1] = 448;
  Net.ChatTag.clear();
  ShowBox(Box::Face, false);
  ShowBox(Box::Face2, false);

  Blt(Back(), 0, 0, 298, 369, Pics.PIC_D_LEFT, 0, 0, Rop::SrcCopy);
  Blt(Back(), 298, 0, 300, 428, Pics.Pic_D_Face, 0, 0, Rop::SrcCopy);
  DrawButtonBar(-1);
  // The title's name box, opened and left without Enter, has no place here.
  plat::P().ChatSetVisible(false);
  plat::P().ChatSetEnabled(false);

  switch (Flow.GameKind) {
    case GameMode::Free:
      ShowStatus("FREE GAME", 16);
      break;
    case GameMode::Money:
      ShowStatus("所持金 $" + std::to_string(User.Purse), 16);
      break;
    case GameMode::Challenge:
      ShowStatus("これができたら10万$", 16);
      break;
    default:
      break;
  }
  // The user's own character always starts in seat 0.
  Roster.RosterPicked[User.PlayerCharacter] = 1;
  Seats.SeatPick[0] = User.PlayerCharacter;
  Seats.SeatActive[0] = SeatKind::Human;

  for (int j = 0; j < 5; ++j)
    for (int k = 0; k < 3; ++k) {
      const int i = 3 * j + k;
      Flow.GridX[i] = 315 + 90 * k;
      Flow.GridY[i] = 10 + 72 * j;
    }
  for (int i = 0; i < kRosterSize; ++i) LayFace(Back(), Flow.GridX[i], Flow.GridY[i], i, GridLook(i));

  RedrawPickedSeats();

  DrawGlyphText("NEXT", 336, 392, 26, "L", "24");
  DrawGlyphText("BACK", 452, 392, 27, "L", "24");
  DrawButtonBar(-1);
  Flow.ScreenState = Screen::Select;
}

void SelectMouseMove(int /*button*/, int /*shift*/, int x, int y) {
  const int previous = Flow.HoverItem;
  bool changed = false;
  // Repair what a click may have left under the previous pointer position.
  for (int i = 0; i < kRosterSize; ++i) {
    const int state = Roster.RosterState[i];
    const bool picked = Roster.RosterPicked[i] != 0;
    int look = -2;
    if (state == 0 && !picked && i == previous) look = kSilhouette;
    else if (state == 2 && !StoryMode()) look = kSilhouette;
    else if (state == 1 && !picked && i == previous) look = kOpenLook;
    else if (state == 2 && !picked && i == previous && StoryMode()) look = kChallengerLook;
    if (look != -2) {
      ComposeGridFace(i, look);
      changed = true;
    }
  }

  Flow.HoverItem = -1;
  for (int i = 0; i < kRosterSize; ++i) {
    // The hit boxes are 5 pixels taller than the row pitch; the lower row wins.
    if (Flow.GridX[i] < x && x < Flow.GridX[i] + 80 && Flow.GridY[i] < y && y < Flow.GridY[i] + 77) {
      Flow.HoverItem = i;
      changed = true;
    }
  }
  // In story mode the user's own character always plays and cannot be unpicked.
  if (StoryMode() && Flow.HoverItem == User.PlayerCharacter) Flow.HoverItem = -1;
  if (changed) RefreshBack();
}

void SelectMouseDown(int /*button*/, int /*shift*/, int x, int y) {
  if (332 < x && x < 448 && 390 < y && y < 423) {
    PressNext();
    if (Flow.ScreenState != Screen::Select) return;   // the game ran (or the user left it)
  }
  if (448 < x && x < 564 && 390 < y && y < 423) {
    ShowTitle();
    return;
  }
  if (!StoryMode()) {
    for (int s = 0; s < 3; ++s) {
      if (Seats.SeatPick[s] == -1) continue;
      if (242 < x && x < 288 && 6 + kSeatStep * s < y && y < 36 + kSeatStep * s) {
        Seats.SeatActive[s] = Seats.SeatActive[s] == SeatKind::Human ? SeatKind::Com : SeatKind::Human;
        PlayEffect(kSfxClick);
        DrawSeatKindIcon(s);
      }
    }
  }
  RefreshBack();

  int freeSeat = -1;
  for (int s = 0; s < 3 && freeSeat < 0; ++s)
    if (Seats.SeatPick[s] == -1) freeSeat = s;

  const int h = Flow.HoverItem;
  if (h < 0 || h >= kRosterSize) return;
  PlayEffect(kSfxFace);
  if (RefusePick(h)) return;
  if (Roster.RosterPicked[h] != 0) {
    Unpick(h);
  } else if (freeSeat >= 0) {
    Pick(h, freeSeat);
  }
}
