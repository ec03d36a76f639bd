#include "flow/GameLoop.h"

#include <string>

#include "common/Arith.h"
#include "common/Clock.h"
#include "common/State.h"
#include "core/Score.h"
#include "flow/GameEnd.h"
#include "flow/ScreenScore.h"
#include "media/Sound.h"
#include "net/Client.h"
#include "platform/Platform.h"
#include "screens/Canvas.h"
#include "screens/LanePicture.h"
#include "screens/Panels.h"
#include "screens/Sheets.h"
#include "screens/Text.h"
#include "throw/Aim.h"
#include "throw/ComThrow.h"
#include "throw/Lane.h"
#include "throw/Rack.h"
#include "throw/Roll.h"

namespace {

// Every game gets its own number. A game that finds another one started meanwhile
// (the user went back to the title and began a new game from there while this one
// was waiting) has been left as surely as one that finds the title up.
int gGameNumber = 0;

enum class BallEnd { Played, Skipped, SeatGone, Left };

bool Left(int game) {
  const Screen state = Flow.ScreenState;
  return game != gGameNumber || (state != Screen::Playing && state != Screen::Aiming);
}

bool Occupied(int s) { return Seats.SeatActive[s] != SeatKind::Empty; }
bool NetGame() { return Flow.NetRole != Role::Local; }

void DrawLanePicture() { Blt(Back(), 300, 3, 295, 422, Pics.Pic_LANE, 0, 0, Rop::SrcCopy); }

void ShowSeatPlates() {
  for (int s = 0; s < 3; ++s) {
    if (!Occupied(s)) continue;
    ShowMarker(s, Seats.SeatCharacter[s], 0);
    ShowSeatName(Seats.SeatName[s], s);
  }
}

// The ball label of the score-label box and the sounds that go with it. Later
// effects replace the one still playing, so only the last of a row is heard.
void AnnounceBall(int s, int j, int k) {
  std::string label;
  if (Flow.GameKind != GameMode::Challenge) {
    if (k == 0 && j <= 10) {
      PlayEffect(kSfxFirstBall);
      label = "1投目";
    } else if (k == 0) {
      // The first bonus ball is the tenth frame's second ball after a strike, its
      // third after a spare.
      PlayEffect(kSfxThirdBall);
      if (Frames.FrameMark[s][10] == 2) {
        PlayEffect(kSfxSecondBall);
        label = "2投目";
      } else {
        PlayEffect(kSfxSpareBonus);
        label = "3投目";
      }
    } else if (j <= 10) {
      PlayEffect(kSfxSecondBall);
      label = "2投目";
    } else {
      PlayEffect(kSfxSecondBall);
      PlayEffect(kSfxThirdBall);
      label = "3投目";
    }
  }
  for (int t = 0; t < 3; ++t) {
    const int y = 3 + kSeatStep * t;
    Blt(Back(), 180, y, 115, 30, Pics.Pic_Etc, 177, 298, Rop::SrcCopy);
    PresentArea(180, y, 115, 30);
  }
  if (!label.empty()) {
    DrawGlyphText(label, 230, kSeatStep * s + 8, 1, "M", "21");
    DrawGlyphText(label, 229, kSeatStep * s + 7, 16, "M", "21");
  }
}

// The characters' lines after a ball, as RecordBall left FrameMark and PinsDown.
void React(int s, int j, int k) {
  const int mark = Frames.FrameMark[s][j];
  if (Seats.SeatActive[s] == SeatKind::Com) {
    const int me = Seats.SeatCharacter[s];
    // A strike in frame 9 carries mark 3 and so draws no line here.
    if (mark == 2)
      ShowSpeech(Roster.RosterLines[me][kLineOwnStrike], s);
    else if (k == 1 && mark == 0)
      ShowSpeech(Roster.RosterLines[me][kLineOpenFrame], s);
  }
  if (Seats.SeatActive[s] != SeatKind::Human) return;
  for (int t = 0; t < 3; ++t) {
    if (Seats.SeatActive[t] != SeatKind::Com) continue;
    const int other = Seats.SeatCharacter[t];
    if (k == 0 && Frames.PinsDown < 4) ShowSpeech(Roster.RosterLines[other][kLineDismay], t);
    if (k == 0 && mark == 2) ShowSpeech(Roster.RosterLines[other][kLinePraise], t);
    if (k == 1 && mark == 1) ShowSpeech(Roster.RosterLines[other][kLineSpare], t);
  }
}

// The throw of seat s: the release values from the mouse, the COM logic or the wire,
// then the roll and the pin action.
BallEnd Throw(int game, int s, int j, int k) {
  switch (Seats.SeatActive[s]) {
    case SeatKind::Human:
      if (NetGame()) {
        AwaitPhase("準備待ち");
        if (Left(game)) return BallEnd::Left;
      }
      if (!AimHumanBall(s) || Left(game)) return BallEnd::Left;
      if (NetGame()) {
        SendThrow();
        AwaitPhase("投球情報");
        if (Left(game)) return BallEnd::Left;
      }
      break;
    case SeatKind::Com:
      if (NetGame()) {
        AwaitPhase("準備待ち");
        if (Left(game)) return BallEnd::Left;
      }
      DrawHeldBall(Ball.BallX, Ball.BallY);
      ChooseComThrow(k, s, j);
      if (NetGame()) SendThrow();
      LetEventsRun();
      if (Left(game)) return BallEnd::Left;
      break;
    case SeatKind::Remote:
      // The user may chat while the remote player aims.
      plat::P().ChatSetVisible(true);
      plat::P().ChatSetEnabled(true);
      plat::P().ChatFocus();
      AwaitPhase("準備待ち");
      if (Left(game)) return BallEnd::Left;
      AwaitPhase("投球情報");
      if (Left(game)) return BallEnd::Left;
      // A player who is gone (his connection, or the server's, ended before the
      // barrier passed) throws nothing: only values that came for this throw roll.
      if (!net::ThrowArrived(s)) return BallEnd::SeatGone;
      break;
    default:
      return BallEnd::SeatGone;
  }
  {
    // Received lines wait until the ball is down: nothing is drawn over its pictures.
    net::LinesHeld held;
    RollBall();
  }
  net::TakeUpLines();
  return Left(game) ? BallEnd::Left : BallEnd::Played;
}

BallEnd PlayBall(int game, int s, int j, int& k) {
  const int ball = PrepareBall(s, j, k, Flow.GameKind);
  if (ball < 0) return BallEnd::Skipped;
  k = ball;   // the challenge's single ball is a second ball
  const int character = Seats.SeatCharacter[s];

  SetBackPersistent(true);
  RedrawLane();
  if (Left(game)) return BallEnd::Left;
  for (int t = 0; t < 3; ++t)
    if (Occupied(t)) ShowMarker(t, Seats.SeatCharacter[t], 0);
  ShowMarker(s, character, 1);
  ShowStatus(Seats.SeatName[s] + "さんの番です", 16);
  ShowFaceRight(character, 1);
  if (Left(game)) return BallEnd::Left;

  AnnounceBall(s, j, k);
  if (Left(game)) return BallEnd::Left;
  WaitMs(350);
  AnnounceSplit(s, j, k, ScreenScore());
  if (Left(game)) return BallEnd::Left;

  Ball.BallX = 350 + RandInt(160);
  Ball.BallY = 400;
  const BallEnd thrown = Throw(game, s, j, k);
  if (thrown != BallEnd::Played) return thrown;

  SetBackPersistent(true);
  CheckLateFalls(k);
  RecordBall(s, j, k, Flow.GameKind == GameMode::Challenge, ScreenScore());
  if (Left(game)) return BallEnd::Left;

  PlayEffect(kSfxBanner);
  SlideBanner("LANE_DOWN");
  WaitMs(500);
  CheckPunchOut(s, j, ScreenScore());
  if (Left(game)) return BallEnd::Left;

  React(s, j, k);
  if (Left(game)) return BallEnd::Left;

  SweepDeck(s, j, k, Flow.GameKind);
  RedrawLane();
  SlideBanner("LANE_UP");
  return Left(game) ? BallEnd::Left : BallEnd::Played;
}

// The balls of seat s in frame index j, then the totals. False when the game was left.
bool PlayFrame(int game, int s, int j) {
  for (int k = 0; k <= 1; ++k) {
    const BallEnd end = PlayBall(game, s, j, k);
    if (end == BallEnd::Left) return false;
    if (end == BallEnd::SeatGone) break;
    LetEventsRun();
    if (Left(game)) return false;
  }
  TotalFrames(s, j, ScreenScore());
  return !Left(game);
}

}  // namespace

