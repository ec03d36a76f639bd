// Blank sheets and a clean canvas for the drawing tests, plus a reader for the
// headless platform's glyph pattern so tests can check which text landed where.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "common/State.h"
#include "screens/Canvas.h"
#include "screens/Sheets.h"
#include "support/Headless.h"

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    SizeSheetsBlank();
    ResetCanvas();
    // Every palette swatch white, so a glyph shows as white on whatever lies under it.
    Fill(Pics.Pic_Font, 0, 0, 160, 64, kWhite);
  }

  static void Fill(Surface& s, int x, int y, int w, int h, Pixel c) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) s.At(i, j) = c;
  }
};

// The headless font draws every character (but the spaces) as a square outline with
// the low 16 bits of its code point as a 4 x 4 grid of 3 x 3 blocks inside. The font
// puts its cell one pixel in from the raw cell, so the raw cell shows glyph pixel
// (gx, gy) at (gx + 1, gy + 1); the renderer then scales the raw 16 x 16 to w x h.
inline int DestOfRaw(int raw, int w) {
  for (int i = 0; i < w; ++i) {
    int first = i * 16 / w, last = (i + 1) * 16 / w;
    if (last <= first) last = first + 1;
    if (first <= raw && raw < last) return i;
  }
  return -1;
}

// Reads the glyph whose cell is at (X, y) of the image: the code point's low 16 bits,
// or -1 when the cell shows no outline there (no glyph, or not white).
inline int ReadGlyph(const Surface& s, int X, int y, int w, int h) {
  auto lit = [&](int gx, int gy) {
    int px = X + DestOfRaw(gx + 1, w), py = y + DestOfRaw(gy + 1, h);
    return s.Contains(px, py) && s.At(px, py) == kWhite;
  };
  if (!lit(1, 1) || !lit(7, 1) || !lit(1, 7)) return -1;
  int bits = 0;
  for (int b = 0; b < 16; ++b)
    if (lit(3 + 3 * (b % 4), 3 + 3 * (b / 4))) bits |= 1 << b;
  return bits;
}

// Reads n glyphs of a line starting at X with pitch w + 2, as UTF-8 text of the
// code points' low 16 bits ("?" for a cell without a glyph).
std::string ReadLine(const Surface& s, int X, int y, int n, int w, int h);
