// Where the picture stands at every window size and in full screen, and how the mouse
// maps back: exactly one game pixel per block of device pixels.
#include "platform/WindowPlacement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using plat::Placement;

TEST(WindowPlacement, TheDefaultSizeIsTheLargestThatFitsComfortably) {
  struct Case {
    int w, h, size;
  } cases[] = {
      {1024, 768, 1},  {1366, 768, 1},  {1920, 1080, 2}, {1920, 1040, 2},   // a panel takes 40 lines
      {2560, 1440, 2}, {2560, 1600, 3}, {3840, 2160, 4}, {800, 600, 1},     {640, 480, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::ComfortableWindowSize(c.w, c.h), c.size) << c.w << "x" << c.h;
}

TEST(WindowPlacement, FullScreenIsTheLargestWholeScaleCentredOrASmoothFill) {
  struct Case {
    int w, h;
    bool smooth;
    double scale, x, y;
    bool whole;
  } cases[] = {
      {1920, 1080, false, 2, 320, 60, true},
      {1920, 1080, true, 2.25, 240, 0, false},
      {2560, 1600, false, 3, 320, 80, true},
      {1280, 960, true, 2, 0, 0, true},        // an exact fit stays whole
      {3840, 2160, false, 4, 640, 120, true},
      {1024, 768, false, 1, 192, 144, true},
      {600, 400, false, 1, -20, -40, true},    // a screen smaller than the picture: 1x, centred
  };
  for (const Case& c : cases) {
    const Placement p = plat::FullScreenPlacement(c.w, c.h, c.smooth);
    EXPECT_EQ(p.scale, c.scale) << c.w << "x" << c.h;
    EXPECT_EQ(p.originX, c.x) << c.w << "x" << c.h;
    EXPECT_EQ(p.originY, c.y) << c.w << "x" << c.h;
    EXPECT_EQ(p.whole, c.whole) << c.w << "x" << c.h;
  }
  const Placement window = plat::WindowPlacement(1280, 960, 2);
  EXPECT_EQ(window.scale, 2);
  EXPECT_EQ(window.originX, 0);
  EXPECT_EQ(window.originY, 0);
}

// Every device pixel of a block reads as that block's game pixel, the pixel just before
// a block as the one before; the pointer put on a game pixel lands inside its block
// even where it can stand only on every second device pixel (a high-DPI screen).
TEST(WindowPlacement, TheMouseMapsBackExactlyAtEverySize) {
  struct Case {
    const char* what;
    Placement place;
    int step;
  } cases[] = {
      {"1x", plat::WindowPlacement(640, 480, 1), 1},
      {"2x", plat::WindowPlacement(1280, 960, 2), 1},
      {"3x", plat::WindowPlacement(1920, 1440, 3), 1},
      {"full screen 2x", plat::FullScreenPlacement(1920, 1080, false), 1},
      {"full screen 3x, odd bars", plat::FullScreenPlacement(2561, 1601, false), 1},
      {"high-DPI 1x (ratio 2)", plat::WindowPlacement(1280, 960, 2), 2},
      {"high-DPI full screen, odd bars", plat::FullScreenPlacement(2562, 1602, false), 2},
      {"smooth fill", plat::FullScreenPlacement(1920, 1080, true), 1},
  };
  for (const Case& c : cases) {
    const Placement& p = c.place;
    for (int v = 0; v < plat::kPictureWidth; ++v) {
      const double first = p.originX + v * p.scale, next = p.originX + (v + 1) * p.scale;
      int x = -9, y = -9;
      plat::PictureFromDevice(p, std::ceil(first), p.originY, x, y);
      ASSERT_EQ(x, v) << c.what << " first device pixel of " << v;
      plat::PictureFromDevice(p, std::ceil(next) - 1, p.originY, x, y);
      ASSERT_EQ(x, v) << c.what << " last device pixel of " << v;
      plat::PictureFromDevice(p, std::ceil(first) - 1, p.originY, x, y);
      ASSERT_EQ(x, v - 1) << c.what << " device pixel before " << v;
      // A position that arrives a rounding error short of its device pixel.
      plat::PictureFromDevice(p, std::ceil(first) - 1e-9, p.originY, x, y);
      ASSERT_EQ(x, v) << c.what << " rounded position of " << v;

      const int d = plat::DeviceForPicture(p.originX, p.scale, v, c.step);
      EXPECT_EQ(d % c.step, 0) << c.what;
      plat::PictureFromDevice(p, d, p.originY, x, y);
      ASSERT_EQ(x, v) << c.what << " pointer put on " << v;
    }
  }
}

TEST(WindowPlacement, TheChoiceFileReadsWhatItWritesAndIgnoresTheRest) {
  struct Case {
    const char* text;
    int size;
    bool smooth;
  } cases[] = {
      {"", 0, false},
      {"size=2\nsmooth=1\n", 2, true},
      {"size=3\r\nsmooth=0\r\n", 3, false},
      {"# later copies may say more\ncolour=7\nsize=1\n", 1, false},
      {"size=-1\nsize=x\nsize=99\nsmooth=yes\n", 0, false},
      {"size=2", 2, false},
  };
  for (const Case& c : cases) {
    const plat::WindowChoice choice = plat::ParseWindowChoice(c.text);
    EXPECT_EQ(choice.size, c.size) << c.text;
    EXPECT_EQ(choice.smoothFill, c.smooth) << c.text;
    const plat::WindowChoice back = plat::ParseWindowChoice(plat::WindowChoiceText(choice));
    EXPECT_EQ(back.size, choice.size);
    EXPECT_EQ(back.smoothFill, choice.smoothFill);
  }
}

}  // namespace
