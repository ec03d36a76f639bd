#include "screens/Text.h"

#include <cstdint>

#include "common/Arith.h"
#include "common/Clock.h"
#include "common/State.h"
#include "common/TextCodec.h"
#include "media/Sound.h"
#include "screens/Canvas.h"
#include "screens/Panels.h"
#include "screens/Sheets.h"

namespace {

// The work row of Pic_Font: one cell per step of a letter's composition.
constexpr int kWorkY = 65;
constexpr int kComposeX = 1;     // canvas piece the glyph is laid over
constexpr int kColouredX = 33;   // swatch where the glyph is, white elsewhere
constexpr int kMaskX = 65;       // white glyph on black
constexpr int kRawX = 97;        // the glyph as the font draws it (16 x 16 used)
constexpr int kBlankX = 129;     // permanently black 20 x 20
constexpr int kRawSize = 16;

// The number a style starts with, read the way the game reads numbers out of text:
// leading blanks, a sign, digits and a decimal fraction; 0 when there is none.
double LeadingNumber(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  double v = 0;
  bool any = false;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    v = v * 10 + (s[i++] - '0');
    any = true;
    if (v > 1e9) return negative ? -v : v;   // far beyond any glyph size
  }
  if (i < s.size() && s[i] == '.') {
    double scale = 0.1;
    for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, scale /= 10) {
      v += (s[i] - '0') * scale;
      any = true;
    }
  }
  if (!any) return 0;
  return negative ? -v : v;
}

void ReplaceFirstAlpha(std::string& text) {
  static const std::string kAlpha = "α";
  size_t at = text.find(kAlpha);
  if (at != std::string::npos) text = text.substr(0, at) + "_" + text.substr(at + kAlpha.size());
}

// The font draws the character with its cell's top-left at (98, 66), one pixel in from
// the raw cell; the glyph's white pixels are laid over the black blank.
void RasterizeInto(char32_t ch) {
  std::uint32_t cell[kRawSize * kRawSize] = {};
  plat::P().RasterizeGlyph(ch, cell);
  Surface glyph(kRawSize, kRawSize);
  for (int i = 0; i < kRawSize * kRawSize; ++i) glyph.px[static_cast<size_t>(i)] = cell[i] & 0xFFFFFF;
  Blt(Pics.Pic_Font, kRawX + 1, kWorkY + 1, kRawSize, kRawSize, glyph, 0, 0, Rop::SrcPaint);
}

void DrawOneGlyph(char32_t ch, bool hasChar, int X, int y, int w, int h, int colour) {
  Surface& font = Pics.Pic_Font;
  // Swatch stretched over the cell: the letter shows the gradient corner to corner.
  StretchBlt(font, kColouredX, kWorkY, w, h, font, 16 * ModSigned(colour, 10), 16 * (colour / 10), 15, 15,
             Rop::SrcCopy);
  Blt(font, kRawX, kWorkY, 20, 20, font, kBlankX, kWorkY, Rop::SrcCopy);
  if (hasChar) RasterizeInto(ch);
  // Swatch where the glyph is, white elsewhere.
  StretchBlt(font, kColouredX, kWorkY, w, h, font, kRawX, kWorkY, kRawSize, kRawSize, Rop::MergePaint);
  // White glyph on black.
  StretchBlt(font, kMaskX, kWorkY, w, h, font, kRawX, kWorkY, kRawSize, kRawSize, Rop::SrcCopy);
  // Lay it over what the canvas shows there: outside the glyph the canvas stays.
  Surface& back = Back();
  Blt(font, kComposeX, kWorkY, w, h, back, X, y, Rop::SrcCopy);
  Blt(font, kComposeX, kWorkY, w, h, font, kMaskX, kWorkY, Rop::SrcPaint);
  Blt(font, kComposeX, kWorkY, w, h, font, kColouredX, kWorkY, Rop::SrcAnd);
  Blt(back, X, y, w, h, font, kComposeX, kWorkY, Rop::SrcCopy);
  PresentRect(X, y);
}

}  // namespace

void GlyphCellSize(const std::string& style, int& w, int& h) {
  double v = LeadingNumber(style);
  int s = (v < 7 || v >= 128) ? 15 : CLng(v);
  if (s < 7 || s >= 128) s = 15;
  w = h = s;
  if (style == "BUTTON") {
    w = 17;
    h = 20;
  }
}

int GlyphTextOffset(int n, int w, const std::string& align) {
  if (align == "L") return 0;
  if (align == "R") return n * (w + 1);
  return CLng(n * (w + 1) / 2.0);
}

void DrawGlyphText(std::string& text, int x, int y, int colour, const std::string& align,
                   const std::string& style) {
  ReplaceFirstAlpha(text);
  int w, h;
  GlyphCellSize(style, w, h);
  const int n = Utf8Length(text);
  const int offset = GlyphTextOffset(n, w, align);
  text = ToFullWidth(text);
  const std::u32string chars = Utf8Decode(text);

  const bool rightTalks = style.find("BTalk") != std::string::npos;
  const bool leftTalks = style.find("ETalk") != std::string::npos;
  const bool mute = style.find("MUTE") != std::string::npos;

  for (int i = 1; i <= n; ++i) {
    // Glyphs step by w + 2 while the alignment counted w + 1: centred and right-aligned
    // lines sit a little to the right of where their reference point puts them.
    const int X = x + (i - 1) * (w + 2) - offset;
    const bool hasChar = i <= static_cast<int>(chars.size());
    DrawOneGlyph(hasChar ? chars[static_cast<size_t>(i - 1)] : U' ', hasChar, X, y, w, h, colour);
    const int talkFrame = (i % 2 == 1) ? 0 : 1;
    if (rightTalks) {
      LetEventsRun();
      ShowFaceRight(Flow.TalkingCharacter, talkFrame);
      if (!mute) PlayEffect(kSfxBlip);
      WaitMs(10);
      ShowBox(Box::Face, false);
    }
    if (leftTalks) {
      LetEventsRun();
      ShowFaceLeft(Flow.TalkingCharacter, talkFrame);
      if (!mute) PlayEffect(kSfxBlip);
      WaitMs(10);
    }
  }
  LetEventsRun();
}

void DrawGlyphText(const std::string& text, int x, int y, int colour, const std::string& align,
                   const std::string& style) {
  std::string copy = text;
  DrawGlyphText(copy, x, y, colour, align, style);
}
