// The palette of the glyph renderer: forty 15 x 15 swatches, colour n at
// (16 (n mod 10), 16 (n div 10)). A letter shows its swatch stretched over its cell,
// so each swatch is a small gradient or pattern read from top left to bottom right.
// Every n mod 10 = 0 is black, and the glyph work row from y 64 down stays black.
#include <QLinearGradient>

#include <algorithm>
#include <cmath>

#include "ArtKit.h"
#include "Sheets.h"

namespace art {
namespace {

// Blends each channel on its own and adds 0.5 before truncating, so the result is rounded. Because
// t is clamped, a t outside 0..1 returns an endpoint. For example, a channel going from 90 to 0 at
// t = 0.5 gives 45.
QRgb Lerp(QRgb a, QRgb b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return qRgb(int(qRed(a) + (qRed(b) - qRed(a)) * t + 0.5), int(qGreen(a) + (qGreen(b) - qGreen(a)) * t + 0.5),
              int(qBlue(a) + (qBlue(b) - qBlue(a)) * t + 0.5));
}

// Adding 10 before fmod wraps any t above -10 into 0..1. The hue is scaled to 0..0.85. A
// whole-number t, such as v = 1 on the bottom row, lands on hue 0.
QRgb Rainbow(double t) { return QColor::fromHsvF(std::fmod(t + 10, 1.0) * 0.85, 0.85, 1.0).rgb(); }

// Colour n at pixel (x, y) of its swatch (0..14 each way).
QRgb Swatch(int n, int x, int y) {
  // v runs from 0 on the top row to 1 on row 14. d runs from 0 at the top-left pixel to 1 at the
  // bottom-right, since x + y spans 0..28.
  const double v = y / 14.0, d = (x + y) / 28.0;  // down, diagonal
  // Cuts x + y into runs of three. For example, sums 0..2 are in a band, 3..5 are not, and 6..8
  // are again.
  const bool band = ((x + y) / 3) % 2 == 0;        // diagonal stripes
  switch (n) {
    case 1: return Lerp(qRgb(90, 130, 255), qRgb(0, 40, 210), d);
    case 2: return Lerp(qRgb(255, 100, 100), qRgb(200, 0, 10), d);
    case 3: return Lerp(qRgb(255, 110, 255), qRgb(190, 0, 190), d);
    case 4: return Lerp(qRgb(110, 255, 110), qRgb(0, 170, 20), d);
    case 5: return Lerp(qRgb(140, 255, 255), qRgb(0, 190, 220), d);
    case 6: return Lerp(qRgb(255, 255, 120), qRgb(235, 200, 0), d);
    case 7: return Lerp(qRgb(255, 255, 246), qRgb(226, 226, 214), d);
    // Makes horizontal stripes two rows high. Rows 2, 3, 6 and 7 take the first colour.
    case 8: return (y / 2) % 2 ? qRgb(230, 40, 20) : qRgb(255, 165, 40);
    case 9: return Rainbow(v);
    case 11: return Lerp(qRgb(50, 60, 140), qRgb(10, 16, 64), d);
    case 12: return band ? Lerp(qRgb(255, 80, 80), qRgb(220, 20, 20), d) : Lerp(qRgb(190, 20, 20), qRgb(130, 0, 0), d);
    case 13: return Lerp(qRgb(200, 130, 255), qRgb(100, 30, 170), d);
    case 14: return Lerp(qRgb(50, 150, 70), qRgb(0, 70, 24), d);
    case 15: return band ? qRgb(40, 220, 240) : qRgb(240, 255, 255);
    case 16: return band ? Lerp(qRgb(255, 255, 110), qRgb(255, 230, 40), d) : Lerp(qRgb(250, 200, 20), qRgb(220, 150, 0), d);
    case 17: {
      // A bell curve centred at v = 0.4, near row 5.6, with half-width 0.15. At its peak it pushes
      // the vertical grey 80% of the way to white.
      const double shine = std::exp(-std::pow((v - 0.4) / 0.15, 2));
      return Lerp(Lerp(qRgb(235, 235, 245), qRgb(130, 132, 150), v), qRgb(255, 255, 255), shine * 0.8);
    }
    case 18: return Lerp(qRgb(255, 210, 60), qRgb(220, 30, 20), v);
    case 19: return Rainbow(d);
    case 21: return Lerp(qRgb(140, 195, 255), qRgb(255, 255, 255), d);
    case 22: return band ? qRgb(235, 30, 40) : qRgb(255, 255, 255);
    case 23: return Lerp(qRgb(255, 140, 200), qRgb(255, 255, 255), d);
    case 24: {
      // Scatters light dots where (7x + 13y) mod 11 is below 3. Pixel (0, 0) is one of them.
      const bool dot = ((x * 7 + y * 13) % 11) < 3;
      return dot ? qRgb(170, 255, 150) : Lerp(qRgb(60, 210, 60), qRgb(20, 140, 40), d);
    }
    case 25: return Lerp(qRgb(214, 255, 248), qRgb(150, 232, 222), d);
    case 26: return Lerp(qRgb(255, 225, 40), qRgb(255, 255, 230), v);
    case 27: return Lerp(qRgb(252, 252, 255), qRgb(196, 202, 214), d);
    // Rows 0..7 are white. Rows 8..14 run the gradient with t going from 0 to 1 over six steps.
    case 28: return y < 8 ? qRgb(255, 255, 255) : Lerp(qRgb(255, 90, 90), qRgb(210, 20, 20), (y - 8) / 6.0);
    case 29: {  // bricks with light mortar
      // Bricks are four rows tall and seven pixels wide, and every other row is shifted by three.
      // Row 3 of each course and column 6 of each brick are mortar.
      const int row = y / 4, bx = (x + (row % 2) * 3) % 7;
      if (y % 4 == 3 || bx == 6) return qRgb(230, 210, 190);
      return Lerp(qRgb(210, 90, 50), qRgb(160, 50, 30), d);
    }
    case 31: return Lerp(qRgb(130, 245, 255), qRgb(30, 80, 235), d);
    case 32: return Lerp(qRgb(255, 175, 40), qRgb(235, 40, 30), d);
    case 33: return Lerp(qRgb(235, 40, 200), qRgb(255, 175, 225), d);
    case 34: return Lerp(qRgb(200, 255, 170), qRgb(120, 230, 100), d);
    case 35: return Lerp(qRgb(220, 255, 255), qRgb(150, 240, 252), d);
    case 36: return band ? qRgb(90, 220, 60) : qRgb(255, 240, 60);
    case 37: return qRgb(255, 255, 255);
    case 38: return Lerp(qRgb(255, 180, 160), qRgb(250, 130, 120), d);
    case 39: return Lerp(qRgb(40, 110, 255), qRgb(40, 210, 90), d);
    // Also catches any n that has no case above.
    default: return qRgb(0, 0, 0);  // 0, 10, 20, 30
  }
}

}  // namespace

// Swatches sit on a 16-pixel pitch but are 15 pixels wide, leaving a one-pixel gap. Cell i of the
// output is swatch i for i below 40.
SheetOut PaintFontSheet() {
  SheetOut out{NewSheet(161, 97), {}};
  for (int n = 0; n < 40; ++n) {
    // For example, n = 23 starts at (48, 32).
    const int x0 = 16 * (n % 10), y0 = 16 * (n / 10);
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 15; ++x) out.image.setPixel(x0 + x, y0 + y, Swatch(n, x, y));
    out.cells.push_back(QRect(x0, y0, 15, 15));
  }
  // These five cells follow the swatches, as indices 40..44. They are four 31 x 32 cells on a
  // 32-pixel pitch from x 1, then a 20 x 20 cell.
  for (int c = 0; c < 4; ++c) out.cells.push_back(QRect(1 + 32 * c, 65, 31, 32));
  out.cells.push_back(QRect(129, 65, 20, 20));
  return out;
}

}  // namespace art
