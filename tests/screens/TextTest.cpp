// The glyph renderer: placement, sizes, colouring, the rewritten text and talking.
#include "ScreenFixture.h"

#include <vector>

#include "screens/Text.h"

namespace {

using TextTest = ScreenTest;

// First white pixel of a row, from x = 0.
int FirstLit(int y) {
  // Scans the back image row left to right; -1 means the row has no white pixel, which the
  // empty-text test relies on.
  for (int x = 0; x < kCanvasW; ++x)
    if (BackImage().At(x, y) == kWhite) return x;
  return -1;
}

TEST_F(TextTest, AlignmentOffsetCountsWPlusOneWhileGlyphsStepByWPlusTwo) {
  struct Case {
    const char* align;
    int first, second;
  };
  // With 15-pixel cells, "ab" counts 2 × (15 + 1) = 32 for alignment, so M starts at 100 − 16 =
  // 84, R at 100 − 32 = 68 and L at 100. The second glyph is 15 + 2 = 17 further on, and an empty
  // alignment acts as M.
  const Case cases[] = {{"M", 84, 101}, {"R", 68, 85}, {"L", 100, 117}, {"", 84, 101}};
  for (const Case& c : cases) {
    ResetCanvas();
    DrawGlyphText(std::string("ab"), 100, 50, 7, c.align, "");
    EXPECT_EQ(ReadGlyph(BackImage(), c.first, 50, 15, 15), 0xFF41) << c.align;
    EXPECT_EQ(ReadGlyph(BackImage(), c.second, 50, 15, 15), 0xFF42) << c.align;
    // The glyph's outline begins two pixels into its cell.
    EXPECT_EQ(FirstLit(52), c.first + 2) << c.align;
  }
}

TEST_F(TextTest, CellSizeComesFromTheNumberTheStyleStartsWith) {
  struct Case {
    const char* style;
    int w, h;
  };
  // A leading number from 7 to 127 gives a square cell of that size; a number outside that range,
  // or no number, gives 15. Leading spaces are skipped, a fraction rounds half to even (18.5 → 18,
  // 19.5 → 20) and trailing letters are ignored. BUTTON gives a 17 × 20 cell.
  const Case cases[] = {
      {"", 15, 15},     {"6", 15, 15},   {"7", 7, 7},        {"127", 127, 127}, {"128", 15, 15},
      {"200", 15, 15},  {"abc", 15, 15}, {"20", 20, 20},     {" 21", 21, 21},   {"18.5", 18, 18},
      {"19.5", 20, 20}, {"24MUTE", 24, 24}, {"MUTEBTalk", 15, 15}, {"BUTTON", 17, 20},
  };
  for (const Case& c : cases) {
    int w = 0, h = 0;
    GlyphCellSize(c.style, w, h);
    EXPECT_EQ(w, c.w) << '"' << c.style << '"';
    EXPECT_EQ(h, c.h) << '"' << c.style << '"';
  }
}

TEST_F(TextTest, CentringRoundsHalvesToEven) {
  // The width is count × (w + 1), halved for M: 1 × 17 / 2 = 8.5 goes down to 8 and 3 × 17 / 2 =
  // 25.5 goes up to 26. An unknown alignment is centred, R shifts by the whole 63 and L by
  // nothing.
  EXPECT_EQ(GlyphTextOffset(1, 16, "M"), 8);    // 8.5
  EXPECT_EQ(GlyphTextOffset(3, 16, "M"), 26);   // 25.5
  EXPECT_EQ(GlyphTextOffset(2, 15, "x"), 16);
  EXPECT_EQ(GlyphTextOffset(3, 20, "R"), 63);
  EXPECT_EQ(GlyphTextOffset(3, 20, "L"), 0);
}

TEST_F(TextTest, SizedAndButtonGlyphsUseTheirCells) {
  DrawGlyphText(std::string("ab"), 100, 50, 7, "L", "BUTTON");
  EXPECT_EQ(ReadGlyph(BackImage(), 100, 50, 17, 20), 0xFF41);
  // The BUTTON cell is 17 wide, so the second glyph sits 17 + 2 = 19 to the right; in the 20 cell
  // below it sits 22 to the right.
  EXPECT_EQ(ReadGlyph(BackImage(), 119, 50, 17, 20), 0xFF42);
  DrawGlyphText(std::string("cd"), 100, 200, 7, "L", "20");
  EXPECT_EQ(ReadGlyph(BackImage(), 100, 200, 20, 20), 0xFF43);
  EXPECT_EQ(ReadGlyph(BackImage(), 122, 200, 20, 20), 0xFF44);
}

TEST_F(TextTest, GlyphShowsItsSwatchStretchedAndLeavesTheCanvasAroundIt) {
  // Swatch 23 (x 48, y 32): red on its left half, blue on its right.
  Fill(Pics.Pic_Font, 48, 32, 8, 15, Rgb(255, 0, 0));
  Fill(Pics.Pic_Font, 56, 32, 7, 15, Rgb(0, 0, 255));
  Fill(BackImage(), 0, 0, kCanvasW, kCanvasH, 0x405060);
  DrawGlyphText(std::string("a"), 200, 100, 23, "L", "");
  // The lit glyph runs from x 202 to just before 216, so its left side shows the swatch's red and
  // its right side the blue.
  EXPECT_EQ(BackImage().At(202, 102), Rgb(255, 0, 0));
  EXPECT_EQ(BackImage().At(212, 102), Rgb(0, 0, 255));
  EXPECT_EQ(BackImage().At(201, 101), 0x405060u) << "inside the cell, outside the glyph";
  EXPECT_EQ(BackImage().At(199, 102), 0x405060u);
  EXPECT_EQ(BackImage().At(216, 102), 0x405060u);
  EXPECT_EQ(BackScreen().At(202, 102), Rgb(255, 0, 0)) << "each letter is presented";
}

TEST_F(TextTest, FirstAlphaBecomesAWideUnderscoreAndTheCallersTextIsWidened) {
  std::string text = "xαyα";
  DrawGlyphText(text, 10, 10, 7, "L", "");
  // The first α becomes a fullwidth underscore, ASCII letters become fullwidth, and the second α
  // is kept; the caller's string and the drawn glyphs both show this.
  EXPECT_EQ(text, "ｘ＿ｙα");
  EXPECT_EQ(ReadLine(BackImage(), 10, 10, 4, 15, 15), "ｘ＿ｙα");
}

TEST_F(TextTest, EmptyTextDrawsAndPresentsNothing) {
  const int presents = HP().Presents();
  DrawGlyphText(std::string(), 100, 100, 7, "M", "");
  EXPECT_EQ(HP().Presents(), presents);
  EXPECT_EQ(FirstLit(102), -1);
}

// Talking faces: character 2's first talking frame red, its second blue.
class TalkingTextTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    // Row 2 of the face sheet (y 154) is character 2's; its frames are 81 × 77, the first at x 0
    // and the second at x 81.
    Fill(Pics.Pic_FACE, 0, 77 * 2, 81, 77, Rgb(255, 0, 0));
    Fill(Pics.Pic_FACE, 81, 77 * 2, 81, 77, Rgb(0, 0, 255));
    Fill(Pics.Pic_FACE, 324, 77 * 2, 81, 77, kBlack);   // the mask: face everywhere
    Flow.ScreenState = Screen::Playing;
    Flow.TalkingCharacter = 2;
    // Each letter lets one event run: a mouse move then notes what the boxes show.
    HP().SetInputsPerCall(1);
    plat::InputHandlers handlers;
    handlers.canvasMouseMove = [this](int, int, int, int) {
      seen.push_back({BoxVisible(Box::Face), BoxVisible(Box::Face2), BoxPicture(Box::Face).At(30, 30),
                      BoxPicture(Box::Face2).At(30, 30)});
    };
    HP().SetInputHandlers(handlers);
    // One move per letter and one after the last: a text of n letters consumes n + 1 of them.
    for (int i = 0; i < 4; ++i) HP().QueueCanvasMove(0, 0, 1, 1);
  }
  void TearDown() override { HP().SetInputHandlers({}); }

  struct Seen {
    bool leftShown, rightShown;
    Pixel left, right;
  };
  std::vector<Seen> seen;
};

