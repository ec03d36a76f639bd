/*
 * Applies the bowling rules to the shared frame table, the rack and PinsDown, and reports
 * everything the score sheet shows through a ScoreSink. For each ball, PrepareBall sets up the
 * pins, RecordBall stores the count and picks the popup words, CheckPunchOut looks at the tenth
 * frame, and SweepDeck saves what is left standing. TotalFrames then recomputes the running totals
 * for the seat. PlayTurns fixes the order of seats and frames, and PlayScoredGame and ScoreCounts
 * run that same order without a window, through a BallThrower.
 */
#include "core/Score.h"

#include <algorithm>

#include "core/Challenge.h"
#include "media/Sound.h"
#include "throw/Rack.h"

namespace {

// Drops every call; BallStarts keeps its empty default.
struct QuietSink final : ScoreSink {
  void Mark(int, int, int, int) override {}
  void Popup(int) override {}
  void Sound(int) override {}
  void Wait(int) override {}
};

bool ValidSeat(int s) { return s >= 0 && s < kSeatSlots; }
bool ValidFrame(int j) { return j >= 0 && j < kFrameSlots - 2; }  // room for j + 2

// Popup words of a strike streak; the count includes this strike.
constexpr int kStreakWords[11] = {
    kWordStrike,     kWordDouble,        kWordTurkey,  kWordFourBagger, kWordWonderful, kWordExciting,
    kWordFortune,    kWordUnbelievable,  kWordMiracle, kWordGreat,      kWordPerfect,
};

}  // namespace

// One function-local instance, shared by every caller.
ScoreSink& SilentScore() {
  static QuietSink sink;
  return sink;
}

// Only the score entries and BonusPending are reset; LeftStanding, PinsDown and the rack keep
// their values.
void ClearFrameTable() {
  for (int s = 0; s < kSeatSlots; ++s) {
    for (int f = 0; f < kFrameSlots; ++f) {
      Frames.FirstBallPins[s][f] = 0;
      Frames.SecondBallPins[s][f] = 0;
      Frames.FrameMark[s][f] = 0;
      Frames.SplitCode[s][f] = 0;
      Frames.FrameRunningTotal[s][f] = 0;
    }
    Frames.BonusPending[s] = 0;
  }
}

// Only an exact set of standing pins matches, so 7 and 10 with any third pin still up gives 0.
int SplitCodeOf(const PinRack& rack) {
  switch (StandingMask(rack)) {
    case PinBits({4, 6, 7, 10}): return 14;
    case PinBits({7, 8, 10}):
    case PinBits({6, 7, 10}):
    case PinBits({4, 7, 10}): return 15;
    case PinBits({7, 10}):
    case PinBits({8, 10}):
    case PinBits({7, 9}): return 16;
    default: return 0;
  }
}

// Counts the unbroken run of strike marks (2 or 3) in the frames before this one, looking back at
// most ten frames and never below frame 1. For example, strikes in frames 2 and 3 and a strike now
// in frame 4 give n = 2, which is TURKEY.
int StreakWord(int word, int frame, int seat) {
  if (word != kWordStrike || !ValidSeat(seat)) return word;
  int n = 0;
  for (int f = frame - 1; f >= 1 && f >= frame - 10; --f) {
    if (f >= kFrameSlots) continue;
    int mark = Frames.FrameMark[seat][f];
    if (mark != 2 && mark != 3) break;
    ++n;
  }
  return kStreakWords[n];
}

void ThrowPopup(int word, int frame, int seat, ScoreSink& sink) {
  sink.Popup(StreakWord(word, frame, seat));
  sink.Wait(800);
}


// FirstBallPins keeps the raw count, because it is stored before PinsDown is replaced by the split
// code. A ringed count (14 to 16) therefore never reads as a strike. The sink gets the plain mark
// first, then the ringed one.
void RecordFirstBall(int s, int j, ScoreSink& sink) {
  if (!ValidSeat(s) || !ValidFrame(j)) return;
  int& pinsDown = Frames.PinsDown;
  Frames.FirstBallPins[s][j] = pinsDown;
  sink.Mark(s, j, 0, pinsDown);
  if (Frames.SplitCode[s][j] != 0) {
    // The ringed count replaces the plain one.
    pinsDown = Frames.SplitCode[s][j];
    sink.Mark(s, j, 0, pinsDown);
  }
  if (pinsDown == 10) {
    ThrowPopup(kWordStrike, j, s, sink);
    // A strike in frame 9 keeps its own mark: its bonus comes from frame indices 10 and 11.
    Frames.FrameMark[s][j] = j == 9 ? 3 : 2;
  }
  if (j == 11) Frames.FrameMark[s][11] = 0;  // a bonus strike is not a mark
  // A ringed first ball is never a gutter, since its code replaced PinsDown.
  if (pinsDown == 0) {
    ThrowPopup(kWordGutter, j, s, sink);
    sink.Sound(kSfxGutter);
    sink.Wait(300);
  }
}

