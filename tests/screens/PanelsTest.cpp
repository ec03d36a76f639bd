// Seat panels, status and speech lines, face boxes, popup words and score-sheet marks.
#include "ScreenFixture.h"

#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "common/TextCodec.h"
#include "core/GameData.h"
#include "media/Sound.h"
#include "screens/LanePicture.h"
#include "screens/Panels.h"
#include "screens/Text.h"
#include "throw/Lane.h"

namespace {

// Glyph cell c of the score-sheet column in its own colour.
Pixel SheetGlyphColour(int cell) { return Rgb(10 + cell, 100, 50); }

// The fixture starts from the blank canvas with game data initialised and the sound switches at
// their defaults. It paints each score-sheet glyph cell its own colour and puts the flow in play,
// because the sheet, the plates and the face boxes draw nothing on the title screen.
class PanelsTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    InitGameData();
    SoundChecks = SoundMenuChecks{};
    // The 17 cells sit at x 377, each 11 wide and 15 tall, stacked at a 15-pixel pitch. One
    // distinct colour per cell lets a single pixel tell which cell was copied: cell 13 reads
    // Rgb(23, 100, 50).
    for (int c = 0; c < 17; ++c) Fill(Pics.Pic_Etc, 377, 15 * c, 11, 15, SheetGlyphColour(c));
    Flow.ScreenState = Screen::Playing;
  }

  // Creates the directories and a file holding only a short header tag under the program folder,
  // so speech code that looks for a voice file finds it there.
  static void MakeFile(const std::string& relative) {
    const std::string path = Program.ProgramFolder + relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "RIFF";
  }

  // Matches by suffix, so the program-folder prefix in each recorded path does not matter. The
  // size check keeps compare from starting before the beginning of a path that is shorter than the
  // name.
  static int CountSounds(const std::string& name) {
    int n = 0;
    for (const auto& e : HP().Sounds())
      if (e.path.size() >= name.size() && e.path.compare(e.path.size() - name.size(), name.size(), name) == 0) ++n;
    return n;
  }
};

// One score-sheet mark, as the cases use it. Kind 0 is a first ball, 1 a second ball, 2 a running
// score and 3 a total. Column 11 is the bonus ball after frame 10, and running and total marks
// pass column 0.
struct MarkCase {
  const char* what;
  int seat, column, kind, value;
  std::vector<std::pair<int, int>> glyphs;   // (x, glyph cell) left to right
};

