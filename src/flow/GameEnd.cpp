#include "flow/GameEnd.h"

#include <cstdlib>
#include <string>

#include "common/Clock.h"
#include "common/State.h"
#include "core/Settings.h"
#include "flow/Lobby.h"
#include "flow/ScreenScore.h"
#include "media/Sound.h"
#include "platform/Platform.h"
#include "screens/Canvas.h"
#include "screens/Panels.h"
#include "screens/ResultsScreen.h"

namespace {

constexpr int kPerfect = 300;

// Once the user is back on the title nothing more is drawn or waited for; what the
// finished game earned or cost is still settled.
bool OnGameScreen() { return Flow.ScreenState != Screen::Title; }

void Pause(int ms) {
  if (OnGameScreen()) WaitMs(ms);
}
void Speech(const std::string& text, int seat) {
  if (OnGameScreen()) ShowSpeech(text, seat);
}
void Word(int word) {
  if (OnGameScreen()) ShowThrowPopup(word, 0, 0);
}

bool Occupied(int seat) { return Seats.SeatActive[seat] != SeatKind::Empty; }
bool OwnCharacterHere(int seat) {
  return Seats.SeatActive[seat] == SeatKind::Human && Seats.SeatCharacter[seat] == User.PlayerCharacter;
}

void AwardPrize(const std::string& title) {
  User.Purse += kPrizeMoney;
  PlayEffect(kSfxFanfare);
  plat::P().MessageBox("賞金 $100000入りました。", title, plat::MsgIcon::Exclamation, plat::MsgButtons::Ok);
}

// The best score a character's record holds, as a number (text that is no number counts 0).
long RecordedMax(int character) { return std::strtol(Roster.RosterMax[character].c_str(), nullptr, 10); }

void SettleRecords() {
  for (int s = 0; s < 3; ++s) {
    int& score = Seats.SeatTotal[s];
    if (score > kPerfect) score = kPerfect;
    if (OwnCharacterHere(s)) {
      if (score > User.BestScore) User.BestScore = score;
      User.GamesPlayed += 1;
      User.AverageGames += 1;
      User.AverageSum += score;
    }
    if (!Occupied(s)) continue;
    const int character = Seats.SeatCharacter[s];
    if (score > RecordedMax(character)) Roster.RosterMax[character] = std::to_string(score);
    if (OnGameScreen()) ShowScoreLabel(std::to_string(score) + "点", s);
    EnterHighScore(s);
  }
}

void SettleFreeGame() {
  for (int s = 0; s < 3; ++s) {
    if (Seats.SeatActive[s] == SeatKind::Human && Seats.SeatTotal[s] == kPerfect) {
      Word(kWordPerfect);
      AwardPrize("パーフェクト賞金獲得!");
    }
  }
}

void SettleChallenge() {
  for (int s = 0; s < 3; ++s) {
    if (!Occupied(s)) continue;
    if (Seats.ChallengeAlive[s] == 1) {
      Speech("やったね!", s);
      Word(kWordWinner);
      AwardPrize("賞金獲得!");
      User.Trophies[3] = 1;
    } else {
      Speech("残念", s);
      PlayEffect(kSfxBlip);
      Word(kWordLoser);
    }
  }
}

// Every opponent the user beats pays back twice its stake; beating the current
// challenger opens it and makes the next character the challenger. A tie beats nobody.
void SettleMoneyGame() {
  User.MoneyWon = 0;
  if (Flow.NetRole == Role::Local) {
    User.Purse -= User.Stake;
    User.MoneyWon = -User.Stake;
  }
  const int own = Flow.OwnSlot - 1;
  const int ownScore = own >= 0 && own < 3 ? Seats.SeatTotal[own] : 0;
  for (int i = 0; i < 3; ++i) {
    const SeatKind kind = Seats.SeatActive[i];
    const int character = Seats.SeatCharacter[i];
    const int score = Seats.SeatTotal[i];
    if (OwnCharacterHere(i) && score == kPerfect) {
      Word(kWordNice);
      AwardPrize("パーフェクト賞金獲得!");
    }
    if ((kind == SeatKind::Com || kind == SeatKind::Remote) && score < ownScore) {
      Speech(Roster.RosterLines[character][kLineBeaten], i);
      Pause(800);
      const int payback = 2 * Roster.RosterStake[character];
      User.Purse += payback;
      User.MoneyWon += payback;
      if (Roster.RosterState[character] == 2) {
        Roster.RosterState[character] = 1;
        if (character != kRosterSize - 1) Roster.RosterState[character + 1] = 2;
        Speech("やったね!", own);
        Pause(800);
      }
    }
    if (kind == SeatKind::Com && score > ownScore) {
      Speech(Roster.RosterLines[character][kLineDismay], i);
      Pause(900);
    }
  }
}

}  // namespace

