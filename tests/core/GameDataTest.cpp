/*
 * Checks the built-in tables InitGameData lays into the shared state and the new-record values
 * ApplyDefaults writes over a record in play. Every test starts from ResetAllState, and TearDown
 * clears any random source a test has fixed, so neither state nor draws carry over between tests.
 */
#include "core/GameData.h"

#include <gtest/gtest.h>

#include "common/Arith.h"
#include "common/State.h"
#include "common/TextCodec.h"

namespace {

class GameDataTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAllState(); }
  void TearDown() override { SetRandomSource(nullptr); }
};

TEST_F(GameDataTest, NewRecordOpensTwoCharactersWithHueyAsChallenger) {
  InitGameData();
  // InitGameData marks the first 14 characters 1 and the last 2; ApplyDefaults then leaves
  // characters 0 and 1 at 1 and character 2 at 2.
  for (int r = 0; r < 14; ++r) EXPECT_EQ(Roster.RosterState[r], 1) << r;
  EXPECT_EQ(Roster.RosterState[14], 2);

  ApplyDefaults();
  const int expected[kRosterSize] = {1, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int r = 0; r < kRosterSize; ++r) EXPECT_EQ(Roster.RosterState[r], expected[r]) << r;
  EXPECT_EQ(Roster.RosterName[2], "ヒューイ");
}

TEST_F(GameDataTest, CellTablesFollowTheSheetLayouts) {
  InitGameData();
  for (int c = 0; c < 15; ++c) {
    // Six balls in a row, then two columns up the sheet's right edge.
    const int x = c < 6 ? 47 * c : c < 12 ? 506 : 459;
    // E.g. c 6 lands at (506, 133) and c 12 at (459, 274).
    const int y = c < 6 ? 251 : c < 12 ? 47 * c - 149 : 47 * c - 290;
    EXPECT_EQ(Cells.BallCellX[c], x) << c;
    EXPECT_EQ(Cells.BallCellY[c], y) << c;
  }
  EXPECT_EQ(Cells.PopupX[0], 0);
  EXPECT_EQ(Cells.PopupY[5], 325);
  EXPECT_EQ(Cells.PopupX[12], 320);   // STRIKE!
  EXPECT_EQ(Cells.PopupY[12], 0);
  EXPECT_EQ(Cells.PopupX[23], 480);
  EXPECT_EQ(Cells.PopupY[23], 325);
}

struct RosterRow {
  int index;
  const char* name;
  const char* max;
  int stake;
  double hook;
  int ball;
  int colour;
};

TEST_F(GameDataTest, RosterValues) {
  const RosterRow rows[] = {
      {0, "レイン", "100", 500, 6, 5, 0},       {1, "ワカ", "110", 1000, 4, 1, 1},
      {7, "アイリン", "170", 50000, 12, 14, 1}, {11, "ヒックス", "220", 90000, 20, 7, 0},
      {14, "ライラ", "280", 500000, 50, 10, 1},
  };
  InitGameData();
  for (const auto& row : rows) {
    const int r = row.index;
    EXPECT_EQ(Roster.RosterName[r], row.name);
    EXPECT_EQ(Roster.RosterMax[r], row.max);
    EXPECT_EQ(Roster.RosterStake[r], row.stake);
    EXPECT_EQ(Roster.RosterHookLimit[r], row.hook);
    EXPECT_EQ(Roster.RosterBall[r], row.ball);
    EXPECT_EQ(Roster.RosterSpeechColour[r], row.colour);
    // The two reserved values are the same for every sampled character.
    EXPECT_EQ(Roster.RosterReserved[r][0], 300);
    EXPECT_EQ(Roster.RosterReserved[r][1], 100);
  }
  // Every character throws a ball of its own.
  bool used[15] = {};
  for (int r = 0; r < kRosterSize; ++r) {
    // Each ball index may be taken by one character only.
    EXPECT_FALSE(used[Roster.RosterBall[r]]) << r;
    used[Roster.RosterBall[r]] = true;
  }
}