void StartGame() {
  plat::P().ChatClearList();
  for (int i = 0; i < kChatHistory; ++i)
    if (!Chat.ChatHistory[i].empty()) plat::P().ChatAddItem(Chat.ChatHistory[i]);
  Net.ChatTag.clear();
  Flow.ScreenState = Screen::Playing;

  DrawLanePicture();
  ClearSeatPanels();
  if (Flow.NetRole == Role::Local) {
    // A local game has no chat: the box stays hidden (network games chat in it).
    plat::P().ChatSetVisible(false);
    plat::P().ChatSetEnabled(false);
    // In network games the lobby has filled the seats.
    for (int s = 0; s < 3; ++s) {
      if (Seats.SeatPick[s] == -1) Seats.SeatActive[s] = SeatKind::Empty;
      if (Seats.SeatActive[s] == SeatKind::Human || Seats.SeatActive[s] == SeatKind::Com) {
        Seats.SeatCharacter[s] = Seats.SeatPick[s];
        Seats.SeatName[s] = Roster.RosterName[Seats.SeatPick[s]];
      }
    }
    PlayEffect(kSfxBlip);
  }
  DrawLanePicture();
  Blt(Back(), 0, 0, 298, 369, Pics.PIC_D_LEFT, 0, 0, Rop::SrcCopy);
  ClearSeatPanels();
  ShowSeatPlates();
  RefreshBack();
  PlayGame();
}

void PlayGame() {
  const int game = ++gGameNumber;
  ClearSeatPanels();
  Flow.ScreenState = Screen::Playing;
  Flow.SeatCount = 0;
  for (int s = 0; s < 3; ++s)
    if (Occupied(s)) ++Flow.SeatCount;
  SetUpRack();
  if (Flow.GameKind == GameMode::Challenge)
    for (int s = 0; s < 3; ++s)
      if (Occupied(s)) Seats.ChallengeAlive[s] = 1;
  DrawLanePicture();
  for (int s = 0; s < kSeatSlots; ++s) Frames.BonusPending[s] = 0;
  ShowSeatPlates();
  ClearFrameTable();

  struct OnScreen final : TurnPlayer {
    int game;
    explicit OnScreen(int g) : game(g) {}
    void FrameStarts(int) override {
      if (Occupied(2)) PlayMusic(kTuneGame);
    }
    void SeatComes(int) override { ShowBox(Box::Face, false); }
    bool PlayFrame(int s, int j) override {
      // The bonus balls follow the tenth frame at once, under the name already shown.
      if (j <= 10) {
        if (Left(game)) return false;
        ShowSeatName(Seats.SeatName[s], s);
      }
      return ::PlayFrame(game, s, j);
    }
  } onScreen(game);
  if (!PlayTurns(Flow.GameKind, onScreen) || Left(game)) return;
  EndGame();
}
