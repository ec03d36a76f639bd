// The score sheet: what each ball records, shows and announces, and the totals.
#include <bit>

#include "EngineFixture.h"
#include "core/Challenge.h"
#include "flow/ScreenScore.h"
#include "support/Headless.h"
#include "throw/Rack.h"
#include "throw/Throw.h"

namespace {

class ScoreTest : public EngineTest {};

// Concatenates times copies of balls; Repeat({3, 4}, 9) gives 18 balls worth 63 pins.
std::vector<int> Repeat(std::vector<int> balls, int times) {
  std::vector<int> out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), balls.begin(), balls.end());
  return out;
}

// Takes a by value and appends b, so the caller's vector is left unchanged.
std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(ScoreTest, TwelveStrikes) {
  SheetLog log;
  // ScoreCounts returns an empty string for counts that form a valid game; the invalid-count test
  // expects a non-empty one otherwise.
  ASSERT_EQ(ScoreCounts(Repeat({10}, 12), false, log), "");
  const std::vector<std::vector<int>> words = {{12}, {13}, {14}, {15}, {2}, {3}, {5}, {23}, {4}, {0}, {16}, {9}};
  EXPECT_EQ(log.wordsByBall, words);
  EXPECT_EQ(Seats.SeatTotal[0], 300);
  for (int f = 1; f <= 9; ++f) EXPECT_EQ(Frames.FrameRunningTotal[0][f], 30 * f) << f;
  // The tenth frame counts its own strike at index 10 and its bonus balls at index 11.
  EXPECT_EQ(Frames.FrameRunningTotal[0][10], 280);
  // Frame 10 holds 270 plus its own strike, 280, and the two bonus strikes bring index 11 to 300.
  EXPECT_EQ(Frames.FrameRunningTotal[0][11], 300);
  const int marks[12] = {0, 2, 2, 2, 2, 2, 2, 2, 2, 3, 2, 0};
  for (int f = 1; f <= 11; ++f) EXPECT_EQ(Frames.FrameMark[0][f], marks[f]) << f;
  // The last thing written on the sheet is the total box of the bonus pass.
  EXPECT_EQ(log.marks.back(), (SheetLog::MarkCall{0, 11, 3, 300, 11}));
}

// The expected outcome of one whole game: its total, the marks at indices 10 and 11, and the words
// of its last few balls.
struct GameCase {
  const char* name;
  std::vector<int> balls;
  int total;
  int mark10, mark11;
  std::vector<std::vector<int>> lastWords;  // words of the last balls, in order
};

TEST_F(ScoreTest, TenthFrameInAllItsForms) {
  // Nine open frames of 3 and 4 make 63, and each row adds its tenth frame; for example 5, 5 and
  // 10 give 63 + 20 = 83.
  const std::vector<int> open9 = Repeat({3, 4}, 9);  // 63
  const GameCase cases[] = {
      {"open tenth", Join(open9, {2, 6}), 71, 0, 0, {{}, {}}},
      {"spare in the tenth, then ten: the spare breaks the streak", Join(open9, {5, 5, 10}), 83, 1, 0, {{}, {6}, {12}}},
      {"spare in the tenth, then a gutter", Join(open9, {5, 5, 0}), 73, 1, 0, {{6}, {7}}},
      {"strike in the tenth, then an open pair", Join(open9, {10, 3, 4}), 80, 2, 0, {{12}, {}, {}}},
      {"strike, then a spare of bonus balls", Join(open9, {10, 3, 7}), 83, 2, 1, {{12}, {}, {}}},
      {"strike, nothing, then all ten", Join(open9, {10, 0, 10}), 83, 2, 1, {{12}, {7}, {1}}},
      {"three strikes in the tenth", Join(open9, {10, 10, 10}), 93, 2, 0, {{12}, {13}, {9}}},
      {"all spares", Join(Repeat({5, 5}, 10), {5}), 150, 1, 0, {{6}, {}}},
      {"gutter game", Repeat({0}, 20), 0, 0, 0, {{7}, {}}},
  };
  for (const GameCase& c : cases) {
    SCOPED_TRACE(c.name);
    SheetLog log;
    ASSERT_EQ(ScoreCounts(c.balls, false, log), "");
    EXPECT_EQ(Seats.SeatTotal[0], c.total);
    // TenPinScore scores the same balls separately, so the sheet's total is checked against it as
    // well as against the fixed number.
    EXPECT_EQ(Seats.SeatTotal[0], TenPinScore(c.balls));
    EXPECT_EQ(Frames.FrameRunningTotal[0][11], c.total);
    EXPECT_EQ(Frames.FrameMark[0][10], c.mark10);
    EXPECT_EQ(Frames.FrameMark[0][11], c.mark11);
    ASSERT_GE(log.wordsByBall.size(), c.lastWords.size());
    // Keeps only the trailing entries, one per expected ball; the words of earlier frames are not
    // under test here.
    std::vector<std::vector<int>> last(log.wordsByBall.end() - c.lastWords.size(), log.wordsByBall.end());
    EXPECT_EQ(last, c.lastWords);
  }
}