// Each split code is converted by felling exactly its pin count: four pins for 14, three for 15,
// two for 16.
void RecordSecondBall(int s, int j, bool challenge, ScoreSink& sink) {
  if (!ValidSeat(s) || !ValidFrame(j)) return;
  int& pinsDown = Frames.PinsDown;
  int* first = Frames.FirstBallPins[s];
  int* second = Frames.SecondBallPins[s];
  int* mark = Frames.FrameMark[s];

  // Converting a split earns its own word and fanfare.
  int split = Frames.SplitCode[s][j];
  if (pinsDown == 4 && split == 14) {
    ThrowPopup(kWordGreat, j, s, sink);
    sink.Sound(kSfxBigFour);
  }
  if (pinsDown == 3 && split == 15) {
    ThrowPopup(kWordNice, j, s, sink);
    sink.Sound(kSfxThreePinSplit);
  }
  if (pinsDown == 2 && split == 16) {
    ThrowPopup(kWordFortune, j, s, sink);
    sink.Sound(kSfxTwoPinSplit);
  }

  // For example, 7 then 3 marks a spare, and PinsDown becomes 10 so the box shows the spare sign
  // instead of 3.
  if (j <= 10) {
    second[j] = pinsDown;
    if (first[j] + second[j] == 10) {
      mark[j] = 1;
      pinsDown = 10;
      ThrowPopup(challenge ? kWordSuccess : kWordSpare, j, s, sink);
    }
  }
  // Here a spare needs both bonus balls to count; 0 then 10 is handled by the next block.
  if (j == 11) {
    mark[11] = 0;
    second[11] = pinsDown;
    if (first[11] > 0 && second[11] > 0 && first[11] + second[11] == 10) mark[11] = 1;
  }
  if (j == 11 && pinsDown == 10) {
    second[11] = 10;
    if (first[11] + 10 == 10) {
      // Nothing with the first bonus ball, all ten with the second: drawn as a spare.
      mark[11] = 1;
      pinsDown = 10;
      ThrowPopup(kWordNice, j, s, sink);
    }
  }
  // In the challenge, FirstBallPins holds the pins already down in the set-up, so the seat
  // survives only if this ball clears every pin left.
  if (challenge && first[j] + second[j] < 10) {
    Seats.ChallengeAlive[s] = 0;
    sink.Sound(kSfxFail);
    ThrowPopup(kWordFail, j, s, sink);
  }
  sink.Mark(s, j, 1, pinsDown);
}

// A first ball with no split keeps any code already stored for the frame.
void RecordBall(int s, int j, int k, bool challenge, ScoreSink& sink) {
  if (!ValidSeat(s) || !ValidFrame(j)) return;
  if (k == 0) {
    if (int code = SplitCodeOf(Rack)) Frames.SplitCode[s][j] = code;
    RecordFirstBall(s, j, sink);
  } else {
    RecordSecondBall(s, j, challenge, sink);
  }
}