TEST_F(TalkingTextTest, RightBoxTalksForTheTurnSeatAlternatingFrames) {
  ShowBox(Box::Face, true);
  const auto start = HP().NowMs();
  DrawGlyphText(std::string("abc"), 144, 101, 25, "M", "BTalk");
  ASSERT_EQ(seen.size(), 4u);   // before each letter, and once after the last
  const Pixel expected[] = {Rgb(255, 0, 0), Rgb(0, 0, 255), Rgb(255, 0, 0)};
  for (int i = 0; i < 3; ++i) {
    // seen[0] is taken before the first letter, so letter i's frame is read from seen[i + 1].
    EXPECT_TRUE(seen[static_cast<size_t>(i + 1)].rightShown);
    EXPECT_FALSE(seen[static_cast<size_t>(i + 1)].leftShown) << "the left box is hidden after each letter";
    EXPECT_EQ(seen[static_cast<size_t>(i + 1)].right, expected[i]) << "letter " << i + 1;
  }
  EXPECT_GE(HP().NowMs() - start, 30) << "each talking letter waits 10 ms";
}

TEST_F(TalkingTextTest, LeftBoxTalksForEveryOtherSeat) {
  DrawGlyphText(std::string("ab"), 144, 224, 25, "M", "ETalk");
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1].left, Rgb(255, 0, 0));
  EXPECT_EQ(seen[2].left, Rgb(0, 0, 255));
  EXPECT_TRUE(seen[2].leftShown);
  EXPECT_FALSE(seen[2].rightShown);
}

}  // namespace