// Eight open frames make 56, the strike in frame 9 plus 3 and 4 makes 73, and the game ends at 80.
TEST_F(ScoreTest, StrikeInFrameNineWaitsForTheBonusPass) {
  SheetLog log;
  ASSERT_EQ(ScoreCounts(Join(Repeat({3, 4}, 8), {10, 3, 4}), false, log), "");
  EXPECT_EQ(Frames.FrameMark[0][9], 3);
  EXPECT_EQ(Frames.FrameRunningTotal[0][9], 73);
  EXPECT_EQ(Seats.SeatTotal[0], 80);
  // After frame 10 the total box leaves frame 9 out; the pass of index 11 puts it in.
  auto has = [&](SheetLog::MarkCall m) {
    return std::find(log.marks.begin(), log.marks.end(), m) != log.marks.end();
  };
  // In the frame-10 pass the total box (kind 3) reads 63, frames 1 to 8 only. The index-11 pass
  // writes frame 9's running total, 73, as a kind 2 mark, and then the total, 80.
  EXPECT_TRUE(has({0, 10, 3, 63, 10}));
  EXPECT_TRUE(has({0, 11, 2, 73, 9}));
  EXPECT_EQ(log.marks.back(), (SheetLog::MarkCall{0, 11, 3, 80, 11}));
}

