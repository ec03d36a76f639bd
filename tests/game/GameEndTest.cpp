// The end of a game: the top-10 table, what each kind of game pays, and the results
// screen with its places.
#include <functional>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "core/Settings.h"
#include "flow/GameEnd.h"

namespace {

// Fixes the date written into new top-10 entries and starts on the playing screen, since EndGame
// called on the title screen settles nothing.
class GameEndTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    HP().SetToday("2026/12/13");
    Flow.ScreenState = Screen::Playing;
  }
  // Fills seat s with a character, its roster name and a final total, without the SeatPick and
  // RosterPicked bookkeeping that the fixture's Seat does.
  static void Occupy(int s, int character, SeatKind kind, int total) {
    Seats.SeatActive[s] = kind;
    Seats.SeatCharacter[s] = character;
    Seats.SeatName[s] = Roster.RosterName[character];
    Seats.SeatTotal[s] = total;
  }
};

// Indices as placed: 108, equal to the tenth entry, stays out; 109 takes index 9; 180 goes to
// index 1, below the equal first entry; 200 takes index 0.
TEST_F(GameEndTest, EnterHighScore) {
  // A new record's table: 180, 172, ..., 108.
  struct Case {
    const char* name;
    int score;
    int place;      // -1: not entered
    bool speech;
  };
  const Case cases[] = {
      {"equal to tenth place stays out", 108, -1, false},
      {"just above tenth enters it without a word", 109, 9, false},
      {"equal to first goes below it", 180, 1, true},
      {"a new best takes first place", 200, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // ApplyDefaults restores the default table and ResetCanvas clears any earlier speech, so every
    // case starts from the same table and a blank screen.
    ApplyDefaults();
    ResetCanvas();
    Occupy(0, 1, SeatKind::Com, c.score);
    const TopTenTable before = TopTen;
    EnterHighScore(0);
    for (int p = 0; p < kTopTen; ++p) {
      // The row each entry should come from: unchanged above the new place, the new entry at it
      // (-1), and one row lower below it. For place 1, p 0 comes from 0, p 1 is new, p 2 comes
      // from 1, and so on up to p 9 from 8, so the old tenth drops out; with place -1, every row
      // is unchanged.
      const int from = c.place < 0 || p < c.place ? p : p == c.place ? -1 : p - 1;
      if (from < 0) {
        EXPECT_EQ(TopTen.HighScoreScore[p], c.score);
        EXPECT_EQ(TopTen.HighScoreName[p], Roster.RosterName[1]);
        EXPECT_EQ(TopTen.HighScoreDate[p], "2026/12/13");
      } else {
        EXPECT_EQ(TopTen.HighScoreScore[p], before.HighScoreScore[from]) << p;
        EXPECT_EQ(TopTen.HighScoreDate[p], before.HighScoreDate[from]) << p;
      }
    }
    // In these cases the speech shows for indices 0 and 1 but not for the new tenth place.
    EXPECT_EQ(TextShownAt("ランク入り!!", 144, 101, "M", ""), c.speech);
  }
}

struct EndCase {
  const char* name;
  GameMode kind;
  std::function<void()> seats;
  int purseChange;
  int prizes;                       // message boxes
  std::function<void()> more;       // further expectations
};

TEST_F(GameEndTest, WhatEachKindOfGamePays) {
  const EndCase cases[] = {
      {"free game: two humans with 300 win two prizes", GameMode::Free,
       [] {
         Occupy(0, 0, SeatKind::Human, 300);
         Occupy(1, 1, SeatKind::Human, 300);
         Occupy(2, 2, SeatKind::Com, 300);
       },
       200000, 2,
       [] {
         EXPECT_EQ(HP().Boxes()[1].title, "パーフェクト賞金獲得!");
         EXPECT_EQ(User.Trophies[3], 0);
       }},
      {"challenge: every seat that cleared all ten is paid, a COM too", GameMode::Challenge,
       [] {
         Occupy(0, 0, SeatKind::Human, 145);
         Occupy(1, 1, SeatKind::Com, 145);
         Occupy(2, 2, SeatKind::Com, 120);
         Seats.ChallengeAlive[0] = Seats.ChallengeAlive[1] = 1;
         Seats.ChallengeAlive[2] = 0;
       },
       200000, 2,
       [] {
         EXPECT_EQ(HP().Boxes()[0].title, "賞金獲得!");
         EXPECT_EQ(User.Trophies[3], 1);
       }},
      {"money game: a tie pays nothing back, a beaten opponent twice its stake", GameMode::Money,
       [] {
         Occupy(0, 0, SeatKind::Human, 150);
         Occupy(1, 1, SeatKind::Com, 150);
         Occupy(2, 13, SeatKind::Com, 149);
         User.Stake = Roster.RosterStake[1] + Roster.RosterStake[13];
       },
       -1000 + 300000, 0,
       [] { EXPECT_EQ(User.MoneyWon, -1000 + 300000); }},
      {"money game: beating the last challenger opens nobody new", GameMode::Money,
       [] {
         Occupy(0, 0, SeatKind::Human, 200);
         Occupy(1, 14, SeatKind::Com, 100);
         Roster.RosterState[2] = 1;
         Roster.RosterState[14] = 2;
         User.Stake = Roster.RosterStake[14];
       },
       500000, 0,
       [] {
         EXPECT_EQ(Roster.RosterState[14], 1);
         for (int r = 0; r < 14; ++r) EXPECT_NE(Roster.RosterState[r], 2) << r;
       }},
      {"money game lost: the stake is gone", GameMode::Money,
       [] {
         Occupy(0, 0, SeatKind::Human, 90);
         Occupy(1, 2, SeatKind::Com, 100);
         User.Stake = Roster.RosterStake[2];
       },
       -2000, 0,
       [] {
         EXPECT_EQ(User.MoneyWon, -2000);
         EXPECT_EQ(Roster.RosterState[2], 2);
       }},
  };
  // Each case restores defaults, resets the platform and empties all three seats, so only the
  // seats the case fills take part.
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    ApplyDefaults();
    HP().Reset();
    HP().SetDeadlineMs(3600 * 1000);
    for (int s = 0; s < 3; ++s) Seats.SeatActive[s] = SeatKind::Empty;
    Flow.ScreenState = Screen::Playing;
    Flow.NetRole = Role::Local;
    Flow.OwnSlot = 1;
    Flow.GameKind = c.kind;
    c.seats();
    const int purse = User.Purse;
    EndGame();
    EXPECT_EQ(User.Purse - purse, c.purseChange);
    ASSERT_EQ(static_cast<int>(HP().Boxes().size()), c.prizes);
    for (const auto& box : HP().Boxes()) EXPECT_EQ(box.text, "賞金 $100000入りました。");
    EXPECT_EQ(Flow.ScreenState, Screen::Results);
    c.more();
  }
}