void EndGame() {
  if (Flow.ScreenState == Screen::Title) return;

  PlayEffect(kSfxFanfare);
  WaitMs(300);
  ShowThrowPopup(kWordGameSet, 0, 0);
  WaitMs(300);
  ShowStatus("GAME SET", 12);

  SettleRecords();
  switch (Flow.GameKind) {
    case GameMode::Free:
      SettleFreeGame();
      break;
    case GameMode::Challenge:
      SettleChallenge();
      break;
    case GameMode::Money:
      SettleMoneyGame();
      break;
    default:
      break;
  }
  // A finished game is never lost: its records, prizes and stakes are saved now, even
  // when the player left for the title during the results (Esc still drops any other
  // change since the last save).
  SaveSettings();

  if (!OnGameScreen()) return;
  WaitMs(500);
  if (Flow.NetRole == Role::Host) {
    ShowHostContinue();
  } else if (Flow.NetRole == Role::Client) {
    ShowClientContinue();
  } else {
    WaitMs(1000);
    if (OnGameScreen()) ShowResults();
  }
}

void EnterHighScore(int seat) {
  if (seat < 0 || seat > 2) return;
  const int v = Seats.SeatTotal[seat];
  int p = 0;
  while (p < kTopTen && TopTen.HighScoreScore[p] >= v) ++p;
  if (p == kTopTen) return;
  if (p != kTopTen - 1) {
    // Tenth place is entered without a word.
    if (OnGameScreen()) ShowSpeech("ランク入り!!", seat);
    for (int q = kTopTen - 1; q > p; --q) {
      TopTen.HighScoreName[q] = TopTen.HighScoreName[q - 1];
      TopTen.HighScoreScore[q] = TopTen.HighScoreScore[q - 1];
      TopTen.HighScoreDate[q] = TopTen.HighScoreDate[q - 1];
    }
  }
  TopTen.HighScoreName[p] = Seats.SeatName[seat];
  TopTen.HighScoreScore[p] = v;
  TopTen.HighScoreDate[p] = plat::P().TodayText();
}

void ShowResults() {
  Flow.ScreenState = Screen::Composing;
  Net.ChatTag.clear();
  plat::P().ChatSetVisible(false);
  plat::P().ChatSetEnabled(false);
  ShowBox(Box::Face, false);
  ShowBox(Box::Face2, false);
  ShowStatus("GAME SET", 29);

  // Places 1 to 3: the highest score first; on equal scores the lower seat.
  int placeSeat[3] = {-1, -1, -1};
  bool placed[3] = {false, false, false};
  for (int place = 0; place < 3; ++place) {
    for (int s = 0; s < 3; ++s) {
      if (!Occupied(s) || placed[s]) continue;
      if (placeSeat[place] < 0 || Seats.SeatTotal[s] > Seats.SeatTotal[placeSeat[place]]) placeSeat[place] = s;
    }
    if (placeSeat[place] >= 0) placed[placeSeat[place]] = true;
  }

  DrawResults(placeSeat);
  Flow.ScreenState = Screen::Results;
}
