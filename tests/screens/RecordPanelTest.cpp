// The record panel (purse bounds, trophies, grade, number formats, icons) and the ranking.
#include "ScreenFixture.h"

#include "common/TextCodec.h"
#include "core/GameData.h"
#include "screens/RecordPanel.h"
#include "screens/Text.h"

namespace {

// Roster states are cleared so only the characters a test opens count toward the grade. The title
// screen is set because the panel is drawn there.
class RecordPanelTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    InitGameData();
    for (int r = 0; r < kRosterSize; ++r) Roster.RosterState[r] = 0;
    Flow.ScreenState = Screen::Title;
  }

  // The text drawn with reference point (x, y), alignment and size, read back from the
  // canvas for as many glyphs as `expected` has.
  static std::string Drawn(const std::string& expected, int x, int y, const std::string& align, int size) {
    // GlyphTextOffset turns the reference point and alignment into the first cell's x, and the
    // glyph count comes from the expected text.
    const int n = Utf8Length(expected);
    return ReadLine(BackImage(), x - GlyphTextOffset(n, size, align), y, n, size, size);
  }
};

TEST_F(RecordPanelTest, PurseIsKeptInBoundsAndWinsTrophiesThatStay) {
  struct Case {
    int purse;
    int trophiesBefore;
    int purseAfter;
    int t0, t1, t2;
  };
  // Purses below 500 are raised to 500 and above 10,000,000 are capped. Trophy 0 needs more than
  // 5,000,000 and trophy 1 more than 7,500,000. Trophy 2 is won at the capped 12,000,000 but not
  // at 9,999,999, and trophies already held stay at 9000.
  const Case cases[] = {
      {300, 0, 500, 0, 0, 0},
      {12000000, 0, 10000000, 1, 1, 1},
      {5000000, 0, 5000000, 0, 0, 0},
      {5000001, 0, 5000001, 1, 0, 0},
      {7500001, 0, 7500001, 1, 1, 0},
      {9999999, 0, 9999999, 1, 1, 0},
      {9000, 1, 9000, 1, 1, 1},
  };
  for (const Case& c : cases) {
    User.Purse = c.purse;
    for (int i = 0; i < 3; ++i) User.Trophies[i] = c.trophiesBefore;
    DrawRecordPanel();
    EXPECT_EQ(User.Purse, c.purseAfter) << c.purse;
    EXPECT_EQ(User.Trophies[0], c.t0) << c.purse;
    EXPECT_EQ(User.Trophies[1], c.t1) << c.purse;
    EXPECT_EQ(User.Trophies[2], c.t2) << c.purse;
    // The purse is right-aligned at x 240 in 20-pixel full-width digits.
    EXPECT_EQ(Drawn(ToFullWidth(std::to_string(c.purseAfter)), 240, 54, "R", 20),
              ToFullWidth(std::to_string(c.purseAfter)));
  }
}

TEST_F(RecordPanelTest, GradeCountsOpenedCharactersBeyondTheFirstThreeAndTrophies) {
  struct Case {
    int openFrom3;      // characters 3.. opened
    int trophies;       // trophies 0.. won
    int averageGames, gamesPlayed;
    int points;
    const char* grade;
  };
  // Points are characters opened from index 3 on plus trophies held, for example 12 + 4 = 16 for
  // 5段. Two points leaves the box empty. The average bonus gives 30 points with 6 games played but
  // nothing with 5.
  const Case cases[] = {
      {0, 0, 0, 0, 0, "10級"},
      {1, 0, 0, 0, 1, "10級"},
      {3, 0, 0, 0, 3, "9級"},
      {2, 0, 0, 0, 2, ""},
      {9, 0, 0, 0, 9, "3級"},
      {12, 4, 0, 0, 16, "5段"},
      {0, 0, 200000, 6, 30, "参りました"},
      {0, 0, 200000, 5, 0, "10級"},      // the bonus needs more than five games
  };
  for (const Case& c : cases) {
    // Characters 0 and 1 are opened as well and must add nothing to the points.
    for (int r = 0; r < kRosterSize; ++r) Roster.RosterState[r] = r < 3 || r >= 3 + c.openFrom3 ? 0 : 1;
    Roster.RosterState[0] = 1;
    Roster.RosterState[1] = 1;   // the starting characters never count
    for (int i = 0; i < 4; ++i) User.Trophies[i] = i < c.trophies ? 1 : 0;
    User.Purse = 9000;
    User.AverageGames = c.averageGames;
    User.GamesPlayed = c.gamesPlayed;
    ResetCanvas();
    DrawRecordPanel();
    EXPECT_EQ(User.GradePoints, c.points) << c.openFrom3 << "/" << c.trophies;
    const std::string grade = ToFullWidth(c.grade);
    if (grade.empty())
      EXPECT_EQ(ReadGlyph(BackImage(), 77 - 10, 128, 19, 19), -1) << "an empty grade box";
    else
      EXPECT_EQ(Drawn(grade, 77, 128, "M", 19), grade);
  }
  // GradeName is checked directly at points the table does not reach.
  EXPECT_EQ(GradeName(29), "マニア");
  EXPECT_EQ(GradeName(28), "前人未到");
  EXPECT_EQ(GradeName(12), "初段");
  EXPECT_EQ(GradeName(27), "16段/プロ");
}