// The clamped total is written back into SeatTotal, and it is that 300 which BestScore, the game
// count, the average and RosterMax record. RosterMax is kept as text per character.
TEST_F(GameEndTest, RecordsOfTheFinishedGame) {
  Flow.GameKind = GameMode::Free;
  Occupy(0, User.PlayerCharacter, SeatKind::Human, 310);   // clamped to 300
  Occupy(1, 1, SeatKind::Human, 250);                      // a human, but not the user's own character
  Occupy(2, 2, SeatKind::Com, 100);                      // below the character's best of 120
  User.BestScore = 280;
  EndGame();
  EXPECT_EQ(Seats.SeatTotal[0], 300);
  EXPECT_EQ(User.BestScore, 300);
  EXPECT_EQ(User.GamesPlayed, 1);
  EXPECT_EQ(User.AverageGames, 1);
  EXPECT_EQ(User.AverageSum, 300);
  EXPECT_EQ(Roster.RosterMax[User.PlayerCharacter], "300");
  EXPECT_EQ(Roster.RosterMax[1], "250");
  EXPECT_EQ(Roster.RosterMax[2], "120");
  // Every occupied seat may enter the table, the COM's 100 is too low.
  EXPECT_EQ(TopTen.HighScoreScore[0], 300);
  EXPECT_EQ(TopTen.HighScoreScore[1], 250);
  EXPECT_TRUE(TextShownAt("300点", 230, 8, "M", "21"));
}

// A crash, a power cut or Esc after the game loses nothing the game earned: the records
// reach TAV.ini as soon as the game is settled.
TEST_F(GameEndTest, AFinishedGameIsSavedAtOnce) {
  Flow.GameKind = GameMode::Money;
  Occupy(0, 0, SeatKind::Human, 200);
  Occupy(1, 2, SeatKind::Com, 100);   // the challenger, beaten
  User.Stake = 2000;
  User.Purse = 5000;
  const std::string ini = Program.ProgramFolder + "TAV.ini";
  // The file must be absent beforehand, so finding it afterwards shows that EndGame wrote it.
  ASSERT_FALSE(std::filesystem::exists(ini));
  EndGame();
  ASSERT_TRUE(std::filesystem::exists(ini));

  // All state is wiped and rebuilt from defaults before LoadSettings, so the values checked below
  // can only have come from the file, and loading it shows no message box.
  ResetAllState();
  InitGameData();
  HP().Reset();
  LoadSettings();
  EXPECT_TRUE(HP().Boxes().empty());
  EXPECT_EQ(User.GamesPlayed, 1);
  EXPECT_EQ(User.BestScore, 200);
  EXPECT_EQ(User.Purse, 5000 - 2000 + 2 * 2000 + 1000);   // stake paid, twice the challenger's back, the start bonus
  // Beating roster 2 sets it to 1 and roster 3 to 2, the same step
  // StoryGameThatBeatsTheChallengerOpensTheNext makes through a played game.
  EXPECT_EQ(Roster.RosterState[2], 1);
  EXPECT_EQ(Roster.RosterState[3], 2);
  EXPECT_EQ(TopTen.HighScoreScore[0], 200);
}

