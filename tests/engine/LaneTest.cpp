// The lane on screen: pins in depth order, and the banner over the deck.
#include "EngineFixture.h"
#include "screens/Canvas.h"
#include "screens/LanePicture.h"
#include "screens/Sheets.h"
#include "support/Headless.h"
#include "throw/Lane.h"
#include "throw/Rack.h"

namespace {

// The three colours are distinct, so one sampled pixel tells whether the lane, a pose-1 pin or a
// pose-2 pin covers it.
constexpr Pixel kLaneColour = Rgb(0, 0, 200);
constexpr Pixel kUpright = Rgb(200, 0, 0);
constexpr Pixel kTeetering = Rgb(0, 200, 0);

// Pose 1 painted red, pose 2 green, both fully opaque, over a blue lane.
class LaneTest : public EngineTest {
 protected:
  // Sheets are sized blank before the fills and Paint write into them; the mask starts all white
  // and Paint blackens only the two pose cells, so only those pixels are drawn over the lane.
  void SetUp() override {
    EngineTest::SetUp();
    ResetCanvas();
    SizeSheetsBlank();
    SetUpRack();
    Pics.Pic_LANE.Fill(kLaneColour);
    Pics.Pic_ETC_M.Fill(kWhite);
    Paint(1, kUpright);
    Paint(2, kTeetering);
  }
  // Fills the 79 by 49 block at the cell's origin in both the pose sheet and its mask, so a pin
  // drawn in that pose covers exactly that block.
  static void Paint(int cell, Pixel colour) {
    for (int y = 0; y < 49; ++y)
      for (int x = 0; x < 79; ++x) {
        Pics.Pic_Etc.At(Rack.PinCellX[cell] + x, Rack.PinCellY[cell] + y) = colour;
        Pics.Pic_ETC_M.At(Rack.PinCellX[cell] + x, Rack.PinCellY[cell] + y) = kBlack;
      }
  }
};

TEST_F(LaneTest, NearerPinsCoverFartherOnes) {
  SetStanding(Rack, 0);
  DrawPins();
  int pinPixels = 0;
  for (int y = 0; y < 422; ++y)
    for (int x = 0; x < 295; ++x) pinPixels += Pics.MADO_M.At(x, y) != kLaneColour;
  EXPECT_EQ(pinPixels, 0) << "an empty deck draws no pin";

  Rack.PinState[5] = 1;  // third row, drawn at (108, 11)
  Rack.PinState[1] = 2;  // head pin, drawn at (108, 27)
  // Pin 5 covers y 11 to 59 and the head pin y 27 to 75, both from x 108. At (110, 30) they
  // overlap and green shows, so the head pin is painted after pin 5. At (110, 15) only pin 5 lies,
  // and x 100 is left of both.
  DrawPins();
  EXPECT_EQ(Pics.MADO_M.At(110, 15), kUpright);
  EXPECT_EQ(Pics.MADO_M.At(110, 30), kTeetering);  // the head pin lies over pin 5
  EXPECT_EQ(Pics.MADO_M.At(100, 30), kLaneColour);
}

TEST_F(LaneTest, PushedBackPinIsDrawnAtTheTopEdge) {
  SetStanding(Rack, PinBits({7}));
  Rack.PinDepth[7] = 0;
  DrawPins();
  EXPECT_EQ(Pics.MADO_M.At(72, 0), kUpright);
  EXPECT_EQ(Pics.MADO_M.At(72, 48), kUpright);
  EXPECT_EQ(Pics.MADO_M.At(72, 49), kLaneColour);
}

TEST_F(LaneTest, NothingIsDrawnOnTheTitle) {
  Flow.ScreenState = Screen::Title;
  BackImage().Fill(kWhite);
  RedrawLane();
  EXPECT_EQ(BackImage().At(400, 100), kWhite);
  Flow.ScreenState = Screen::Playing;
  RedrawLane();
  EXPECT_EQ(BackImage().At(400, 300), kLaneColour);
}

TEST_F(LaneTest, BannerSlidesInAndOut) {
  SlideBanner("LANE_DOWN");
  EXPECT_TRUE(BoxVisible(Box::Banner));
  EXPECT_EQ(BoxTop(Box::Banner), 5);
  EXPECT_EQ(BoxLeft(Box::Banner), 377);
  SlideBanner("lane_up");  // not a command
  EXPECT_TRUE(BoxVisible(Box::Banner));
  EXPECT_EQ(BoxTop(Box::Banner), 5);
  SlideBanner("LANE_UP");
  EXPECT_FALSE(BoxVisible(Box::Banner));
}

// The timer fires 100 ms into the slide and switches to the title; the banner must end hidden with
// its top still short of 5, so the slide stops where it was.
TEST_F(LaneTest, GoingBackToTheTitleHidesTheBannerAtOnce) {
  int timer = HP().StartTimer(100, [] { Flow.ScreenState = Screen::Title; });
  SlideBanner("LANE_DOWN");
  HP().StopTimer(timer);
  EXPECT_FALSE(BoxVisible(Box::Banner));
  EXPECT_LT(BoxTop(Box::Banner), 5);
}

}  // namespace