// The name is stored back in full width. The best score keeps three digits, games four, and the
// average three digits and one decimal.
TEST_F(RecordPanelTest, NumbersHaveTheirFixedDigitsAndTheNameIsKeptWide) {
  User.PlayerName = "Rain2";
  User.BestScore = 95;
  User.GamesPlayed = 4;
  User.AverageSum = 333;
  User.AverageGames = 10;
  DrawRecordPanel();
  EXPECT_EQ(User.PlayerName, "Ｒａｉｎ２");
  EXPECT_EQ(Drawn("Ｒａｉｎ２", 147, 19, "M", 20), "Ｒａｉｎ２");
  EXPECT_EQ(Drawn("０９５", 214, 127, "M", 20), "０９５");
  EXPECT_EQ(Drawn("０００４", 77, 194, "M", 20), "０００４");
  EXPECT_EQ(Drawn("０３３．３", 214, 194, "M", 20), "０３３．３");
}

// A divisor of zero or less gives 000.0. Halves round to even: 1/4 is 2.5 tenths and gives 000.2,
// while 3/4 is 7.5 tenths and gives 000.8.
TEST_F(RecordPanelTest, AverageTextRoundsToOneDecimalHalvesToEven) {
  EXPECT_EQ(AverageText(0, 0), "000.0");
  EXPECT_EQ(AverageText(500, -1), "000.0");
  EXPECT_EQ(AverageText(1500, 10), "150.0");
  EXPECT_EQ(AverageText(333, 10), "033.3");
  EXPECT_EQ(AverageText(1, 4), "000.2");     // 2.5 tenths
  EXPECT_EQ(AverageText(3, 4), "000.8");     // 7.5 tenths
  EXPECT_EQ(AverageText(2000, 7), "285.7");
}

// Icons sit at (66, 265), 34 apart across and 33 down, five to a row. Index 7 is column 2 of row
// 1. State 2 at index 8 leaves column 3 black, and index 14 is column 4 of row 2.
TEST_F(RecordPanelTest, OpenCharactersShowTheirIconsTheUsersInColour) {
  Fill(Pics.Pic_Etc, 321, 0, 26, 27 * 15, Rgb(200, 0, 0));   // colour icons
  Fill(Pics.Pic_Etc, 349, 0, 26, 27 * 15, Rgb(90, 90, 90));  // grey icons
  Roster.RosterState[0] = 1;
  Roster.RosterState[7] = 1;
  Roster.RosterState[8] = 2;   // the challenger is not playable yet
  User.PlayerCharacter = 7;
  DrawRecordPanel();
  EXPECT_EQ(VisibleFrame().At(66 + 5, 265 + 5), Rgb(90, 90, 90));
  EXPECT_EQ(VisibleFrame().At(66 + 34 * 2 + 5, 265 + 33 + 5), Rgb(200, 0, 0));
  EXPECT_EQ(VisibleFrame().At(66 + 34 * 3 + 5, 265 + 33 + 5), kBlack);
  EXPECT_EQ(Flow.IconX[14], 66 + 34 * 4);
  EXPECT_EQ(Flow.IconY[14], 265 + 66);
}

// A ten-letter name is cut to eight and written back into the table in full width. The ninth cell
// at 370 + 8 * 17 must then be empty.
TEST_F(RecordPanelTest, RankingShortensLongNamesInTheTableItself) {
  TopTen.HighScoreName[3] = "abcdefghij";
  TopTen.HighScoreScore[3] = 95;
  Fill(Pics.Pic_Etc, 389, 198, 116, 33, kWhite);   // the button's frame cell is white inside
  ShowRanking();
  EXPECT_EQ(Flow.ScreenState, Screen::Ranking);
  EXPECT_EQ(Flow.ButtonX[0], 400);
  EXPECT_EQ(TopTen.HighScoreName[3], "ａｂｃｄｅｆｇｈ");
  EXPECT_EQ(ReadLine(BackImage(), 370, 125 + 75, 8, 15, 15), "ａｂｃｄｅｆｇｈ");
  EXPECT_EQ(ReadGlyph(BackImage(), 370 + 8 * 17, 125 + 75, 15, 15), -1);
  EXPECT_EQ(ReadLine(BackImage(), 520, 125 + 75, 3, 15, 15), "０９５");
  EXPECT_EQ(ReadLine(BackImage(), 310, 125 + 225, 3, 20, 20), "１０．");
  EXPECT_EQ(ReadLine(BackImage(), 330, 125, 2, 20, 20), "１．");
  EXPECT_EQ(ReadLine(BackImage(), 440, 394, 2, 17, 20), "ＯＫ");
}

}  // namespace
