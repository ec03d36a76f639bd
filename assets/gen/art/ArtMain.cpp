// Paints every sprite sheet of the game into the given folder, and a review copy of
// each sheet, its cells outlined, into a second folder.
#include <QDir>
#include <QGuiApplication>

#include <cstdio>
#include <functional>

#include "ArtKit.h"
#include "Sheets.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tarvelo_artgen SHEET_DIR [REVIEW_DIR]\n");
    return 1;
  }
  // The painter needs no screen: run on the offscreen platform unless told otherwise.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  art::LoadFonts();

  const QString sheetDir = QString::fromLocal8Bit(argv[1]);
  const QString reviewDir = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
  QDir().mkpath(sheetDir);
  if (!reviewDir.isEmpty()) QDir().mkpath(reviewDir);

  struct Job {
    const char* name;
    std::function<art::SheetOut()> paint;
  };
  const Job jobs[] = {
      {"Pic_FACE", art::PaintFaceSheet}, {"Pic_Etc", art::PaintEtcSheet},     {"Pic_POP", art::PaintPopupSheet},
      {"Pic_LANE", art::PaintLaneSheet}, {"Penr", art::PaintBanner},          {"BACK_Moto", art::PaintTitleBack},
      {"Pic_D_Face", art::PaintRightBack}, {"PIC_D_LEFT", art::PaintLeftBack}, {"Pic_Font", art::PaintFontSheet},
  };
  int failures = 0;
  for (const Job& job : jobs) {
    const art::SheetOut sheet = job.paint();
    const QImage image = sheet.image.convertToFormat(QImage::Format_RGB32);
    if (!image.save(sheetDir + "/" + job.name + ".png", "PNG")) {
      std::fprintf(stderr, "artgen: cannot write %s\n", job.name);
      ++failures;
    }
    if (!reviewDir.isEmpty()) art::ReviewCopy(image, sheet.cells).save(reviewDir + "/" + job.name + ".png", "PNG");
  }
  return failures == 0 ? 0 : 1;
}
