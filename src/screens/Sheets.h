// The sprite sheets and the hidden work surfaces, loaded once at start-up.
#pragma once

#include <string>

#include "platform/Surface.h"

struct SheetSet {
  Surface BACK_Moto;    // 598 x 428 title background
  Surface Pic_Etc;      // 640 x 423 main sprite sheet, black transparent
  Surface Pic_ETC_M;    // its mask
  Surface Pic_POP;      // 640 x 395 popup words, black transparent
  Surface Pic_POP_M;    // its mask
  Surface Pic_FACE;     // 485 x 1156 faces, one row per character
  Surface Pic_D_Face;   // 300 x 428 right-half background
  Surface PIC_D_LEFT;   // 298 x 369 left-half background with three seat panels
  Surface Pic_LANE;     // 295 x 423 the empty lane
  Surface Pic_Font;     // 161 x 97 palette and glyph work row
  Surface Penr;         // 141 x 75 banner picture
  Surface Mado;         // 295 x 423 lane composition buffer
  Surface MADO_M;       // 295 x 423 lane with pins, behind the rolling ball
  Surface Dummy;        // 300 x 428 scratch surface
};

extern SheetSet Pics;

// Loads every sheet from ProgramFolder + "sheets/<name>.png" (a missing picture
// leaves a black surface of the right size), sizes the work surfaces and builds
// the two masks. Returns false when any picture was missing.
bool LoadSheets();
// Sizes every surface without loading pictures (tests that draw on blank sheets).
void SizeSheetsBlank();