TEST_F(PanelsTest, SheetMarksLandInTheirBoxes) {
  const MarkCase cases[] = {
      {"strike in frame 3 fills the second-ball box", 0, 3, 0, 10, {{74, 13}}},
      {"first ball 7 in frame 3", 0, 3, 0, 7, {{61, 9}}},
      {"first ball 0 is a gutter", 0, 3, 0, 0, {{61, 0}}},
      {"ringed split mark", 0, 2, 0, 15, {{33, 15}}},
      {"strike in frame 10 keeps its own box", 0, 10, 0, 10, {{257, 13}}},
      {"bonus ball of frame 10 after a strike", 0, 11, 0, 5, {{270, 7}}},
      {"second ball 0 is a miss", 1, 3, 1, 0, {{74, 1}}},
      {"second ball spare", 0, 3, 1, 10, {{74, 12}}},
      {"second ball of frame 10 as a strike", 0, 10, 1, 11, {{270, 13}}},
      {"second bonus ball strike", 2, 11, 1, 10, {{283, 13}}},
      {"second ball of another value", 0, 4, 1, -1, {{102, 0}}},
      {"running 7 in frame 2", 0, 0, 2, 7, {{38, 9}}},
      {"running 45 in frame 2", 1, 0, 2, 45, {{35, 6}, {43, 7}}},
      {"running 123 in frame 9", 0, 0, 2, 123, {{227, 3}, {235, 4}, {243, 5}}},
      {"total 245", 2, 0, 3, 245, {{263, 4}, {270, 6}, {277, 7}}},
      {"total 8", 0, 0, 3, 8, {{270, 10}}},
      {"total 0 draws nothing", 0, 0, 3, 0, {}},
  };
  // ResetCanvas per case keeps marks from earlier cases out of the all-black check below.
  for (const MarkCase& c : cases) {
    ResetCanvas();
    // The running-score mark lands in the column of ScoringFrame, so only the "running 123" case
    // uses frame 9. That case expects x 227 onward, while the other running marks expect x 35 to
    // 43, in frame 2.
    Frames.ScoringFrame = c.kind == 2 && c.value == 123 ? 9 : 2;
    DrawSheetMark(c.seat, c.column, c.kind, c.value);
    // Ball marks sit on row 58 and running and total marks on row 77, each seat 123 pixels lower.
    // For example, seat 2's total is read on row 77 + 246 = 323.
    const int y = (c.kind >= 2 ? 77 : 58) + 123 * c.seat;
    // Flags the 11-pixel span of each expected glyph so that every other pixel of the row can be
    // required to stay black. This catches a glyph at the wrong x or an extra one, and it is the
    // whole check for "total 0 draws nothing".
    std::vector<bool> covered(kCanvasW, false);
    for (auto [x, cell] : c.glyphs) {
      EXPECT_EQ(BackImage().At(x, y), SheetGlyphColour(cell)) << c.what << " at " << x;
      // The pixel just left of x must not be the cell colour, so the glyph's left edge is exactly
      // at x and not merely somewhere inside a wider copy.
      EXPECT_NE(BackImage().At(x - 1, y), SheetGlyphColour(cell)) << c.what << " at " << x;
      // Row y + 14 is the last row of the 15-tall cell, confirming the full height was copied.
      EXPECT_EQ(BackImage().At(x, y + 14), SheetGlyphColour(cell)) << c.what;
      for (int i = x; i < x + 11; ++i) covered[static_cast<size_t>(i)] = true;
    }
    for (int x = 0; x < kCanvasW; ++x) {
      if (!covered[static_cast<size_t>(x)]) {
        EXPECT_EQ(BackImage().At(x, y), kBlack) << c.what << " at " << x;
      }
    }
    // The screen image must also show the last glyph, so the mark was presented as well as drawn
    // into the persistent image.
    if (!c.glyphs.empty()) {
      EXPECT_EQ(BackScreen().At(c.glyphs.back().first, y), SheetGlyphColour(c.glyphs.back().second))
          << c.what << ": presented";
    }
  }
}

TEST_F(PanelsTest, TenthFrameBonusMarksFollowTheTenthFrame) {
  // Contrast with the strike case in the table, where the same bonus ball 5 lands at x 270; after
  // a spare it moves to 282.
  Frames.FrameMark[0][10] = 1;   // a spare in frame 10: the bonus ball takes the third box
  DrawSheetMark(0, 11, 0, 5);
  EXPECT_EQ(BackImage().At(282, 58), SheetGlyphColour(7));
  // A second bonus ball that completes ten after a first of four is a spare, whatever value comes.
  Frames.FirstBallPins[1][11] = 4;
  // The value 6 would otherwise draw its own digit cell, but with a first ball of 4 the spare cell
  // 12 is expected instead.
  Frames.SecondBallPins[1][11] = 6;
  DrawSheetMark(1, 11, 1, 6);
  EXPECT_EQ(BackImage().At(283, 58 + 123), SheetGlyphColour(12));
}

