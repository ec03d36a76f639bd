/*
 * Reads n glyph cells along a row with ReadGlyph, returning their code points as UTF-8 with "?"
 * for empty cells.
 */
#include "ScreenFixture.h"

#include "common/TextCodec.h"

std::string ReadLine(const Surface& s, int X, int y, int n, int w, int h) {
  std::u32string out;
  for (int i = 0; i < n; ++i) {
    // Cells follow each other at a pitch of w + 2, the glyph width plus a two-pixel gap.
    int g = ReadGlyph(s, X + i * (w + 2), y, w, h);
    out += g < 0 ? U'?' : static_cast<char32_t>(g);
  }
  return Utf8Encode(out);
}
