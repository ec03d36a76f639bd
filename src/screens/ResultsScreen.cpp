/*
 * Draws the results screen on the right half. Places are shown only when more than one seat
 * played, and the money won and the purse only after a money game. The x positions of the two
 * buttons are stored in Flow.ButtonX before the button bar is drawn.
 */
#include "screens/ResultsScreen.h"

#include <string>

#include "common/State.h"
#include "screens/Buttons.h"
#include "screens/Panels.h"
#include "screens/Text.h"

namespace {

// "-12" for a loss, "3000" for a gain: no blank before a number.
std::string Money(int v) { return std::to_string(v); }

}  // namespace

void DrawResults(const int placeSeat[3]) {
  DrawRightPanel();
  DrawGlyphText("GAME SET", 440, 140, 26, "M", "25");

  if (Flow.SeatCount > 1) {
    static const char* const kPlaceWords[3] = {"１位は、", "２位は、", "３位は、"};
    static const int kPlaceY[3] = {180, 210, 240};
    static const int kPlaceColour[3] = {28, 26, 27};
    for (int place = 0; place < 3; ++place) {
      // A place with no seat (-1) is skipped, and the other lines keep their fixed heights, so a
      // missing place leaves a gap.
      if (placeSeat[place] < 0) continue;
      DrawGlyphText(std::string(kPlaceWords[place]) + Seats.SeatName[placeSeat[place]] + "さん", 320,
                    kPlaceY[place], kPlaceColour[place], "L", "18");
    }
  }
  if (Flow.GameKind == GameMode::Money) {
    DrawGlyphText("獲得$" + Money(User.MoneyWon), 360, 270, 27, "L", "18");
    DrawGlyphText("所持$" + Money(User.Purse), 360, 290, 27, "L", "18");
  }

  Flow.ButtonX[0] = 332;
  Flow.ButtonX[1] = 448;
  DrawGlyphText("もう一度", 336, 392, 26, "L", "22");
  DrawGlyphText("メニュー", 452, 392, 27, "L", "24");
  DrawButtonBar(-1);
}
