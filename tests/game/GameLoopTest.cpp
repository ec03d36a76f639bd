// Whole games through the game loop: the score sheet against the ordinary ten-pin
// count, a human throwing with the mouse, and leaving a game for the title.
#include <string>
#include <vector>

#include "GameFixture.h"
#include "Player.h"
#include "core/Score.h"
#include "flow/GameLoop.h"

namespace {

// The balls seat s threw, in order, read back from the game's own frame table.
std::vector<int> BallsOf(int s) {
  std::vector<int> balls;
  for (int f = 1; f <= 10; ++f) {
    balls.push_back(Frames.FirstBallPins[s][f]);
    if (Frames.FirstBallPins[s][f] != 10) balls.push_back(Frames.SecondBallPins[s][f]);
  }
  if (Frames.FirstBallPins[s][10] == 10) {
    balls.push_back(Frames.FirstBallPins[s][11]);
    balls.push_back(Frames.SecondBallPins[s][11]);
  } else if (Frames.FirstBallPins[s][10] + Frames.SecondBallPins[s][10] == 10) {
    balls.push_back(Frames.FirstBallPins[s][11]);
  }
  return balls;
}

// The ordinary count: cumulative score after each of the ten frames.
std::vector<int> TenPinCount(const std::vector<int>& balls) {
  std::vector<int> cumulative;
  auto at = [&](size_t i) { return i < balls.size() ? balls[i] : 0; };
  int sum = 0;
  size_t i = 0;
  for (int frame = 1; frame <= 10; ++frame) {
    if (at(i) == 10) {
      sum += 10 + at(i + 1) + at(i + 2);
      i += 1;
    } else if (at(i) + at(i + 1) == 10) {
      sum += 10 + at(i + 2);
      i += 2;
    } else {
      sum += at(i) + at(i + 1);
      i += 2;
    }
    cumulative.push_back(sum);
  }
  return cumulative;
}

// Score-sheet cells: 0 "G", 1 "-", 2..11 digits, 12 spare, 13 strike, 14..16 split rings.
constexpr int kGutter = 0, kMiss = 1, kSpare = 12, kStrike = 13;
int Digit(int d) { return d + 2; }

int FirstBallCell(int s, int column, int pins) {
  if (Frames.SplitCode[s][column] != 0) return Frames.SplitCode[s][column];
  if (pins == 10) return kStrike;
  return pins == 0 ? kGutter : Digit(pins);
}
int SecondBallCell(int first, int second) {
  if (first + second == 10) return kSpare;
  return second == 0 ? kMiss : Digit(second);
}

struct SheetGlyph {
  int x, cell;
};

// What the marks row of a seat must show for the balls in the frame table.
std::vector<SheetGlyph> ExpectedMarks(int s) {
  std::vector<SheetGlyph> marks;
  for (int f = 1; f <= 9; ++f) {
    const int first = Frames.FirstBallPins[s][f];
    if (first == 10) {
      marks.push_back({28 * f - 10, kStrike});  // a strike fills the second-ball box
      continue;
    }
    marks.push_back({28 * f - 23, FirstBallCell(s, f, first)});
    marks.push_back({28 * f - 10, SecondBallCell(first, Frames.SecondBallPins[s][f])});
  }
  const int first = Frames.FirstBallPins[s][10];
  marks.push_back({257, FirstBallCell(s, 10, first)});
  if (first == 10) {
    const int b1 = Frames.FirstBallPins[s][11], b2 = Frames.SecondBallPins[s][11];
    marks.push_back({270, FirstBallCell(s, 11, b1)});
    const int cell = b1 < 10 && b1 + b2 == 10 ? kSpare : b2 == 10 ? kStrike : b2 == 0 ? kMiss : Digit(b2);
    marks.push_back({283, cell});
  } else {
    const int second = Frames.SecondBallPins[s][10];
    marks.push_back({270, SecondBallCell(first, second)});
    if (first + second == 10) marks.push_back({282, FirstBallCell(s, 11, Frames.FirstBallPins[s][11])});
  }
  return marks;
}

// The digits of a number written from `left` with the given pitch, pushed right when
// it has fewer than three digits.
std::vector<SheetGlyph> NumberGlyphs(int value, int left, int pitch) {
  std::vector<SheetGlyph> glyphs;
  if (value <= 0) return glyphs;
  const std::string digits = std::to_string(value);
  const int n = static_cast<int>(digits.size());
  const int push = n == 1 ? 7 : n == 2 ? 4 : 0;
  for (int k = 0; k < n; ++k) glyphs.push_back({left + pitch * k + push, Digit(digits[static_cast<size_t>(k)] - '0')});
  return glyphs;
}

void ExpectSheetShowsTheGame(int s) {
  SCOPED_TRACE("seat " + std::to_string(s));
  const std::vector<int> count = TenPinCount(BallsOf(s));
  EXPECT_EQ(Seats.SeatTotal[s], count[9]);
  for (int f = 1; f <= 9; ++f) EXPECT_EQ(Frames.FrameRunningTotal[s][f], count[static_cast<size_t>(f - 1)]) << f;

  const int marksY = 58 + 123 * s, numbersY = 77 + 123 * s;
  for (const SheetGlyph& g : ExpectedMarks(s)) EXPECT_EQ(SheetCellAt(g.x, marksY), g.cell) << "mark at x " << g.x;
  for (int f = 1; f <= 9; ++f)
    for (const SheetGlyph& g : NumberGlyphs(count[static_cast<size_t>(f - 1)], 28 * f - 25, 8))
      EXPECT_EQ(SheetCellAt(g.x, numbersY), g.cell) << "frame " << f << " digit at x " << g.x;
  for (const SheetGlyph& g : NumberGlyphs(count[9], 263, 7))
    EXPECT_EQ(SheetCellAt(g.x, numbersY), g.cell) << "total digit at x " << g.x;
}

int MusicStarts(int n) {
  const std::string name = "TAV_M0" + std::to_string(n) + ".mid";
  int starts = 0;
  for (const auto& e : HP().Sounds())
    if (e.kind == plat::HeadlessPlatform::SoundKind::MusicPlay && e.path.ends_with(name)) ++starts;
  return starts;
}

class GameLoopTest : public GameTest {};

TEST_F(GameLoopTest, ThreeComSeatsScoreAndMarkByTheTenPinRules) {
  for (std::uint64_t seed : {7u, 2024u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    SeedRandom(seed);
    HP().ClearSounds();
    Flow.GameKind = GameMode::Free;
    Flow.NetRole = Role::Local;
    Seat(0, 3, SeatKind::Com);
    Seat(1, 5, SeatKind::Com);
    Seat(2, 13, SeatKind::Com);
    StartGame();

    EXPECT_EQ(Flow.ScreenState, Screen::Results);
    EXPECT_EQ(Flow.SeatCount, 3);
    for (int s = 0; s < 3; ++s) ExpectSheetShowsTheGame(s);
    // With the third seat taken, the game tune starts over at every frame.
    EXPECT_EQ(MusicStarts(1), 10);
  }
}

// Every ball of the game lies at the same place (canvas x 350 + 160 r) and every chance
// of the COM comes out the same way.
double gSameDraw = 0.0;
double SameDraw() { return gSameDraw; }

// The user at the mouse: a first ball that fells `firstBall` pins, then whatever stands.
void PlayAtTheMouse(int reach, int firstBall) {
  HP().onIdle = [reach, firstBall] {
    if (Flow.ScreenState != Screen::Aiming || HP().PendingInputs() != 0) return;
    const int standing = CountStanding(Rack);
    const bool freshRack = standing == 10 && Flow.GameKind != GameMode::Challenge;
    const PlannedThrow t = BestAim(Ball.BallX, freshRack ? 0 : 1, reach, freshRack ? firstBall : standing);
    QueueThrow(Ball.BallX, Ball.BallY, t.aimX, t.hook);
  };
}

TEST_F(GameLoopTest, OnceMoreReplaysTheSameSeatsWithoutTheSelectScreen) {
  Flow.GameKind = GameMode::Money;
  Flow.NetRole = Role::Local;
  Seat(0, User.PlayerCharacter, SeatKind::Com);   // the user lets the computer play
  Seat(1, 1, SeatKind::Com);
  User.Stake = Roster.RosterStake[1];
  User.Purse = 0;                     // the select screen would refuse this stake
  StartGame();
  ASSERT_EQ(Flow.ScreenState, Screen::Results);
  const int purse = User.Purse;
  BackMouseMove(0, 0, 390, 400);
  BackMouseDown(1, 0, 390, 400);   // "もう一度"
  EXPECT_EQ(Flow.ScreenState, Screen::Results);
  EXPECT_EQ(EffectCount(13), 2) << "two games should have ended";
  EXPECT_EQ(Seats.SeatCharacter[1], 1);
  EXPECT_EQ(User.Purse - purse, User.MoneyWon);
}

TEST_F(GameLoopTest, StoryGameThatBeatsTheChallengerOpensTheNext) {
  gSameDraw = 0.1;   // the ball at x 366
  SetRandomSource(&SameDraw);
  ASSERT_EQ(Roster.RosterState[2], 2);
  ASSERT_EQ(Roster.RosterState[3], 0);
  Flow.GameKind = GameMode::Money;
  Flow.NetRole = Role::Local;
  User.Purse = 9000;
  Seat(0, User.PlayerCharacter, SeatKind::Human);
  Seat(1, 2, SeatKind::Com);
  User.Stake = Roster.RosterStake[2];
  // A spare in every frame: nine pins, then the one left.
  PlayAtTheMouse(static_cast<int>(Roster.RosterHookLimit[User.PlayerCharacter]), 9);
  StartGame();

  ASSERT_EQ(Flow.ScreenState, Screen::Results);
  for (int f = 1; f <= 10; ++f) EXPECT_EQ(Frames.FirstBallPins[0][f], 9) << "the drag threw a different ball, frame " << f;
  EXPECT_EQ(Seats.SeatTotal[0], 190);
  ASSERT_LT(Seats.SeatTotal[1], Seats.SeatTotal[0]);
  // The stake is paid, then won back twice.
  EXPECT_EQ(User.MoneyWon, 2000);
  EXPECT_EQ(User.Purse, 11000);
  EXPECT_EQ(Roster.RosterState[2], 1);
  EXPECT_EQ(Roster.RosterState[3], 2);
  EXPECT_EQ(User.GamesPlayed, 1);
  EXPECT_EQ(User.BestScore, 190);
  EXPECT_TRUE(TextShownAt("やったね!", 144, 101, "M", ""));
  EXPECT_TRUE(TextShownAt("獲得$2000", 360, 270, "L", "18"));
  EXPECT_TRUE(TextShownAt("所持$11000", 360, 290, "L", "18"));
}

TEST_F(GameLoopTest, ChallengeClearedByTheUserPaysThePrize) {
  gSameDraw = 0.1;
  SetRandomSource(&SameDraw);
  Flow.GameKind = GameMode::Challenge;
  Flow.NetRole = Role::Local;
  const int purse = User.Purse;
  Seat(0, User.PlayerCharacter, SeatKind::Human);
  Seat(1, 1, SeatKind::Com);
  PlayAtTheMouse(static_cast<int>(Roster.RosterHookLimit[User.PlayerCharacter]), 10);
  StartGame();

  ASSERT_EQ(Flow.ScreenState, Screen::Results);
  // Every set-up cleared: 17 + 16 + 16 + 18 + 17 + 17 + 16 + 18 + 10, frame 10 without bonus.
  EXPECT_EQ(Seats.SeatTotal[0], 145);
  EXPECT_EQ(Seats.ChallengeAlive[0], 1);
  ASSERT_EQ(Seats.ChallengeAlive[1], 0) << "the COM was meant to miss a set-up";
  EXPECT_EQ(User.Purse, purse + 100000);
  EXPECT_EQ(User.Trophies[3], 1);
  ASSERT_EQ(HP().Boxes().size(), 1u);
  EXPECT_EQ(HP().Boxes()[0].text, "賞金 $100000入りました。");
  EXPECT_EQ(HP().Boxes()[0].title, "賞金獲得!");
  EXPECT_EQ(HP().Boxes()[0].icon, plat::MsgIcon::Exclamation);
  // No ball label in the challenge: effects 22 and 23 never sound.
  EXPECT_EQ(EffectCount(22) + EffectCount(23), 0);
}

TEST_F(GameLoopTest, LeavingForTheTitleWhileAimingSettlesNothing) {
  Flow.GameKind = GameMode::Money;
  Flow.NetRole = Role::Local;
  Seat(0, User.PlayerCharacter, SeatKind::Human);
  Seat(1, 1, SeatKind::Com);
  User.Stake = Roster.RosterStake[1];
  const int purse = User.Purse;
  const TopTenTable topTen = TopTen;
  int aims = 0;
  HP().onIdle = [&aims] {
    if (Flow.ScreenState != Screen::Aiming || HP().PendingInputs() != 0) return;
    if (++aims == 1) {
      QueueThrow(Ball.BallX, Ball.BallY, Ball.BallX, 0);
    } else {
      // The right button beside the canvas opens the popup menu.
      HP().QueuePopupCaption("始めの画面");
      HP().QueueWindowDown(2, 0, 5, 5);
    }
  };
  StartGame();

  EXPECT_EQ(aims, 2);
  EXPECT_EQ(Flow.ScreenState, Screen::Title);
  EXPECT_EQ(User.Purse, purse);
  EXPECT_EQ(User.GamesPlayed, 0);
  for (int p = 0; p < kTopTen; ++p) EXPECT_EQ(TopTen.HighScoreScore[p], topTen.HighScoreScore[p]);
  EXPECT_EQ(Roster.RosterMax[1], "110");
  EXPECT_EQ(EffectCount(13), 0) << "GAME SET sounded";
  EXPECT_TRUE(HP().Boxes().empty());
  EXPECT_EQ(Frames.FirstBallPins[1][1], 0) << "the COM threw after the user left";
}

}  // namespace
