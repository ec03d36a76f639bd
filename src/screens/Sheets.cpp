#include "screens/Sheets.h"

#include "common/State.h"
#include "platform/Platform.h"

SheetSet Pics;

namespace {

struct SheetEntry {
  const char* name;
  Surface SheetSet::*surface;
  int w, h;
  bool fromFile;
};

constexpr SheetEntry kSheets[] = {
    {"BACK_Moto", &SheetSet::BACK_Moto, 598, 428, true},
    {"Pic_Etc", &SheetSet::Pic_Etc, 640, 423, true},
    {"Pic_ETC_M", &SheetSet::Pic_ETC_M, 640, 423, false},
    {"Pic_POP", &SheetSet::Pic_POP, 640, 395, true},
    {"Pic_POP_M", &SheetSet::Pic_POP_M, 640, 395, false},
    {"Pic_FACE", &SheetSet::Pic_FACE, 485, 1156, true},
    {"Pic_D_Face", &SheetSet::Pic_D_Face, 300, 428, true},
    {"PIC_D_LEFT", &SheetSet::PIC_D_LEFT, 298, 369, true},
    {"Pic_LANE", &SheetSet::Pic_LANE, 295, 423, true},
    {"Pic_Font", &SheetSet::Pic_Font, 161, 97, true},
    {"Penr", &SheetSet::Penr, 141, 75, true},
    {"Mado", &SheetSet::Mado, 295, 423, false},
    {"MADO_M", &SheetSet::MADO_M, 295, 423, false},
    {"Dummy", &SheetSet::Dummy, 300, 428, false},
};

// The glyph renderer wipes its raw cell with this blank before every letter, so it
// must stay black whatever the palette picture holds there.
void ClearFontBlank() {
  for (int y = 65; y < 85 && y < Pics.Pic_Font.h; ++y)
    for (int x = 129; x < 149 && x < Pics.Pic_Font.w; ++x) Pics.Pic_Font.At(x, y) = kBlack;
}

void BuildSheetMasks() {
  BuildMask(Pics.Pic_ETC_M, Pics.Pic_Etc, 640, 423);
  BuildMask(Pics.Pic_POP_M, Pics.Pic_POP, 640, 395);
}

}  // namespace

bool LoadSheets() {
  bool all = true;
  const std::string folder = Program.ProgramFolder + "sheets/";
  for (const SheetEntry& entry : kSheets) {
    Surface& target = Pics.*entry.surface;
    target.Resize(entry.w, entry.h);
    if (!entry.fromFile) continue;
    Surface loaded;
    if (!plat::P().LoadPicture(folder + entry.name + ".png", loaded) || loaded.w <= 0 || loaded.h <= 0) {
      all = false;
      continue;
    }
    // Every drawing addresses the sheets by fixed coordinates: a picture of another
    // size is cut or padded with black to the size the layouts assume.
    Blt(target, 0, 0, entry.w, entry.h, loaded, 0, 0, Rop::SrcCopy);
  }
  ClearFontBlank();
  BuildSheetMasks();
  return all;
}

void SizeSheetsBlank() {
  for (const SheetEntry& entry : kSheets) (Pics.*entry.surface).Resize(entry.w, entry.h);
  BuildSheetMasks();
}