// Starts from frame 1 on every call. An unresolved frame adds 0 but still gets a running total,
// and ScoringFrame tells the sink which frame a kind-2 mark belongs to.
void TotalFrames(int s, int j, ScoreSink& sink) {
  if (!ValidSeat(s) || !ValidFrame(j)) return;
  const int* first = Frames.FirstBallPins[s];
  const int* second = Frames.SecondBallPins[s];
  const int* mark = Frames.FrameMark[s];
  int sum = 0;
  for (int f = 1; f <= j; ++f) {
    Frames.ScoringFrame = f;
    // A frame adds its value once its bonus balls are known; until then it adds nothing.
    bool resolved = false;
    int add = 0;
    switch (mark[f]) {
      case 0:
        add = first[f] + second[f];
        resolved = true;
        break;
      case 1:
        // A spare in frames 1 to 9 waits until frame f + 1 has been played (f < j).
        if (f < j && f < 10) {
          add = 10 + first[f + 1];
          resolved = true;
        } else if ((f < j && f == 10) || f == 11) {
          // The tenth frame's bonus balls are counted at index 11 on their own.
          add = 10;
          resolved = true;
        }
        break;
      // A tenth-frame strike adds only 10; its bonus balls sit at index 11, which scores as an
      // open or spare frame.
      case 2:
        if (f == 10) {
          add = 10;
          resolved = true;
        } else if (f < 10) {
          int next = mark[f + 1];
          // Two strikes in a row need frame f + 2 to have been played. For example, strikes in
          // frames 1 and 2 and a first ball of 7 in frame 3 give frame 1 = 27 once j = 3.
          if (f + 1 < j && (next == 2 || next == 3)) {
            add = 20 + first[f + 2];
            resolved = true;
          }
          if (f < j && (next == 0 || next == 1)) {
            add = 10 + first[f + 1] + second[f + 1];
            resolved = true;
          }
        }
        break;
      // f is 9 here, so f + 1 < j means the bonus index 11 has been reached.
      case 3:
        // Frame 9's strike takes its bonus from the tenth frame's first ball and either
        // its second ball or the first bonus ball.
        if (f + 1 < j && mark[10] == 2) {
          add = 20 + first[11];
          resolved = true;
        } else if (f + 1 < j && (mark[10] == 0 || mark[10] == 1)) {
          add = 10 + first[10] + second[10];
          resolved = true;
        }
        break;
      default:
        break;
    }
    sum += add;
    Frames.FrameRunningTotal[s][f] = sum;
    Seats.SeatTotal[s] = sum;
    // Running marks are drawn only for frames 1 to 9; the total box is drawn only in the passes
    // for index 10 or 11.
    if (resolved && f < 10) sink.Mark(s, j, 2, sum);
    if (resolved && (j == 10 || j == 11)) {
      // The total box shows the entry of frame j as it stands now; it is still 0 (drawn
      // as nothing) until the pass reaches j.
      Seats.SeatTotal[s] = Frames.FrameRunningTotal[s][j];
      sink.Mark(s, j, 3, Seats.SeatTotal[s]);
    }
  }
}

void AnnounceSplit(int s, int j, int k, ScoreSink& sink) {
  if (k != 1 || !ValidSeat(s) || !ValidFrame(j) || Frames.SplitCode[s][j] == 0) return;
  ThrowPopup(kWordSplit, j, s, sink);
  sink.Sound(kSfxSplit);
  sink.Wait(700);
}

// Needs the tenth frame's first ball and both bonus balls at 10, so it can only be true from index
// 11 on.
bool CheckPunchOut(int s, int j, ScoreSink& sink) {
  if (!ValidSeat(s) || j <= 9) return false;
  const int* first = Frames.FirstBallPins[s];
  if (!(first[10] == 10 && first[11] == 10 && Frames.SecondBallPins[s][11] == 10)) return false;
  ThrowPopup(kWordPunchOut, j, s, sink);
  sink.Wait(1000);
  return true;
}

// In the challenge, every k returns 1 and PlayFrame sets k to that value, so a frame has exactly
// one ball.
int PrepareBall(int s, int j, int k, GameMode gameKind) {
  if (!ValidSeat(s) || !ValidFrame(j)) return -1;
  if (gameKind == GameMode::Challenge) {
    SetChallengePins(j, s);
    return 1;
  }
  if (k == 0) {
    // The first bonus ball comes only after a tenth-frame mark (spare or strike); the second comes
    // only after a tenth-frame strike.
    if (j == 11 && Frames.FrameMark[s][10] == 0) return -1;
    RackAll();
    return 0;
  }
  RackAll();
  if (j == 11 && Frames.FrameMark[s][10] != 2) return -1;
  if (j <= 10 && Frames.FirstBallPins[s][j] == 10) return -1;
  bool freshRack = j == 11 && Frames.FirstBallPins[s][11] == 10;
  // Every pin is given fall code 1. A bonus strike brings a full rack; otherwise the seat's saved
  // LeftStanding is restored.
  for (int p = 10; p >= 1; --p) {
    Rack.PinFallCode[p] = 1;
    Rack.PinState[p] = freshRack ? 1 : Frames.LeftStanding[p][s];
  }
  return 1;
}

// Any state other than standing (1) is cleared to 0 before the states are saved, so LeftStanding
// holds only 0 or 1.
void SweepDeck(int s, int j, int k, GameMode gameKind) {
  if (!ValidSeat(s) || !ValidFrame(j)) return;
  for (int p = 1; p <= 10; ++p) {
    if (Rack.PinState[p] != 1) Rack.PinState[p] = 0;
    Frames.LeftStanding[p][s] = Rack.PinState[p];
  }
  PutPinsHome();
  int shown = -1;
  if (k == 0 && Frames.FrameMark[s][j] == 2) shown = 1;
  if (k == 1) shown = gameKind == GameMode::Challenge ? 0 : 1;
  if (shown >= 0)
    for (int p = 1; p <= 10; ++p) Rack.PinState[p] = shown;
}

// ---- whole games without a window ---------------------------------------------------------

