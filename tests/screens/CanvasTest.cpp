// The canvas: persistent image, screen image, the presenting window and the boxes.
#include "ScreenFixture.h"

namespace {

using CanvasTest = ScreenTest;

TEST_F(CanvasTest, PersistentDrawingIsSeenOnlyOnceItIsPresented) {
  Back().At(50, 60) = kWhite;
  EXPECT_EQ(BackScreen().At(50, 60), kBlack);
  PresentRect(40, 50);
  EXPECT_EQ(BackScreen().At(50, 60), kWhite);
  EXPECT_EQ(VisibleFrame().At(50, 60), kWhite);
}

TEST_F(CanvasTest, DirectDrawingLeavesThePersistentImageAlone) {
  SetBackPersistent(false);
  Back().At(10, 10) = kWhite;
  PresentDirect(10, 10, 1, 1);
  EXPECT_EQ(VisibleFrame().At(10, 10), kWhite);
  EXPECT_EQ(BackImage().At(10, 10), kBlack);
  // A refresh repaints the screen from the image: the direct drawing is gone.
  SetBackPersistent(true);
  RefreshBack();
  EXPECT_EQ(VisibleFrame().At(10, 10), kBlack);
}

TEST_F(CanvasTest, PresentRectKeepsTheLastWidthGiven) {
  EXPECT_EQ(PresentWidth(), 25);
  PresentRect(10, 20);
  auto r = HP().LastPresent();
  EXPECT_EQ(r.x, 10);
  EXPECT_EQ(r.y, 20);
  EXPECT_EQ(r.w, 25);
  EXPECT_EQ(r.h, 33);
  PresentRect(2, 371, 288);
  PresentRect(4, 5);
  EXPECT_EQ(HP().LastPresent().w, 288);
  // Only that rectangle is copied from the image.
  Back().At(4 + 288, 5) = kWhite;
  Back().At(4 + 287, 5) = kWhite;
  PresentRect(4, 5);
  EXPECT_EQ(BackScreen().At(4 + 287, 5), kWhite);
  EXPECT_EQ(BackScreen().At(4 + 288, 5), kBlack);
}

TEST_F(CanvasTest, VisibleBoxesLieOverTheScreenImage) {
  Back().At(300, 3) = 0x123456;
  Back().At(366, 3) = 0x123456;
  RefreshBack();
  BoxPicture(Box::Face).Fill(0xABCDEF);
  ShowBox(Box::Face, true);
  EXPECT_EQ(VisibleFrame().At(300, 3), 0xABCDEFu);
  EXPECT_EQ(VisibleFrame().At(365, 64), 0xABCDEFu);
  EXPECT_EQ(VisibleFrame().At(366, 3), 0x123456u) << "the box is 66 wide";
  ShowBox(Box::Face, false);
  EXPECT_EQ(VisibleFrame().At(300, 3), 0x123456u);
  // A moved banner uncovers where it was.
  BoxPicture(Box::Banner).Fill(kWhite);
  MoveBox(Box::Banner, 400, 100);
  ShowBox(Box::Banner, true);
  MoveBox(Box::Banner, 420, 100);
  EXPECT_EQ(VisibleFrame().At(405, 110), kBlack);
  EXPECT_EQ(VisibleFrame().At(425, 110), kWhite);
}

}  // namespace