// Each call here is made where nothing may be drawn: on the title screen, or for seat 3. The image
// is then compared whole against a snapshot.
TEST_F(PanelsTest, NothingIsDrawnOnTheTitleOrForSeatsBeyondTheThird) {
  // Both source sheets are filled with non-black greys, so any copy from them would change the
  // image and fail the final comparison.
  Fill(Pics.Pic_Etc, 0, 290, 300, 133, Rgb(90, 90, 90));
  Fill(Pics.BACK_Moto, 0, 0, kCanvasW, kCanvasH, Rgb(40, 40, 40));
  const Surface before = BackImage();
  // Persistent drawing is switched off first so the test can see DrawSheetMark turn it back on
  // even when it draws nothing.
  SetBackPersistent(false);
  Flow.ScreenState = Screen::Title;
  DrawSheetMark(0, 3, 0, 7);
  EXPECT_TRUE(BackPersistent()) << "the sheet always goes back to persistent drawing";
  ShowFaceLeft(3, 0);
  ShowFaceRight(3, 0);
  EXPECT_FALSE(BoxVisible(Box::Face));
  EXPECT_FALSE(BoxVisible(Box::Face2));
  Flow.ScreenState = Screen::Playing;
  ShowSeatName("ab", 3);
  ShowScoreLabel("ab", 3);
  ShowSpeech("ab", 3);
  DrawSheetMark(3, 3, 0, 7);
  EXPECT_EQ(BackImage().px, before.px);
}

// Character 99 takes the blank cell at (3, 301). Character 4 takes row 27 * 4 + 1 of the icon
// columns: x 321 when lit is 1 and x 349 when lit is 0.
TEST_F(PanelsTest, MarkerShowsBlankColourOrGreyIcon) {
  Fill(Pics.Pic_Etc, 3, 301, 26, 25, Rgb(1, 1, 1));
  Fill(Pics.Pic_Etc, 321, 27 * 4 + 1, 26, 25, Rgb(2, 2, 2));
  Fill(Pics.Pic_Etc, 349, 27 * 4 + 1, 26, 25, Rgb(3, 3, 3));
  struct Case {
    int seat, character, lit;
    Pixel expected;
  };
  const Case cases[] = {{0, 99, 1, Rgb(1, 1, 1)}, {1, 4, 1, Rgb(2, 2, 2)}, {2, 4, 0, Rgb(3, 3, 3)}};
  for (const Case& c : cases) {
    ShowMarker(c.seat, c.character, c.lit);
    // The two pixels lie near opposite corners of the 26 x 25 icon, and each seat's marker is 123
    // pixels lower.
    EXPECT_EQ(BackImage().At(6, 6 + 123 * c.seat), c.expected);
    EXPECT_EQ(BackImage().At(31, 30 + 123 * c.seat), c.expected);
    EXPECT_EQ(BackScreen().At(6, 6 + 123 * c.seat), c.expected);
  }
}

// The status text is centred on x 139. Two 15-wide glyphs at a 17-pixel pitch span 32 pixels, so
// the first cell starts 16 to the left. The strip beneath is restored from BACK_Moto.
TEST_F(PanelsTest, StatusLineRestoresItsStripAndCentresTheText) {
  Fill(Pics.BACK_Moto, 2, 371, 293, 24, Rgb(7, 7, 7));
  ShowStatus("ab", 16);
  EXPECT_EQ(BackImage().At(2, 394), Rgb(7, 7, 7));
  EXPECT_EQ(ReadLine(BackImage(), 139 - 16, 373, 2, 15, 15), "ａｂ");
  // A width of 30 is what later PresentRect calls without a width reuse.
  EXPECT_EQ(PresentWidth(), 30);
  ShowStatus("", 16);
  EXPECT_EQ(BackImage().At(125, 375), Rgb(7, 7, 7)) << "an empty text only clears the strip";
}

TEST_F(PanelsTest, SeatNameAndScoreLabelGoOnTheirPlates) {
  ShowSeatName("abc", 1);
  EXPECT_EQ(ReadLine(BackImage(), 44, 9 + 123, 3, 18, 18), "ａｂｃ");
  // A shorter name over a longer one: what the player sees is the new plate, with no
  // end of the old name left beside it.
  ShowSeatName("abcdef", 0);
  ShowSeatName("ab", 0);
  // Sampling every third pixel of the 139 x 31 plate at (38, 4) requires the screen to match the
  // image across the whole plate, not only under the new, shorter text.
  for (int x = 38; x < 38 + 139; x += 3)
    for (int y = 4; y < 4 + 31; y += 3) ASSERT_EQ(VisibleFrame().At(x, y), BackImage().At(x, y)) << x << "," << y;
  ShowScoreLabel("12", 2);
  // Two 21-wide glyphs at a 23-pixel pitch span 44 pixels, so the label is centred on x 230; seat
  // 2's plate is 246 pixels down.
  EXPECT_EQ(ReadLine(BackImage(), 230 - 22, 8 + 246, 2, 21, 21), "１２");
}

