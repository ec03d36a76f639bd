// tarvelo: the program's entry on the real desktop.
#include <QApplication>

#include "flow/Startup.h"
#include "platform/qt/QtPlatform.h"

int main(int argc, char** argv) {
  // On a high-DPI screen the picture is enlarged by a whole number, so that every
  // game pixel stays a sharp square.
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
  QApplication app(argc, argv);
  plat::QtPlatform platform;
  plat::SetPlatform(&platform);
  int rc = RunProgram();
  plat::SetPlatform(nullptr);
  return rc;
}
