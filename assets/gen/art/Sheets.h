// The painters of the sheets the game loads; each returns the picture and the
// cells it holds (outlined in the review copy).
#pragma once

#include <QImage>
#include <QRect>

#include <vector>

namespace art {

struct SheetOut {
  QImage image;
  std::vector<QRect> cells;
};

SheetOut PaintFaceSheet();    // Pic_FACE
SheetOut PaintEtcSheet();     // Pic_Etc
SheetOut PaintPopupSheet();   // Pic_POP
SheetOut PaintLaneSheet();    // Pic_LANE
SheetOut PaintBanner();       // Penr
SheetOut PaintTitleBack();    // BACK_Moto
SheetOut PaintRightBack();    // Pic_D_Face
SheetOut PaintLeftBack();     // PIC_D_LEFT
SheetOut PaintFontSheet();    // Pic_Font

// A character's face as a small picture on its own coloured well (roster icons).
QImage FaceIcon(int r, int w, int h, bool grey);

}  // namespace art
