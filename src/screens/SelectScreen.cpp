/*
 * Composes the character-select pictures on the back canvas. Every face is laid with LayFace's two
 * masked copies. A grid face is first built in Dummy over its clean background, so its grid cell
 * changes in a single copy. DrawSelectSeat redraws the picked face both in the grid and in seat
 * panel q, recomputes the story-mode stake from seats 1 and 2, writes the panel text and refreshes
 * the canvas once at the end.
 */
#include "screens/SelectScreen.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/State.h"
#include "screens/Canvas.h"
#include "screens/Panels.h"
#include "screens/Sheets.h"
#include "screens/Text.h"

namespace {

constexpr int kMaskColumn = 4;

bool StoryMode() { return Flow.GameKind == GameMode::Money; }

// "MAX" shows the best score as a number written back with the leading blank a
// positive number gets, so whatever the records hold shows as a plain number.
std::string NumberWithSign(const std::string& text) {
  // Text that is not a number reads as 0 and shows as " 0". For example, "-12" shows as "-12" and
  // "250" shows as " 250".
  const double v = std::strtod(text.c_str(), nullptr);
  std::string digits;
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) {
    digits = std::to_string(static_cast<long long>(std::fabs(v)));
  } else {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", std::fabs(v));
    digits = buf;
  }
  return (v < 0 ? "-" : " ") + digits;
}

}  // namespace

void LayFace(Surface& dst, int x, int y, int r, int look) {
  const int row = 77 * r;
  const int column = look == kSilhouette ? kMaskColumn : look;
  // Each character owns a 77-pixel row, and the cells step 81 pixels, so column 4 of the row is
  // the mask cell.
  Blt(dst, x, y, kFaceW, kFaceH, Pics.Pic_FACE, 81 * kMaskColumn, row, Rop::MergePaint);
  Blt(dst, x, y, kFaceW, kFaceH, Pics.Pic_FACE, 81 * column, row, Rop::SrcAnd);
}

void ComposeGridFace(int r, int look) {
  // Pic_D_Face covers the canvas from x 300 onward, which is why 300 is subtracted from the grid
  // position.
  Blt(Pics.Dummy, 0, 0, kFaceW, kFaceH, Pics.Pic_D_Face, Flow.GridX[r] - 300, Flow.GridY[r], Rop::SrcCopy);
  LayFace(Pics.Dummy, 0, 0, r, look);
  Blt(Back(), Flow.GridX[r], Flow.GridY[r], kFaceW, kFaceH, Pics.Dummy, 0, 0, Rop::SrcCopy);
}

int GridLook(int r) {
  const int state = Roster.RosterState[r];
  const bool picked = Roster.RosterPicked[r] != 0;
  if (state == 1) return picked ? kPickedLook : kOpenLook;
  if (state == 2) {
    if (picked) return kPickedLook;
    return StoryMode() ? kChallengerLook : kSilhouette;
  }
  return kSilhouette;
}

void DrawSelectSeat(int p, int q) {
  // A character or seat out of range draws nothing and leaves the stake unchanged.
  if (p < 0 || p >= kRosterSize || q < 0 || q > 2) return;
  if (StoryMode()) {
    int stake = 0;
    for (int s = 1; s <= 2; ++s)
      if (Seats.SeatActive[s] != SeatKind::Empty && Seats.SeatPick[s] >= 0) stake += Roster.RosterStake[Seats.SeatPick[s]];
    User.Stake = stake;
  }
  const int dy = kSeatStep * q;

  ComposeGridFace(p, kPickedLook);

  Blt(Pics.Dummy, 0, 0, kFaceW, kFaceH, Pics.PIC_D_LEFT, 10, 10, Rop::SrcCopy);
  LayFace(Pics.Dummy, 0, 0, p, kPickedLook);
  Blt(Back(), 10, 10 + dy, kFaceW, kFaceH, Pics.Dummy, 0, 0, Rop::SrcCopy);

  Blt(Back(), 96, 5 + dy, 198, 88, Pics.PIC_D_LEFT, 96, 5, Rop::SrcCopy);

  const bool own = p == User.PlayerCharacter;
  DrawGlyphText(Roster.RosterName[p], 101, 12 + dy, 27, "L", "15");
  DrawGlyphText("MAX " + NumberWithSign(Roster.RosterMax[p]), 101, 30 + dy, 25, "L", "15");
  if (StoryMode() && !own) DrawGlyphText("$" + std::to_string(Roster.RosterStake[p]), 101, 48 + dy, 36, "L", "15");
  if (!own) DrawGlyphText("☆" + Roster.RosterLines[p][kLineGreeting], 101, 66 + dy, 27, "L", "15");
  if (StoryMode() && own) {
    DrawGlyphText("所持$" + std::to_string(User.Purse), 101, 48 + dy, 36, "L", "15");
    DrawGlyphText("賭け$" + std::to_string(User.Stake), 101, 66 + dy, 22, "L", "15");
  }

  // The seat kind is set before DrawSeatKindIcon runs, so the icon shows the human kind at once.
  if (own) Seats.SeatActive[q] = SeatKind::Human;
  DrawSeatKindIcon(q);
  // The letters show themselves; the faces and the icon are shown here.
  RefreshBack();
}

void DrawSeatKindIcon(int s) {
  // Each seat kind has its own 30-pixel row in Pic_Etc, starting at y 202 and indexed by the
  // SeatKind value.
  Blt(Back(), 242, 6 + kSeatStep * s, 46, 30, Pics.Pic_Etc, 389, 202 + 30 * static_cast<int>(Seats.SeatActive[s]), Rop::SrcCopy);
}
