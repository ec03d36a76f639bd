/*
 * Draws the user's record on the title's left half and the top-ten ranking on the right half.
 * DrawRecordPanel first clamps the purse and awards the purse trophies, because those trophies
 * count toward the grade points it computes next. It then draws every figure over the title
 * background and lays an icon for each opened character. ShowRanking marks the screen as composing
 * while it draws, and switches to Screen::Ranking only once the table, the OK button and the
 * hidden face boxes are in place.
 */
#include "screens/RecordPanel.h"

#include <cstdio>
#include <string>

#include "common/Arith.h"
#include "common/State.h"
#include "common/TextCodec.h"
#include "platform/Platform.h"
#include "screens/Buttons.h"
#include "screens/Canvas.h"
#include "screens/Panels.h"
#include "screens/Sheets.h"
#include "screens/Text.h"

namespace {

constexpr int kPurseMin = 500;
constexpr int kPurseMax = 10000000;

// Grade names by points 0..30: kyu grades count down, dan grades count up, and the
// titles above 16 dan are the game's jokes. 2 points have no name.
constexpr const char* kGrades[31] = {
    "10級", "10級", "", "9級", "8級", "7級", "6級", "5級", "4級", "3級", "2級", "1級",
    "初段", "2段", "3段", "4段", "5段", "6段", "7段", "8段", "9段", "10段",
    "11段/名人", "12段/達人", "13段/超人", "14段/神様", "15段/仏様", "16段/プロ",
    "前人未到", "マニア", "参りました"};

std::string Format0(int v, int digits) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*d", digits, v);
  return buf;
}

// Clamping comes before the trophy checks, so a purse pushed past the top becomes exactly
// kPurseMax and still earns the third trophy.
void ClampPurseAndAwardTrophies() {
  if (User.Purse < kPurseMin) User.Purse = kPurseMin;
  if (User.Purse > kPurseMax) User.Purse = kPurseMax;
  // Trophies once won stay won, even when the purse shrinks again.
  if (User.Purse > 5000000) User.Trophies[0] = 1;
  if (User.Purse > 7500000) User.Trophies[1] = 1;
  if (User.Purse == kPurseMax) User.Trophies[2] = 1;
}

int ComputeGradePoints() {
  // The three starting characters are free; every other opened character is a grade.
  int n = 0;
  for (int r = 3; r < kRosterSize; ++r)
    if (Roster.RosterState[r] == 1) ++n;
  // The bonus counts only when b exceeds 1000, which needs AverageGames above about 101000.
  const int b = CLng((User.AverageGames - 1000) / 100.0);
  if (User.GamesPlayed > 5 && b > 1000) n += b;
  n += User.Trophies[0] + User.Trophies[1] + User.Trophies[2] + User.Trophies[3];
  // The cap keeps the points a valid index into kGrades, whose 31 entries cover 0..30.
  return n > 30 ? 30 : n;
}

}  // namespace

std::string GradeName(int points) {
  if (points < 0 || points > 30) return "";
  return kGrades[points];
}

std::string AverageText(int averageSum, int averageGames) {
  // With no games the result is 0, shown as "000.0". Example: a sum of 1234 over 10 games is
  // 123.4, times 10 is 1234, padded to "1234" and split into "123.4".
  const int a10 = averageGames <= 0 ? 0 : CLng(static_cast<double>(averageSum) / averageGames * 10);
  const std::string t = Format0(a10, 4);
  return t.substr(0, 3) + "." + t.substr(3, 1);
}

void DrawRecordPanel() {
  ClampPurseAndAwardTrophies();
  const std::string average = AverageText(User.AverageSum, User.AverageGames);
  User.GradePoints = ComputeGradePoints();

  Blt(Back(), 0, 0, 298, 456, Pics.BACK_Moto, 0, 0, Rop::SrcCopy);
  DrawGlyphText(User.PlayerName, 147, 19, 18, "M", "20");
  DrawGlyphText(std::to_string(User.Purse), 240, 54, 26, "R", "20");
  DrawGlyphText(GradeName(User.GradePoints), 77, 128, 24, "M", "19");
  DrawGlyphText(Format0(User.BestScore, 3), 214, 127, 25, "M", "20");
  DrawGlyphText(Format0(User.GamesPlayed, 4), 77, 194, 26, "M", "20");
  DrawGlyphText(average, 214, 194, 27, "M", "20");

  // Positions are set for every roster entry, even characters not drawn: five per row, 34 pixels
  // apart, with rows 33 pixels apart.
  for (int i = 0; i < kRosterSize; ++i) {
    Flow.IconX[i] = 66 + 34 * (i % 5);
    Flow.IconY[i] = 265 + 33 * (i / 5);
  }
  for (int i = 0; i < kRosterSize; ++i) {
    if (Roster.RosterState[i] != 1) continue;
    // The user's own character takes its icon from column 321 of Pic_Etc and the others from
    // column 349. Each character has its own 27-pixel row.
    const int sx = i == User.PlayerCharacter ? 321 : 349;
    Blt(Back(), Flow.IconX[i], Flow.IconY[i], 26, 25, Pics.Pic_Etc, sx, 27 * i + 1, Rop::SrcCopy);
  }
  RefreshBack();
}

void ShowRanking() {
  plat::P().ChatSetVisible(false);
  plat::P().ChatSetEnabled(false);
  Flow.ScreenState = Screen::Composing;

  DrawRightPanel();

  for (int r = 0; r < kTopTen; ++r) {
    // Rank 1 uses colour 18, ranks 2 to 4 colour 26, ranks 5 to 7 colour 24 and ranks 8 to 10
    // colour 27.
    const int colour = r == 0 ? 18 : r <= 3 ? 26 : r <= 6 ? 24 : 27;
    // Rank 10 starts 20 pixels further left than the other ranks, which makes room for its second
    // digit.
    DrawGlyphText(std::to_string(r + 1) + ".", r == 9 ? 310 : 330, 125 + 25 * r, colour, "L", "20");
  }
  for (int i = 0; i < kTopTen; ++i) {
    // The table keeps the shortened name: it is what gets saved from now on.
    std::string& name = TopTen.HighScoreName[i];
    if (Utf8Length(name) > 8) name = Utf8Left(name, 8);
    DrawGlyphText(name, 370, 125 + 25 * i, 18, "L", "15");
  }
  for (int i = 0; i < kTopTen; ++i)
    DrawGlyphText(Format0(TopTen.HighScoreScore[i], 3), 520, 125 + 25 * i, 16, "L", "15");

  Flow.ButtonX[0] = 400;
  DrawGlyphText("OK", 440, 394, 26, "L", "BUTTON");
  DrawButtonFrame(Flow.ButtonX[0], false);

  Net.ChatTag.clear();
  ShowBox(Box::Face, false);
  ShowBox(Box::Face2, false);
  RefreshBack();
  Flow.ScreenState = Screen::Ranking;
}