TEST_F(GameDataTest, SpeechLinesAreComplete) {
  InitGameData();
  for (int r = 0; r < kRosterSize; ++r)
    for (int slot = 0; slot < kRosterLineSlots; ++slot) {
      const std::string& line = Roster.RosterLines[r][slot];
      EXPECT_FALSE(line.empty()) << r << "/" << slot;
      // Decoding and re-encoding must give back the same bytes.
      EXPECT_EQ(Utf8Encode(Utf8Decode(line)), line);
    }
  // Texts are matched exactly to find the recorded voices, blanks and marks included.
  EXPECT_EQ(Roster.RosterLines[6][0], "一発目だ ！");
  EXPECT_EQ(Roster.RosterLines[14][2], "ＢＩＮＧＯ！");
  EXPECT_EQ(Roster.RosterLines[1][6], "やだ～。よわーい。");
  EXPECT_EQ(Roster.RosterLines[3][5], "私の負け。でも、脱がないわよ(笑)");
  EXPECT_EQ(Roster.RosterLines[9][9], "私と対戦ですか?");
  EXPECT_EQ(Roster.RosterLines[10][8], "んだ？");
  // These two differ only in a full-width versus ASCII question mark, so each needs its own exact
  // text.
  EXPECT_EQ(Roster.RosterLines[10][9], "んだ?");
}

TEST_F(GameDataTest, ApplyDefaultsStartsANewRecord) {
  // A record in play, then the new-file values over it.
  User.Purse = 123;
  User.PlayerName = "ＸＹＺ";
  User.PlayerCharacter = 4;
  User.SpeedSetting = 2;
  User.WaveOn = 0;
  User.MidiOn = 0;
  User.GradePoints = 20;
  User.GamesPlayed = 7;
  User.Trophies[3] = 1;
  Roster.RosterName[0] = "ＸＹＺ";
  Roster.RosterMax[5] = "299";
  TopTen.HighScoreName[0] = "ＡＢＣ";
  TopTen.HighScoreScore[0] = 290;
  TopTen.HighScoreDate[0] = "2001/02/03";
  Chat.ChatHistory[3] = "ｈｉ";
  Chat.ChatUseCount[3] = 5;
  Chat.RecentHosts[0] = "10.0.0.1";
  Program.ReservedTexts[27] = "x";

  // A source of 0.0 gives the lowest draw; the ReservedInts check below then expects 1 in every
  // entry.
  SetRandomSource([] { return 0.0; });
  ApplyDefaults();

  EXPECT_EQ(User.Purse, 9000);
  EXPECT_EQ(User.PlayerName, "レイン");
  EXPECT_EQ(User.PlayerCharacter, 0);
  EXPECT_EQ(User.SpeedSetting, 1);
  EXPECT_EQ(User.WaveOn, 1);
  EXPECT_EQ(User.MidiOn, -1);
  EXPECT_EQ(User.VoiceOn, -1);
  EXPECT_EQ(User.GradePoints, 1);
  EXPECT_EQ(User.GamesPlayed, 0);
  EXPECT_EQ(User.Trophies[3], 0);
  EXPECT_EQ(Roster.RosterName[0], "レイン");
  EXPECT_EQ(Roster.RosterMax[5], "150");
  for (int place = 0; place < kTopTen; ++place) {
    EXPECT_EQ(TopTen.HighScoreName[place], "PENRO");
    // The default table starts at 180 for first place and drops by 8 for each place after it.
    EXPECT_EQ(TopTen.HighScoreScore[place], 180 - 8 * place);
    EXPECT_EQ(TopTen.HighScoreDate[place], "");
  }
  EXPECT_EQ(Chat.ChatHistory[3], "");
  EXPECT_EQ(Chat.ChatUseCount[3], 0);
  EXPECT_EQ(Chat.RecentHosts[0], "");
  EXPECT_EQ(Program.ReservedTexts[27], "");
  for (int v : User.ReservedInts) EXPECT_EQ(v, 1);

  // Just below 1, the same draw gives 3000, the top of the range.
  SetRandomSource([] { return 0.99999999; });
  ApplyDefaults();
  for (int v : User.ReservedInts) EXPECT_EQ(v, 3000);
}

TEST_F(GameDataTest, BuiltInTablesLeaveTheScoreDatesAlone) {
  TopTen.HighScoreDate[4] = "2001/02/03";
  TopTen.HighScoreScore[4] = 5;
  InitGameData();
  // InitGameData restores place 4's built-in score, 180 - 8 * 4 = 148, but keeps its date.
  EXPECT_EQ(TopTen.HighScoreScore[4], 148);
  EXPECT_EQ(TopTen.HighScoreDate[4], "2001/02/03");
}

}  // namespace
