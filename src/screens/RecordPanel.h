// The user's record on the title's left half, and the top-10 ranking screen.
#pragma once

#include <string>

// Keeps the purse within its bounds, awards the purse trophies, computes the grade
// and draws name, purse, grade, best score, games, average and the open characters'
// icons. The user's name is held in full-width form once drawn.
void DrawRecordPanel();
// The top-10 table on the right half with its OK button (Screen::Ranking).
void ShowRanking();

// The grade name for a number of grade points ("" for 2 points, which has none).
std::string GradeName(int points);
// The average as the panel writes it: "000.0" style, one decimal.
std::string AverageText(int averageSum, int averageGames);
