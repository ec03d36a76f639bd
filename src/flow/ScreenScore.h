// The score keeping on screen: what the rules decide is drawn on the score sheet, shown
// over the lane, sounded and waited for as the game goes.
#pragma once

#include "core/Score.h"

// The sink of the game on screen: DrawSheetMark, ShowPopup, PlayEffect and WaitMs.
ScoreSink& ScreenScore();
// A popup word (the streak word for a strike) over the lane, then an 800 ms pause.
void ShowThrowPopup(int word, int frame, int seat);