namespace {

// The balls of seat s in frame j; false when the thrower ended the game.
bool PlayFrame(int s, int j, GameMode gameKind, const BallThrower& throwBall, ScoreSink& sink) {
  // Setting k = ball lets the single challenge ball, returned as 1, end the loop.
  bool challenge = gameKind == GameMode::Challenge;
  for (int k = 0; k <= 1; ++k) {
    int ball = PrepareBall(s, j, k, gameKind);
    if (ball < 0) continue;
    sink.BallStarts(s, j, ball);
    AnnounceSplit(s, j, ball, sink);
    if (!throwBall(s, j, ball)) return false;
    RecordBall(s, j, ball, challenge, sink);
    CheckPunchOut(s, j, sink);
    SweepDeck(s, j, ball, gameKind);
    k = ball;  // the challenge's single ball ends the frame
  }
  TotalFrames(s, j, sink);
  return true;
}

}  // namespace

// Seats 0 to 2 are visited in order, and each is checked for being occupied again before its bonus
// balls, so a seat that left during the tenth gets none.
bool PlayTurns(GameMode gameKind, TurnPlayer& player) {
  auto occupied = [](int s) { return Seats.SeatActive[s] != SeatKind::Empty; };
  for (int j = 1; j <= 10; ++j) {
    player.FrameStarts(j);
    for (int s = 0; s <= 2; ++s) {
      player.SeatComes(s);
      Flow.TurnSeat = s;
      if (!occupied(s)) continue;
      // The clamp keeps a damaged character index inside the roster.
      Cells.BallCell = Roster.RosterBall[std::clamp(Seats.SeatCharacter[s], 0, kRosterSize - 1)];
      if (!player.PlayFrame(s, j)) return false;
      if (j == 10 && gameKind != GameMode::Challenge && Frames.BonusPending[s] == 0 && occupied(s)) {
        Frames.BonusPending[s] = 1;
        if (!player.PlayFrame(s, 11)) return false;
      }
    }
  }
  return true;
}

// ChallengeAlive is set only for occupied seats in the challenge; the other seats keep whatever
// value they had.
bool PlayScoredGame(GameMode gameKind, const BallThrower& throwBall, ScoreSink& sink) {
  SetUpRack();
  for (int s = 0; s < kSeatSlots; ++s) {
    if (gameKind == GameMode::Challenge && Seats.SeatActive[s] != SeatKind::Empty) Seats.ChallengeAlive[s] = 1;
  }
  ClearFrameTable();
  // Adapts the thrower and sink to TurnPlayer, so this game follows the same turn order as the one
  // on screen.
  struct Quiet final : TurnPlayer {
    GameMode kind;
    const BallThrower& thrower;
    ScoreSink& sink;
    Quiet(GameMode k, const BallThrower& t, ScoreSink& s) : kind(k), thrower(t), sink(s) {}
    bool PlayFrame(int s, int j) override { return ::PlayFrame(s, j, kind, thrower, sink); }
  } quiet(gameKind, throwBall, sink);
  return PlayTurns(gameKind, quiet);
}

std::string ScoreCounts(const std::vector<int>& counts, bool challenge, ScoreSink& sink) {
  // Overwrites the shared seat table, which leaves only seat 0 occupied, as a COM seat.
  for (int s = 0; s < kSeatSlots; ++s) Seats.SeatActive[s] = SeatKind::Empty;
  Seats.SeatActive[0] = SeatKind::Com;
  size_t next = 0;
  std::string error;
  // Returning false when the counts run out ends the game quietly, with the error left empty.
  auto thrower = [&](int, int, int) {
    if (next >= counts.size()) return false;
    int n = counts[next];
    int standing = CountStanding(Rack);
    if (n < 0 || n > standing) {
      error = "ball " + std::to_string(next + 1) + " knocks " + std::to_string(n) + " pins but " +
              std::to_string(standing) + " stand";
      return false;
    }
    ++next;
    // Lays the lowest-numbered standing pins flat (state 5). For example, a count of 3 on a full
    // rack fells pins 1, 2 and 3, and SweepDeck then clears them.
    for (int p = 1, left = n; p <= 10 && left > 0; ++p) {
      if (Rack.PinState[p] != 1) continue;
      Rack.PinState[p] = 5;  // lying flat
      --left;
    }
    Rack.SlidingPin = 0;
    Frames.PinsDown = n;
    return true;
  };
  PlayScoredGame(challenge ? GameMode::Challenge : GameMode::Free, thrower, sink);
  // Any counts left over after the game has finished are more than it has balls for.
  if (error.empty() && next < counts.size())
    error = "the game has " + std::to_string(next) + " balls, " + std::to_string(counts.size()) + " given";
  return error;
}
