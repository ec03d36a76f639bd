// The sheets the build paints: sizes, the face masks, the black key of the sprite
// sheets, the frame stencils, the score-sheet paper and the text palette.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <algorithm>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace {

QImage Sheet(const char* name) {
  const QString path = QString(TARVELO_GAME_DIR) + "/sheets/" + name + ".png";
  QImage img(path);
  return img.isNull() ? img : img.convertToFormat(QImage::Format_RGB32);
}

constexpr QRgb kWhite = 0xffffffff, kBlack = 0xff000000;

struct SheetSize {
  const char* name;
  int w, h;
};

TEST(Sheets, EverySheetHasItsExactSize) {
  const SheetSize sizes[] = {{"BACK_Moto", 598, 428}, {"Pic_Etc", 640, 423},   {"Pic_POP", 640, 395},
                             {"Pic_FACE", 485, 1156}, {"Pic_D_Face", 300, 428}, {"PIC_D_LEFT", 298, 369},
                             {"Pic_LANE", 295, 423},  {"Pic_Font", 161, 97},    {"Penr", 141, 75}};
  for (const SheetSize& s : sizes) {
    const QImage img = Sheet(s.name);
    ASSERT_FALSE(img.isNull()) << s.name;
    EXPECT_EQ(img.width(), s.w) << s.name;
    EXPECT_EQ(img.height(), s.h) << s.name;
  }
}

// A face is drawn by whitening the mask's black area and then AND-ing the face cell:
// any face pixel that is not white outside the mask would show as a fringe, and a
// mask that is not pure black and white would tint the background.
TEST(Sheets, EveryFaceLookLiesInsideItsMask) {
  const QImage faces = Sheet("Pic_FACE");
  ASSERT_FALSE(faces.isNull());
  for (int r = 0; r < 15; ++r) {
    const int y0 = 77 * r;
    int maskBlack = 0;
    for (int y = 0; y < 77; ++y)
      for (int x = 0; x < 81; ++x) {
        const QRgb m = faces.pixel(324 + x, y0 + y);
        ASSERT_TRUE(m == kBlack || m == kWhite) << "row " << r << " mask pixel " << x << "," << y;
        if (m == kBlack) ++maskBlack;
        for (int c : {0, 1, 2, 3, 5}) {
          const int fx = 81 * c + x;
          if (fx >= faces.width()) continue;
          if (m == kWhite) {
            ASSERT_EQ(faces.pixel(fx, y0 + y), kWhite) << "row " << r << " column " << c << " at " << x << "," << y;
          }
        }
      }
    EXPECT_GT(maskBlack, 81 * 77 / 4) << "row " << r << " has hardly any face";
    // The boss column is one pixel narrower than the mask: the face must not need it.
    for (int y = 0; y < 77; ++y) EXPECT_EQ(faces.pixel(324 + 80, y0 + y), kWhite) << "row " << r << " y " << y;
    // Every look shows something of the face.
    for (int c : {0, 1, 2, 3, 5}) {
      int coloured = 0;
      for (int y = 0; y < 77; ++y)
        for (int x = 0; x < 80; ++x) coloured += faces.pixel(81 * c + x, y0 + y) != kWhite;
      EXPECT_GT(coloured, maskBlack / 2) << "row " << r << " column " << c;
    }
  }
}

// Pixels of exact black inside a black-keyed sprite turn into holes that show the
// lane through the pin or ball. A hole is a black pixel that cannot be reached from
// the cell's border through other black pixels.
int EnclosedBlack(const QImage& img, const QRect& cell) {
  const int w = cell.width(), h = cell.height();
  std::vector<char> seen(size_t(w * h), 0);
  std::deque<std::pair<int, int>> todo;
  auto push = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= w || y >= h || seen[size_t(y * w + x)]) return;
    if (img.pixel(cell.x() + x, cell.y() + y) != kBlack) return;
    seen[size_t(y * w + x)] = 1;
    todo.push_back({x, y});
  };
  for (int x = 0; x < w; ++x) push(x, 0), push(x, h - 1);
  for (int y = 0; y < h; ++y) push(0, y), push(w - 1, y);
  while (!todo.empty()) {
    const auto [x, y] = todo.front();
    todo.pop_front();
    push(x + 1, y), push(x - 1, y), push(x, y + 1), push(x, y - 1);
  }
  int holes = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (!seen[size_t(y * w + x)] && img.pixel(cell.x() + x, cell.y() + y) == kBlack) ++holes;
  return holes;
}

TEST(Sheets, PinsAndBallsHaveNoHoles) {
  const QImage etc = Sheet("Pic_Etc");
  ASSERT_FALSE(etc.isNull());
  for (int cell = 1; cell < 20; ++cell) {
    const QRect r(1 + 80 * (cell % 4), 1 + 50 * (cell / 4), 79, 49);
    EXPECT_EQ(EnclosedBlack(etc, r), 0) << "pin pose " << cell;
    int drawn = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) drawn += etc.pixel(x, y) != kBlack;
    EXPECT_GT(drawn, 150) << "pin pose " << cell << " is empty";
  }
  for (int c = 0; c < 15; ++c) {
    const int x = c < 6 ? 47 * c : (c < 12 ? 506 : 459);
    const int y = c < 6 ? 251 : (c < 12 ? 47 * c - 149 : 47 * c - 290);
    EXPECT_EQ(EnclosedBlack(etc, QRect(x, y, 47, 47)), 0) << "ball " << c;
    // The ball fills its cell: its centre and the middle of each edge.
    EXPECT_NE(etc.pixel(x + 23, y + 23), kBlack) << "ball " << c;
    EXPECT_NE(etc.pixel(x + 23, y + 2), kBlack) << "ball " << c;
  }
  // The blank pose is empty.
  EXPECT_EQ(etc.pixel(40, 25), kBlack);
}