// What the sheet shows between balls: a frame's running total appears in the totals pass
// of the frame that completes its bonus, never earlier (a spare or strike drawn at once
// would show the wrong number until the next frame corrected it).
TEST_F(ScoreTest, RunningTotalsWaitForTheirBonusBalls) {
  using Totals = std::vector<std::pair<int, int>>;   // (frame, total) drawn in one pass
  // For the spare row, 7 and 3 then 5 and 2 draw nothing in pass 1, then frame 1 at 15 and frame 2
  // at 22 together in pass 2.
  struct Case {
    const char* name;
    std::vector<int> balls;
    std::vector<Totals> passes;   // the running totals each pass draws, passes 1, 2, 3
  } cases[] = {
      {"open frames show at once", {3, 4, 5, 2, 1, 1}, {{{1, 7}}, {{1, 7}, {2, 14}}, {{1, 7}, {2, 14}, {3, 16}}}},
      {"a spare waits for the next frame", {7, 3, 5, 2, 1, 1}, {{}, {{1, 15}, {2, 22}}, {{1, 15}, {2, 22}, {3, 24}}}},
      {"a strike waits for two balls", {10, 3, 4, 1, 1}, {{}, {{1, 17}, {2, 24}}, {{1, 17}, {2, 24}, {3, 26}}}},
      {"two strikes wait for the third frame", {10, 10, 4, 2}, {{}, {}, {{1, 24}, {2, 40}, {3, 46}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SheetLog log;
    ASSERT_EQ(ScoreCounts(c.balls, false, log), "");
    std::vector<Totals> passes(c.passes.size());
    // Only kind 2 marks are running totals; the mark's column tells which pass drew it, and marks
    // outside the expected passes are dropped.
    for (const SheetLog::MarkCall& m : log.marks)
      if (m.kind == 2 && m.column >= 1 && m.column <= static_cast<int>(passes.size()))
        passes[m.column - 1].push_back({m.scoringFrame, m.value});
    EXPECT_EQ(passes, c.passes);
  }
}

TEST_F(ScoreTest, GutterAndMissAnnouncements) {
  SheetLog log;
  // Two zero balls: the first is announced with word 7 and sound 19, and nothing more is said for
  // the second.
  ASSERT_EQ(ScoreCounts({0, 0}, false, log), "");
  EXPECT_EQ(log.words, std::vector<int>{7});
  EXPECT_EQ(log.sounds, std::vector<int>{19});
  EXPECT_EQ(log.waited, 800 + 300);
  EXPECT_EQ(log.marks[0], (SheetLog::MarkCall{0, 1, 0, 0, 0}));  // first box: "G"
  EXPECT_EQ(log.marks[1], (SheetLog::MarkCall{0, 1, 1, 0, 0}));  // second box: "-"
}

// Builds 3000 legal games. The second ball's bound is 11 minus the first. The tenth frame adds
// bonus balls only after a strike or a spare, and the last ball's bound goes back to 11 only after
// a second strike.
TEST_F(ScoreTest, RandomGamesScoreLikeTenPin) {
  for (int game = 0; game < 3000; ++game) {
    std::vector<int> balls;
    for (int f = 1; f <= 10; ++f) {
      int a = RandInt(11);
      balls.push_back(a);
      if (a < 10) balls.push_back(RandInt(11 - a));
      if (f == 10) {
        if (a == 10) {
          int b = RandInt(11);
          balls.push_back(b);
          balls.push_back(RandInt(b == 10 ? 11 : 11 - b));
        } else if (a + balls.back() == 10) {
          balls.push_back(RandInt(11));
        }
      }
    }
    ASSERT_EQ(ScoreCounts(balls, false, SilentScore()), "");
    ASSERT_EQ(Seats.SeatTotal[0], TenPinScore(balls));
    ASSERT_LE(Seats.SeatTotal[0], 300);
    // Running totals must never fall from one frame to the next.
    for (int f = 2; f <= 10; ++f) ASSERT_GE(Frames.FrameRunningTotal[0][f], Frames.FrameRunningTotal[0][f - 1]);
  }
}

TEST_F(ScoreTest, CountsTheGameCannotThrow) {
  // 3 and 8 overfill one frame, 11 and -1 are not pin counts, and 13 strikes or 21 balls run past
  // the tenth frame.
  EXPECT_NE(ScoreCounts({3, 8}, false, SilentScore()), "");
  EXPECT_NE(ScoreCounts({11}, false, SilentScore()), "");
  EXPECT_NE(ScoreCounts({-1}, false, SilentScore()), "");
  EXPECT_NE(ScoreCounts(Repeat({10}, 13), false, SilentScore()), "");
  EXPECT_NE(ScoreCounts(Join(Repeat({0}, 20), {0}), false, SilentScore()), "");
  // A game cut short keeps the totals of its last pass.
  EXPECT_EQ(ScoreCounts({10, 10, 3}, false, SilentScore()), "");
  // Frame 1's bonus completes only with frame 3, and frame 3 is never finished with a 3 alone, so
  // no totals pass runs and the total stays 0. With 10, 3, 4 the frame-2 pass draws 17 and 24.
  EXPECT_EQ(Seats.SeatTotal[0], 0);
  EXPECT_EQ(ScoreCounts({10, 3, 4}, false, SilentScore()), "");
  EXPECT_EQ(Seats.SeatTotal[0], 24);
}

// One split leave: the SplitCode expected after the first ball (0 when there is none), the pins a
// converting second ball fells, and the conversion word and sound, -1 when none is said.
struct SplitCase {
  std::vector<int> left;  // pins the first ball leaves
  int code;               // 0: not a split
  int converted;          // pins of a converting second ball
  int word, sound;
};

TEST_F(ScoreTest, SplitsAndTheirConversions) {
  const SplitCase cases[] = {
      {{4, 6, 7, 10}, 14, 4, 0, 18}, {{7, 8, 10}, 15, 3, 1, 16}, {{6, 7, 10}, 15, 3, 1, 16},
      {{4, 7, 10}, 15, 3, 1, 16},    {{7, 10}, 16, 2, 5, 25},    {{8, 10}, 16, 2, 5, 25},
      {{7, 9}, 16, 2, 5, 25},        {{6, 10}, 0, 2, -1, -1},    {{4, 6, 7, 9, 10}, 0, 5, -1, -1},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.left));
    ClearFrameTable();
    RackAll();
    int left = 0;
    // Bit p stands for pin p, so {7, 10} makes the mask (1 << 7) | (1 << 10).
    for (int p : c.left) left |= 1 << p;
    SetStanding(Rack, left);
    int felled = 10 - static_cast<int>(c.left.size());
    Frames.PinsDown = felled;
    SheetLog first;
    RecordBall(0, 3, 0, false, first);
    EXPECT_EQ(Frames.SplitCode[0][3], c.code);
    EXPECT_EQ(Frames.FirstBallPins[0][3], felled);
    std::vector<SheetLog::MarkCall> marks = {{0, 3, 0, felled, 0}};
    if (c.code) marks.push_back({0, 3, 0, c.code, 0});  // the ringed count over the plain one
    EXPECT_EQ(first.marks, marks);
    EXPECT_TRUE(first.words.empty());

    SheetLog second;
    // AnnounceSplit speaks before the ball. With {7, 10} the log reads words 8, 5, 6 and sounds
    // 21, 25, while the non-split {6, 10} gives only word 6 and no sound.
    AnnounceSplit(0, 3, 1, second);
    Frames.PinsDown = c.converted;
    RecordBall(0, 3, 1, false, second);
    std::vector<int> words, sounds;
    if (c.code) words.push_back(8), sounds.push_back(21);  // SPRIT before the ball
    if (c.word >= 0) words.push_back(c.word), sounds.push_back(c.sound);
    words.push_back(6);
    EXPECT_EQ(second.words, words);
    EXPECT_EQ(second.sounds, sounds);
    EXPECT_EQ(Frames.FrameMark[0][3], 1);
    EXPECT_EQ(second.marks.back(), (SheetLog::MarkCall{0, 3, 1, 10, 0}));
  }
}

// After 7-10 is left, one more pin makes 9: frame mark 0, no words, and the second box shows 1.
TEST_F(ScoreTest, SplitLeftStandingShowsNoWordWhenNotConverted) {
  RackAll();
  SetStanding(Rack, PinBits({7, 10}));
  Frames.PinsDown = 8;
  SheetLog log;
  RecordBall(0, 1, 0, false, log);
  Frames.PinsDown = 1;
  RecordBall(0, 1, 1, false, log);
  EXPECT_TRUE(log.words.empty());
  EXPECT_EQ(Frames.FrameMark[0][1], 0);
  EXPECT_EQ(log.marks.back(), (SheetLog::MarkCall{0, 1, 1, 1, 0}));
}

TEST_F(ScoreTest, ChallengeSetUpsAndTotals) {
  // Pins already down in challenge frames 1 to 10; frame 10 has none down.
  const int alreadyDown[11] = {0, 9, 7, 6, 6, 8, 7, 7, 6, 8, 0};
  std::vector<int> cleared;
  for (int j = 1; j <= 10; ++j) {
    RackAll();
    SetChallengePins(j, 1);
    EXPECT_EQ(Frames.FirstBallPins[1][j], alreadyDown[j]) << j;
    EXPECT_EQ(StandingMask(Rack), ChallengeSetup(j)) << j;
    // A perfect challenge clears exactly what each set-up leaves, from 1 pin in frame 1 to 10 in
    // frame 10.
    cleared.push_back(10 - alreadyDown[j]);
  }

  SheetLog all;
  ASSERT_EQ(ScoreCounts(cleared, true, all), "");
  EXPECT_EQ(Seats.SeatTotal[0], 145);
  EXPECT_EQ(Seats.ChallengeAlive[0], 1);
  EXPECT_EQ(all.wordsByBall, std::vector<std::vector<int>>(10, std::vector<int>{19}));

  std::vector<int> missedLast = cleared;
  // Missing three pins in the last frame ends the prize: ChallengeAlive becomes 0, with word 18
  // and sound 17 in place of 19.
  missedLast.back() = 7;
  SheetLog miss;
  ASSERT_EQ(ScoreCounts(missedLast, true, miss), "");
  EXPECT_EQ(Seats.SeatTotal[0], 152);
  EXPECT_EQ(Seats.ChallengeAlive[0], 0);
  EXPECT_EQ(miss.wordsByBall.back(), std::vector<int>{18});
  EXPECT_EQ(miss.sounds.back(), 17);

  // A miss in the first frame ends the prize but not the game.
  std::vector<int> missedFirst = cleared;
  missedFirst.front() = 0;
  ASSERT_EQ(ScoreCounts(missedFirst, true, SilentScore()), "");
  EXPECT_EQ(Seats.ChallengeAlive[0], 0);
  EXPECT_EQ(Frames.FrameMark[0][10], 1);
}

// Whole games of three COM seats: every seat's sheet must add up like ten-pin, and the
// same seed must play the same game.
TEST_F(ScoreTest, ComGamesScoreLikeTenPin) {
  // Three COM seats, with characters 2, 6 and 10.
  for (int s = 0; s < 3; ++s) {
    Seats.SeatActive[s] = SeatKind::Com;
    Seats.SeatCharacter[s] = 4 * s + 2;
  }
  // Throws one computer ball for seat s, frame j and ball k, and always lets the game go on.
  auto com = [](int s, int j, int k) {
    ThrowComBall(s, j, k, GameMode::Money);
    return true;
  };
  for (int game = 0; game < 300; ++game) {
    SeedRandom(1000 + game);
    ASSERT_TRUE(PlayScoredGame(GameMode::Money, com, SilentScore()));
    int totals[3];
    for (int s = 0; s < 3; ++s) {
      std::vector<int> balls = BallsOfSeat(s);
      for (int b : balls) ASSERT_TRUE(b >= 0 && b <= 10);
      ASSERT_EQ(Seats.SeatTotal[s], TenPinScore(balls)) << "game " << game << " seat " << s;
      ASSERT_LE(Seats.SeatTotal[s], 300);
      totals[s] = Seats.SeatTotal[s];
    }
    // The same seed again must reproduce every seat's total.
    SeedRandom(1000 + game);
    PlayScoredGame(GameMode::Money, com, SilentScore());
    for (int s = 0; s < 3; ++s) ASSERT_EQ(Seats.SeatTotal[s], totals[s]);
  }
}

// Showing the throw popup advances the headless clock by exactly 800 ms.
TEST_F(ScoreTest, ThrowPopupOnScreenWaits) {
  std::int64_t start = HP().NowMs();
  ShowThrowPopup(12, 1, 0);
  EXPECT_EQ(HP().NowMs() - start, 800);
}

}  // namespace