TEST_F(PanelsTest, FaceBoxesShowTheFaceOverTheLaneCorner) {
  // Green lane pixels show where the box takes the lane corner rather than the face.
  Fill(Pics.Pic_LANE, 0, 0, 295, 423, Rgb(0, 90, 0));
  Fill(Pics.Pic_FACE, 324, 77 * 4, 81, 77, kWhite);
  Fill(Pics.Pic_FACE, 324 + 20, 77 * 4 + 20, 40, 40, kBlack);   // the silhouette
  Fill(Pics.Pic_FACE, 81, 77 * 4, 81, 77, kWhite);
  Fill(Pics.Pic_FACE, 81 + 20, 77 * 4 + 20, 40, 40, Rgb(200, 0, 0));
  // Only the cell at x 81 has the red centre, and both boxes show red below, so that is the cell
  // drawn for these arguments.
  ShowFaceRight(4, 1);
  ASSERT_TRUE(BoxVisible(Box::Face2));
  EXPECT_EQ(BoxLeft(Box::Face2), 529);
  EXPECT_EQ(BoxTop(Box::Face2), 3);
  // The box's corner shows lane green, so the face cell's white surround lets the lane show
  // through instead of being copied as white.
  EXPECT_EQ(BoxPicture(Box::Face2).At(2, 2), Rgb(0, 90, 0));
  // Box pixel (33, 31) falls inside the scaled red block, because the 81 x 77 cell is shrunk into
  // the box.
  EXPECT_EQ(BoxPicture(Box::Face2).At(33, 31), Rgb(200, 0, 0));
  EXPECT_EQ(VisibleFrame().At(529 + 33, 3 + 31), Rgb(200, 0, 0));
  ShowFaceLeft(4, 1);
  EXPECT_EQ(BoxLeft(Box::Face), 300);
  EXPECT_EQ(VisibleFrame().At(300 + 33, 3 + 31), Rgb(200, 0, 0));
}

TEST_F(PanelsTest, PopupWordIsLaidOverTheLaneAndShown) {
  // Word 7 lies at (160, 65): a black cell with a yellow middle.
  Fill(Pics.Pic_POP, 160 + 40, 65 + 20, 80, 25, Rgb(255, 255, 0));
  // Builds the mask over the whole 640 x 395 popup sheet, making it white where the sheet is
  // black, so a word's black surround leaves the lane visible.
  BuildMask(Pics.Pic_POP_M, Pics.Pic_POP, 640, 395);
  // Draws the lane first so the snapshot has a background that the word must leave in place around
  // itself.
  RedrawLane();
  const Surface before = BackImage();
  ShowPopup(7);
  EXPECT_EQ(BackImage().At(320 + 90, 160 + 50), Rgb(255, 255, 0));
  EXPECT_EQ(VisibleFrame().At(320 + 90, 160 + 50), Rgb(255, 255, 0));
  EXPECT_EQ(BackImage().At(325, 165), before.At(325, 165)) << "the lane shows around the word";
}

