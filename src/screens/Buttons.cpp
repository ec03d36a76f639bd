#include "screens/Buttons.h"

#include "common/State.h"
#include "screens/Canvas.h"
#include "screens/Sheets.h"

namespace {

constexpr int kStripX = 298, kStripY = 389, kStripW = 300, kStripH = 33;

// A frame is laid over the strip in Dummy: the stencil whitens the frame line, the
// coloured frame cell (white inside) then gives the line its colour.
void FrameInDummy(int x, bool hovered) {
  Surface& dummy = Pics.Dummy;
  Blt(dummy, x - kStripX, 0, 116, 33, Pics.Pic_Etc, 389, 132, Rop::SrcPaint);
  Blt(dummy, x - kStripX, 0, 116, 33, Pics.Pic_Etc, 389, hovered ? 165 : 198, Rop::SrcAnd);
}

void StripToDummy() { Blt(Pics.Dummy, 0, 0, kStripW, kStripH, Back(), kStripX, kStripY, Rop::SrcCopy); }
void DummyToStrip() { Blt(Back(), kStripX, kStripY, kStripW, kStripH, Pics.Dummy, 0, 0, Rop::SrcCopy); }

bool OverButton(int b, int x, int y) {
  return Flow.ButtonX[b] < x && x < Flow.ButtonX[b] + 116 && 389 < y && y < 422;
}

}  // namespace

void DrawButtonBar(int hovered) {
  StripToDummy();
  FrameInDummy(Flow.ButtonX[0], hovered == 0);
  FrameInDummy(Flow.ButtonX[1], hovered == 1);
  DummyToStrip();
  RefreshBack();
}

void ButtonBarHover(int x, int y) {
  if (OverButton(0, x, y))
    DrawButtonBar(0);
  else if (OverButton(1, x, y))
    DrawButtonBar(1);
}

void DrawButtonFrame(int x, bool hovered) {
  StripToDummy();
  FrameInDummy(x, hovered);
  DummyToStrip();
}