// With the screen already on the title, EndGame changes no purse, game count or roster state, asks
// for no effect 13 and writes no TAV.ini.
TEST_F(GameEndTest, AnAbandonedGameIsNotSettled) {
  Flow.GameKind = GameMode::Money;
  Occupy(0, 0, SeatKind::Human, 200);
  Occupy(1, 2, SeatKind::Com, 100);
  User.Stake = 2000;
  const int purse = User.Purse;
  Flow.ScreenState = Screen::Title;
  EndGame();
  EXPECT_EQ(User.Purse, purse);
  EXPECT_EQ(User.GamesPlayed, 0);
  EXPECT_EQ(Roster.RosterState[2], 2);
  EXPECT_EQ(EffectCount(13), 0);
  EXPECT_FALSE(std::filesystem::exists(Program.ProgramFolder + "TAV.ini"));
}

// Place lines are left aligned at x 320 in style 18, on rows y 180, 210 and 240. Equal totals go
// to the lower seat, and rows beyond the occupied seats stay blank.
TEST_F(GameEndTest, ResultsPlacesWithTiesByTheLowerSeat) {
  struct Case {
    const char* name;
    int totals[3];                 // -1: empty seat
    std::vector<int> placeSeats;   // seats of places 1, 2, 3
  };
  const Case cases[] = {
      {"tie for second: the lower seat first", {150, 200, 150}, {1, 0, 2}},
      {"three-way tie", {90, 90, 90}, {0, 1, 2}},
      {"an empty seat takes no place", {120, -1, 130}, {2, 0}},
  };
  const int characters[3] = {0, 1, 2};
  const int y[3] = {180, 210, 240};
  const char* const words[3] = {"１位は、", "２位は、", "３位は、"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetCanvas();
    Flow.GameKind = GameMode::Free;
    // SeatCount is counted from the filled seats, so the empty-seat case shows two places.
    Flow.SeatCount = 0;
    for (int s = 0; s < 3; ++s) {
      Seats.SeatActive[s] = SeatKind::Empty;
      if (c.totals[s] < 0) continue;
      Occupy(s, characters[s], SeatKind::Com, c.totals[s]);
      ++Flow.SeatCount;
    }
    ShowResults();
    EXPECT_EQ(Flow.ScreenState, Screen::Results);
    for (size_t p = 0; p < 3; ++p) {
      if (p < c.placeSeats.size()) {
        const int seat = c.placeSeats[p];
        EXPECT_TRUE(TextShownAt(words[p] + Seats.SeatName[seat] + "さん", 320, y[p], "L", "18")) << "place " << p + 1;
      } else {
        EXPECT_EQ(GlyphAt(320, y[p], 18, 18), -1) << "place " << p + 1 << " should be empty";
      }
    }
  }
}

// A lone seat shows GAME SET and the money lines, but no place rows.
TEST_F(GameEndTest, ResultsOfAOneSeatMoneyGame) {
  Flow.GameKind = GameMode::Money;
  Flow.SeatCount = 1;
  Occupy(0, 0, SeatKind::Human, 99);
  User.MoneyWon = -500;
  User.Purse = 8500;
  ShowResults();
  EXPECT_TRUE(TextShownAt("GAME SET", 440, 140, "M", "25"));
  EXPECT_EQ(GlyphAt(320, 180, 18, 18), -1) << "one seat shows no places";
  EXPECT_TRUE(TextShownAt("獲得$-500", 360, 270, "L", "18"));
  EXPECT_TRUE(TextShownAt("所持$8500", 360, 290, "L", "18"));
  EXPECT_TRUE(TextShownAt("もう一度", 336, 392, "L", "22"));
  EXPECT_TRUE(TextShownAt("メニュー", 452, 392, "L", "24"));
  // Each button starts 4 pixels left of its caption: 332 against 336, and 448 against 452.
  EXPECT_EQ(Flow.ButtonX[0], 332);
  EXPECT_EQ(Flow.ButtonX[1], 448);
  EXPECT_EQ(Flow.ScreenState, Screen::Results);
}

}  // namespace