TEST_F(PanelsTest, SpeechPicksColourVoiceAndTalkingBox) {
  MakeFile("Tav_Wave/TAV_W10.wav");
  MakeFile("Tav_Wave/TAV_V03_1.Wav");
  MakeFile("Tav_Wave/TAV_V05_2.Wav");
  // The font sheet is 160 wide with 16-pixel swatches, ten to a row. Swatch (5, 2) is colour 2 *
  // 10 + 5 = 25, and swatch (2, 3) is colour 32.
  Fill(Pics.Pic_Font, 16 * 5, 16 * 2, 15, 15, Rgb(0, 200, 200));   // colour 25
  Fill(Pics.Pic_Font, 16 * 2, 16 * 3, 15, 15, Rgb(250, 120, 0));   // colour 32
  Seats.SeatCharacter[0] = 3;
  Seats.SeatCharacter[1] = 4;
  Roster.RosterSpeechColour[3] = 0;
  Roster.RosterSpeechColour[4] = 1;

  struct Case {
    const char* what;
    std::string text;
    int seat, turnSeat;
    const char* voice;   // the voice file expected, or ""
    Pixel colour;
    bool rightTalks;
  };
  // In the voiced cases, the expected file is named after the character and line number of the
  // line found in the text.
  const Case cases[] = {
      {"a line of the speaker's own", Roster.RosterLines[3][7], 0, 0, "TAV_V03_1.Wav", Rgb(0, 200, 200), true},
      {"an ordinary line", "abc", 1, 0, "", Rgb(250, 120, 0), false},
      {"another character's line is not the speaker's", Roster.RosterLines[5][8], 0, -1, "", Rgb(0, 200, 200), false},
      {"α quotes: the last recorded line found wins",
       "α" + Roster.RosterLines[2][7] + Roster.RosterLines[5][8], 0, 0, "TAV_V05_2.Wav", Rgb(0, 200, 200), true},
  };
  for (const Case& c : cases) {
    HP().ClearSounds();
    ResetCanvas();
    Flow.TurnSeat = c.turnSeat;
    // The voiced cases must advance the headless clock by at least 500 ms, so ShowSpeech waits
    // while a voice line plays.
    const auto start = HP().NowMs();
    ShowSpeech(c.text, c.seat);
    const int letters = Utf8Length(c.text);
    // Without a voice file, one TAV_W10 blip is recorded per letter. With a voice file there are
    // no blips, and the total sound count below allows nothing else.
    EXPECT_EQ(CountSounds("TAV_W10.wav"), c.voice[0] ? 0 : letters) << c.what << ": blips";
    if (c.voice[0]) {
      EXPECT_EQ(CountSounds(c.voice), 1) << c.what;
      EXPECT_GE(HP().NowMs() - start, 500) << c.what;
    }
    EXPECT_EQ(static_cast<int>(HP().Sounds().size()), c.voice[0] ? 1 : letters) << c.what;
    EXPECT_EQ(Flow.TalkingCharacter, Seats.SeatCharacter[c.seat]) << c.what;
    EXPECT_EQ(BoxVisible(Box::Face2), c.rightTalks) << c.what;
    EXPECT_EQ(BoxVisible(Box::Face), !c.rightTalks) << c.what;
    // The first letter's outline shows the speech colour.
    const int X = 144 - GlyphTextOffset(letters, 15, "M");
    EXPECT_EQ(BackImage().At(X + 2, 101 + 123 * c.seat + 2), c.colour) << c.what;
  }
}

TEST_F(PanelsTest, SpeechOutsidePlayIsPlainYellowWithAShadowAndSilent) {
  MakeFile("Tav_Wave/TAV_W10.wav");
  // Swatch (6, 0) is colour 6 and swatch (1, 0) is colour 1. The blip file exists, so the empty
  // sound list shows speech stays silent off the play screen.
  Fill(Pics.Pic_Font, 16 * 6, 0, 15, 15, Rgb(255, 255, 0));   // colour 6
  Fill(Pics.Pic_Font, 16 * 1, 0, 15, 15, Rgb(0, 0, 255));     // colour 1, the shadow
  Flow.ScreenState = Screen::Select;
  ShowSpeech("ab", 2);
  EXPECT_TRUE(HP().Sounds().empty());
  EXPECT_EQ(BackImage().At(144 - 16 + 2, 101 + 246 + 2), Rgb(255, 255, 0));
  // Where the letter's own pattern leaves a gap, the shadow's left edge shows through.
  EXPECT_EQ(BackImage().At(144 - 16 + 3, 101 + 246 + 7), Rgb(0, 0, 255)) << "shadow one pixel down-right";
  EXPECT_FALSE(BoxVisible(Box::Face));
  EXPECT_FALSE(BoxVisible(Box::Face2));
}

}  // namespace
