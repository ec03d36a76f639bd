// Raster copies, scaled copies and masks: the pixel arithmetic every sprite,
// face, frame and glyph depends on.
#include <gtest/gtest.h>

#include "platform/Surface.h"

namespace {

// One raster operation applied to a single destination and source pixel, with the pixel expected
// afterwards.
struct RopCase {
  Rop op;
  Pixel dest, src, expected;
};

TEST(RasterCopy, EachOperationCombinesPixelsAsDefined) {
  const RopCase cases[] = {
      {Rop::SrcCopy, 0x123456, 0xABCDEF, 0xABCDEF},
      {Rop::SrcAnd, 0xF0F0F0, 0x3C3C3C, 0x303030},
      {Rop::SrcPaint, 0xF0F0F0, 0x0C0C0C, 0xFCFCFC},
      {Rop::MergePaint, 0x010203, 0x0F0F0F, 0xF1F2F3},   // (NOT src) OR dest
      {Rop::MergePaint, 0x123456, kWhite, 0x123456},     // white source keeps the picture
      {Rop::MergePaint, 0x123456, kBlack, kWhite},       // black source whitens it
  };
  // Only the 1 x 1 rectangle at (1, 1) of a 3 x 3 destination is combined; the corner checks
  // confirm nothing around it changes.
  for (const RopCase& c : cases) {
    Surface dst(3, 3, c.dest), src(3, 3, c.src);
    Blt(dst, 1, 1, 1, 1, src, 0, 0, c.op);
    EXPECT_EQ(dst.At(1, 1), c.expected) << static_cast<int>(c.op);
    EXPECT_EQ(dst.At(0, 0), c.dest) << "only the rectangle changes";
    EXPECT_EQ(dst.At(2, 2), c.dest);
  }
}

TEST(RasterCopy, ClipsAtEveryEdgeOfBothSurfaces) {
  Surface src(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) src.At(x, y) = Rgb(x, y, 1);
  Surface dst(4, 4, kWhite);
  // A destination x of -1 drops source column 0, so dst (0, 2) receives src (1, 0). Rows fall off
  // the bottom after two, and dst column 3 has no source left, so it stays white.
  Blt(dst, -1, 2, 4, 4, src, 0, 0, Rop::SrcCopy);   // off the left and the bottom
  EXPECT_EQ(dst.At(0, 2), Rgb(1, 0, 1));
  EXPECT_EQ(dst.At(2, 3), Rgb(3, 1, 1));
  EXPECT_EQ(dst.At(3, 2), kWhite);
  EXPECT_EQ(dst.At(0, 1), kWhite);
  Surface dst2(4, 4, kWhite);
  // Source origin (2, -1) leaves dst row 0 and every column past 1 without source pixels, so they
  // stay white; dst (0, 1) receives src (2, 0).
  Blt(dst2, 0, 0, 4, 4, src, 2, -1, Rop::SrcCopy);   // source partly outside
  EXPECT_EQ(dst2.At(0, 1), Rgb(2, 0, 1));
  EXPECT_EQ(dst2.At(2, 1), kWhite);
  EXPECT_EQ(dst2.At(0, 0), kWhite);
}

TEST(ScaledCopy, EnlargingRepeatsTheNearestPixel) {
  Surface src(2, 1);
  src.At(0, 0) = 0x111111;
  src.At(1, 0) = 0x222222;
  Surface dst(4, 2);
  // Scaling 2 x 1 up to 4 x 2 doubles each pixel across and repeats the row down.
  StretchBlt(dst, 0, 0, 4, 2, src, 0, 0, 2, 1, Rop::SrcCopy);
  for (int y = 0; y < 2; ++y) {
    EXPECT_EQ(dst.At(0, y), 0x111111u);
    EXPECT_EQ(dst.At(1, y), 0x111111u);
    EXPECT_EQ(dst.At(2, y), 0x222222u);
    EXPECT_EQ(dst.At(3, y), 0x222222u);
  }
}

TEST(ScaledCopy, ShrinkingAndsThePixelsThatMeetSoDarkOnesSurvive) {
  Surface src(2, 2);
  src.At(0, 0) = 0xFFFF00;
  src.At(1, 0) = 0x00FFFF;
  src.At(0, 1) = kWhite;
  src.At(1, 1) = kWhite;
  Surface dst(1, 1, kWhite);
  // All four source pixels meet in one, so the result is FFFF00 AND 00FFFF AND white AND white,
  // which is 00FF00.
  StretchBlt(dst, 0, 0, 1, 1, src, 0, 0, 2, 2, Rop::SrcCopy);
  EXPECT_EQ(dst.At(0, 0), 0x00FF00u);
}

TEST(ScaledCopy, AFaceCellShrunkToItsBoxKeepsAOnePixelOutline) {
  // An 81 x 77 cell, white, with a one-pixel dark line down column 40 and across row 38.
  Surface face(81, 77, kWhite);
  for (int y = 0; y < 77; ++y) face.At(40, y) = Rgb(20, 10, 0);
  for (int x = 0; x < 81; ++x) face.At(x, 38) = Rgb(20, 10, 0);
  Surface box(66, 62, kWhite);
  // Shrinking 81 x 77 to 66 x 62 merges neighbouring rows and columns. Because merged pixels are
  // ANDed, each one-pixel dark line survives, so every row and column of the box keeps a dark
  // pixel.
  StretchBlt(box, 0, 0, 66, 62, face, 0, 0, 81, 77, Rop::SrcCopy);
  for (int y = 0; y < 62; ++y) {
    bool dark = false;
    for (int x = 0; x < 66; ++x) dark |= box.At(x, y) != kWhite;
    EXPECT_TRUE(dark) << "row " << y;
  }
  for (int x = 0; x < 66; ++x) {
    bool dark = false;
    for (int y = 0; y < 62; ++y) dark |= box.At(x, y) != kWhite;
    EXPECT_TRUE(dark) << "column " << x;
  }
}

TEST(ScaledCopy, AppliesTheOperationAfterScaling) {
  Surface src(1, 1, 0x0F0F0F);
  Surface dst(2, 2, 0x303030);
  // The 1 x 1 source is first scaled to 2 x 2, then ORed with 0x303030, giving 0x3F3F3F
  // everywhere.
  StretchBlt(dst, 0, 0, 2, 2, src, 0, 0, 1, 1, Rop::SrcPaint);
  EXPECT_EQ(dst.At(1, 1), 0x3F3F3Fu);
}

TEST(Mask, WhiteExactlyWhereTheSheetIsBlackWithinTheRectangle) {
  Surface sheet(3, 2);
  sheet.At(0, 0) = kBlack;
  sheet.At(1, 0) = 0x000001;   // nearly black is still part of the sprite
  sheet.At(2, 0) = kWhite;
  sheet.At(0, 1) = 0x800000;
  Surface mask(3, 2, 0x123456);
  // Only the 2 x 1 rectangle is built. Exact black becomes white, 0x000001 counts as sprite and
  // becomes black, and pixels outside keep 0x123456.
  BuildMask(mask, sheet, 2, 1);
  EXPECT_EQ(mask.At(0, 0), kWhite);
  EXPECT_EQ(mask.At(1, 0), kBlack);
  EXPECT_EQ(mask.At(2, 0), 0x123456u) << "outside the rectangle";
  EXPECT_EQ(mask.At(0, 1), 0x123456u);
}

// A background with every pixel different.
Surface Pattern(int w, int h) {
  // The three channels depend on x, y and x * y, so every pixel differs for the small sizes used
  // here.
  Surface s(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.At(x, y) = Rgb(37 * x + 11, 53 * y + 7, 5 * x * y + 3);
  return s;
}

TEST(MaskedSprite, BackgroundSurvivesUnderEveryBlackSpritePixel) {
  Surface sprite(6, 6);                      // black surround
  for (int y = 2; y < 4; ++y)
    for (int x = 1; x < 5; ++x) sprite.At(x, y) = Rgb(200, 30 * x, 10);
  sprite.At(3, 3) = 0x000001;
  Surface mask(6, 6);
  BuildMask(mask, sprite, 6, 6);
  const Surface before = Pattern(6, 6);
  Surface back = before;
  // ANDing with the mask zeroes the sprite's area and keeps the background where the sprite is
  // black. ORing in the sprite then fills that area, and black sprite pixels add nothing.
  Blt(back, 0, 0, 6, 6, mask, 0, 0, Rop::SrcAnd);
  Blt(back, 0, 0, 6, 6, sprite, 0, 0, Rop::SrcPaint);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      if (sprite.At(x, y) == kBlack)
        EXPECT_EQ(back.At(x, y), before.At(x, y)) << x << "," << y;
      else
        EXPECT_EQ(back.At(x, y), sprite.At(x, y)) << x << "," << y;
    }
}

TEST(MaskedFace, FaceCellShowsTheFaceAndTheMaskAloneGivesABlackSilhouette) {
  // Mask cell: the silhouette black on white; face cell: colours inside, white around.
  Surface mask(5, 5, kWhite), face(5, 5, kWhite);
  for (int y = 1; y < 4; ++y)
    for (int x = 1; x < 4; ++x) {
      mask.At(x, y) = kBlack;
      face.At(x, y) = Rgb(250, 200, 40 * x);
    }
  const Surface before = Pattern(5, 5);

  Surface shown = before;
  // MergePaint ORs the inverted mask into the background, turning the silhouette white and leaving
  // the rest alone. ANDing with the face then paints the face there, while its white surround
  // keeps the background.
  Blt(shown, 0, 0, 5, 5, mask, 0, 0, Rop::MergePaint);
  Blt(shown, 0, 0, 5, 5, face, 0, 0, Rop::SrcAnd);
  Surface locked = before;
  Blt(locked, 0, 0, 5, 5, mask, 0, 0, Rop::MergePaint);
  // ANDing with the mask itself instead of the face turns the whitened silhouette black.
  Blt(locked, 0, 0, 5, 5, mask, 0, 0, Rop::SrcAnd);

  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) {
      const bool inside = mask.At(x, y) == kBlack;
      EXPECT_EQ(shown.At(x, y), inside ? face.At(x, y) : before.At(x, y)) << x << "," << y;
      EXPECT_EQ(locked.At(x, y), inside ? kBlack : before.At(x, y)) << x << "," << y;
    }
}

}  // namespace