// A frame is drawn by OR-ing the stencil (white line) and AND-ing a coloured cell
// (white inside): the coloured line must cover exactly the stencil's white pixels.
TEST(Sheets, FrameStencilsMatchTheirColouredFrames) {
  const QImage etc = Sheet("Pic_Etc");
  ASSERT_FALSE(etc.isNull());
  struct Set {
    int stencilY, w;
    std::vector<int> colouredY;
  };
  const Set sets[] = {{0, 234, {33, 99}}, {132, 116, {165, 198}}};
  for (const Set& s : sets)
    for (int cy : s.colouredY)
      for (int y = 0; y < 33; ++y)
        for (int x = 0; x < s.w; ++x) {
          const QRgb st = etc.pixel(389 + x, s.stencilY + y);
          ASSERT_TRUE(st == kBlack || st == kWhite);
          EXPECT_EQ(st == kWhite, etc.pixel(389 + x, cy + y) != kWhite) << "frame at y " << cy << " pixel " << x << "," << y;
        }
}

// Score marks are plain copies of 11 x 15 glyph cells: the sheet under every place
// a mark can land must be the glyphs' paper, or the marks would show as patches.
TEST(Sheets, ScoreMarksLandOnPlainPaper) {
  const QImage etc = Sheet("Pic_Etc");
  ASSERT_FALSE(etc.isNull());
  const QRgb paper = etc.pixel(377, 15);  // corner of the "-" glyph
  for (int c = 0; c < 17; ++c) EXPECT_EQ(etc.pixel(377, 15 * c), paper) << "glyph " << c;
  // Marks and totals in panel coordinates (the panel lies at (0, 298) in the sheet).
  std::vector<QRect> places;
  for (int c = 1; c <= 10; ++c) {
    places.push_back(QRect(28 * c - 26, 55, 11, 15));
    places.push_back(QRect(28 * c - 13, 55, 11, 15));
  }
  places.push_back(QRect(279, 55, 11, 15));
  places.push_back(QRect(280, 55, 11, 15));
  // Running scores: three digits start at 28f - 28 (a frame-1 score has two at most).
  for (int f = 1; f <= 10; ++f) places.push_back(f == 1 ? QRect(4, 74, 19, 15) : QRect(28 * f - 28, 74, 27, 15));
  places.push_back(QRect(260, 74, 25, 15));
  for (const QRect& r : places)
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        ASSERT_EQ(etc.pixel(x, 298 + y), paper) << "panel pixel " << x << "," << y;
}

// Scores are copied digit by digit, 8 pixels apart in the running scores and 7 in
// the total, each whole cell covering the right of the digit before. Every pair of
// digits laid that way must show both digits whole, with paper between them.
TEST(Sheets, ScoreDigitsStayWholeAndApartWhenLaidCloseTogether) {
  const QImage etc = Sheet("Pic_Etc");
  ASSERT_FALSE(etc.isNull());
  const QRgb paper = etc.pixel(377, 15);
  auto ink = [&](int digit, int x, int y) { return etc.pixel(377 + x, 15 * (digit + 2) + y) != paper; };
  for (int pitch : {7, 8})
    for (int a = 0; a <= 9; ++a)
      for (int b = 0; b <= 9; ++b) {
        // The strip as the game leaves it: a's cell, then b's cell over it.
        QImage strip(pitch + 11, 15, QImage::Format_RGB32);
        strip.fill(paper);
        for (const auto& [digit, left] : {std::pair{a, 0}, std::pair{b, pitch}})
          for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 11; ++x) strip.setPixel(left + x, y, etc.pixel(377 + x, 15 * (digit + 2) + y));
        int aRight = -1, bLeft = strip.width();
        for (int y = 0; y < 15; ++y)
          for (int x = 0; x < 11; ++x) {
            if (ink(a, x, y)) {
              aRight = std::max(aRight, x);
              ASSERT_EQ(strip.pixel(x, y), etc.pixel(377 + x, 15 * (a + 2) + y))
                  << a << " then " << b << " at pitch " << pitch << ": " << a << " lost pixel " << x << "," << y;
            }
            if (ink(b, x, y)) bLeft = std::min(bLeft, pitch + x);
          }
        ASSERT_GE(aRight, 0) << "digit " << a << " is blank";
        EXPECT_LT(aRight + 1, bLeft) << a << " touches " << b << " at pitch " << pitch;
      }
}

TEST(Sheets, PaletteHasFortyUsableColoursAndABlackWorkRow) {
  const QImage font = Sheet("Pic_Font");
  ASSERT_FALSE(font.isNull());
  for (int n = 0; n < 40; ++n) {
    const int x0 = 16 * (n % 10), y0 = 16 * (n / 10);
    int black = 0;
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 15; ++x) black += font.pixel(x0 + x, y0 + y) == kBlack;
    if (n % 10 == 0) EXPECT_EQ(black, 225) << "colour " << n;
    else EXPECT_EQ(black, 0) << "colour " << n;
  }
  for (int y = 64; y < 97; ++y)
    for (int x = 0; x < 161; ++x) ASSERT_EQ(font.pixel(x, y), kBlack) << x << "," << y;
}

}  // namespace
