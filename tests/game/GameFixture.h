// Whole games on the headless platform: a fresh record, blank sheets whose score-sheet
// glyph cells each carry their own colour, readable text, sound files present so the
// sounds the game asks for are recorded, and the canvas handlers installed.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/Arith.h"
#include "common/State.h"
#include "common/TextCodec.h"
#include "core/GameData.h"
#include "flow/PopupMenu.h"
#include "flow/Title.h"
#include "media/Sound.h"
#include "screens/Canvas.h"
#include "screens/Sheets.h"
#include "screens/Text.h"
#include "support/Headless.h"
#include "throw/Rack.h"

// Score-sheet glyph cells (377, 15c) of Pic_Etc are painted in a colour of their own,
// so the canvas tells which cell was copied where.
inline Pixel SheetCellColour(int c) { return Rgb(0x10 + c, 0x20, 0x30); }

// The cell whose colour lies at the middle of the 11 x 15 glyph at (x, y), or -1.
inline int SheetCellAt(int x, int y) {
  const Pixel p = BackImage().At(x + 5, y + 7);
  const int r = static_cast<int>((p >> 16) & 255) - 0x10;
  if ((p & 0xFFFF) != 0x2030 || r < 0 || r > 16) return -1;
  return r;
}

// The headless font draws a character as a square outline holding the low 16 bits of
// its code point as a 4 x 4 grid; the glyph cell scales the raw 16 x 16 cell to w x h.
inline int RawToCell(int raw, int w) {
  for (int i = 0; i < w; ++i) {
    int first = i * 16 / w, last = (i + 1) * 16 / w;
    if (last <= first) last = first + 1;
    if (first <= raw && raw < last) return i;
  }
  return -1;
}

// Code point (low 16 bits) of the white glyph whose w x h cell is at (X, y), or -1.
inline int GlyphAt(int X, int y, int w, int h) {
  const Surface& s = BackImage();
  auto lit = [&](int gx, int gy) {
    const int px = X + RawToCell(gx + 1, w), py = y + RawToCell(gy + 1, h);
    return s.Contains(px, py) && s.At(px, py) == kWhite;
  };
  if (!lit(1, 1) || !lit(7, 1) || !lit(1, 7)) return -1;
  int bits = 0;
  for (int b = 0; b < 16; ++b)
    if (lit(3 + 3 * (b % 4), 3 + 3 * (b / 4))) bits |= 1 << b;
  return bits;
}

// Whether the line `text` (as the renderer widens it) is drawn at (x, y) with the
// alignment and size style given.
inline bool TextShownAt(const std::string& text, int x, int y, const std::string& align, const std::string& style) {
  const std::u32string wide = Utf8Decode(ToFullWidth(text));
  int w = 15, h = 15;
  GlyphCellSize(style, w, h);
  const int n = static_cast<int>(wide.size());
  const int left = x - GlyphTextOffset(n, w, align);
  for (int i = 0; i < n; ++i) {
    const char32_t ch = wide[static_cast<size_t>(i)];
    if (ch == U'\u3000') continue;   // a space draws nothing
    if (GlyphAt(left + i * (w + 2), y, w, h) != static_cast<int>(ch & 0xFFFF)) return false;
  }
  return true;
}

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    ApplyDefaults();
    SeedRandom(1234);
    SizeSheetsBlank();
    ResetCanvas();
    SetUpRack();
    // Every palette swatch white but the shadows' colour 1, which is black: a letter
    // shows white on whatever lies under it, and a shadow does not blur it.
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 160; ++x) Pics.Pic_Font.At(x, y) = x >= 16 && x < 32 && y < 16 ? kBlack : kWhite;
    for (int c = 0; c <= 16; ++c)
      for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 11; ++x) Pics.Pic_Etc.At(377 + x, 15 * c + y) = SheetCellColour(c);
    // Button frames are white inside, as the art has them, so captions survive them.
    for (int y = 165; y < 231; ++y)
      for (int x = 389; x < 505; ++x) Pics.Pic_Etc.At(x, y) = kWhite;
    MakeSoundFiles();
    plat::InputHandlers handlers;
    handlers.canvasMouseMove = BackMouseMove;
    handlers.canvasMouseDown = BackMouseDown;
    handlers.windowMouseDown = WindowMouseDown;
    HP().SetInputHandlers(handlers);
    // A game that waits for something that never comes ends the test.
    HP().SetDeadlineMs(6 * 3600 * 1000);
  }
  void TearDown() override {
    HP().SetInputHandlers({});
    SetRandomSource(nullptr);
  }

  // Empty files are enough: the headless platform records what would be played.
  static void MakeSoundFiles() {
    namespace fs = std::filesystem;
    const fs::path folder = Program.ProgramFolder;
    fs::create_directories(folder / "Tav_Wave");
    fs::create_directories(folder / "tav_midi");
    for (int n = 0; n < 50; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "TAV_W%02d.wav", n);
      std::ofstream(folder / "Tav_Wave" / name).put('\0');
    }
    for (int n = 0; n < 10; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "TAV_M%02d.mid", n);
      std::ofstream(folder / "tav_midi" / name).put('\0');
    }
  }

  // How often effect n was asked for (with the sound file present).
  static int EffectCount(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "TAV_W%02d.wav", n);
    int count = 0;
    for (const auto& e : HP().Sounds())
      if (e.kind == plat::HeadlessPlatform::SoundKind::Wav && e.path.ends_with(name)) ++count;
    return count;
  }

  // Seats of a local game as the select screen leaves them.
  static void Seat(int s, int character, SeatKind kind) {
    Seats.SeatPick[s] = character;
    Seats.SeatActive[s] = kind;
    Roster.RosterPicked[character] = 1;
  }
};
