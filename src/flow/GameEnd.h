// The end of a game: final scores, records, the top-10 table, prizes and stakes, the
// next challenger, and the results screen.
#pragma once

// Settles a finished game and moves on to the results screen (local games) or the
// network continue screens. Does nothing when the game was abandoned (Screen::Title).
void EndGame();
// Puts the seat's score into the top-10 table: it enters above the first entry it
// beats (an equal score does not displace an older one), dated today.
void EnterHighScore(int seat);
// The results screen: places, money, and the buttons "もう一度" and "メニュー"
// (Screen::Results).
void ShowResults();

// The prize every kind of game pays for its feat.
inline constexpr int kPrizeMoney = 100000;
