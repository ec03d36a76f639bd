/*
 * Composes the lane in the Mado work surface and copies it to Back at canvas (300, 3). DrawPins
 * builds the lane with its pins and saves it in MADO_M. Each DrawBall frame starts again from
 * MADO_M, so the ball shows over the pins as DrawPins last drew them.
 */
#include "screens/LanePicture.h"

#include <algorithm>

#include "common/State.h"
#include "screens/Canvas.h"
#include "screens/Sheets.h"

void DrawPins() {
  Blt(Pics.Mado, 0, 0, 295, 423, Pics.Pic_LANE, 0, 0, Rop::SrcCopy);
  // Back row first, so nearer pins cover farther ones.
  for (int p = 10; p >= 1; --p) {
    int c = Rack.PinState[p];
    if (c == 0) continue;
    // State 0 draws no pin; any other value outside 1..19 is drawn as state 1.
    if (c < 0 || c > 19) c = 1;
    int x = std::max(0, Rack.PinX[p] - 47);
    int y = std::max(0, 4 * Rack.PinDepth[p] + 2 * Rack.PinRow[p] - 17);
    // The mask is ANDed in first to cut the pin's shape, then the colour cell is ORed into it.
    Blt(Pics.Mado, x, y, 79, 49, Pics.Pic_ETC_M, Rack.PinCellX[c], Rack.PinCellY[c], Rop::SrcAnd);
    Blt(Pics.Mado, x, y, 79, 49, Pics.Pic_Etc, Rack.PinCellX[c], Rack.PinCellY[c], Rop::SrcPaint);
  }
  Blt(Pics.MADO_M, 0, 0, 295, 422, Pics.Mado, 0, 0, Rop::SrcCopy);
}

void RedrawLane() {
  if (Flow.ScreenState == Screen::Title) return;
  Blt(Pics.Mado, 0, 0, 295, 423, Pics.Pic_LANE, 0, 0, Rop::SrcCopy);
  DrawPins();
  SetBackPersistent(true);
  Blt(Back(), 300, 3, 295, 422, Pics.Mado, 0, 0, Rop::SrcCopy);
  RefreshBack();
}

void DrawBall(int x, int y, int w, int h, int cell) {
  Blt(Pics.Mado, 0, 0, 295, 422, Pics.MADO_M, 0, 0, Rop::SrcCopy);
  if (y >= 20 && 10 <= x && x <= 300) {
    y = std::min(y, 370);
    if (cell < 0 || cell > 14) cell = 0;
    int cx = Cells.BallCellX[cell], cy = Cells.BallCellY[cell];
    StretchBlt(Pics.Mado, x, y, w, h, Pics.Pic_ETC_M, cx, cy, 47, 47, Rop::SrcAnd);
    StretchBlt(Pics.Mado, x, y, w, h, Pics.Pic_Etc, cx, cy, 47, 47, Rop::SrcPaint);
  }
  Blt(Back(), 300, 3, 295, 422, Pics.Mado, 0, 0, Rop::SrcCopy);
  if (BackPersistent())
    RefreshBack();
  else
    PresentDirect(300, 3, 295, 422);
}

// Example: canvas (400, 200) becomes lane (80, 170), the ball's top-left corner.
void DrawHeldBall(int x, int y) { DrawBall(x - 320, y - 30, 47, 47, Cells.BallCell); }
