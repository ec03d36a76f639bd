// tarvelo: the program's entry on the real desktop.
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstring>

#include "flow/Startup.h"
#include "platform/qt/QtPlatform.h"

namespace {

// The game has no options of its own: these two answer before any window opens.
// Everything else is left to Qt, which reads its standard options (-platform, ...).
constexpr const char* kHelp =
    "usage: tarvelo [--help | --version]\n"
    "Ten-pin bowling against computer characters, or with up to three players over the\n"
    "network. Everything is played with the mouse; Esc ends the game at once (finished\n"
    "games, your name and your character are saved as they happen).\n"
    "Records: TAV.ini beside the program for a portable copy, in $XDG_DATA_HOME/tarvelo/\n"
    "(~/.local/share/tarvelo/) for an installed one. See tarvelo(6).\n";

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("tarvelo %s\n", TARVELO_VERSION);
      return 0;
    }
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kHelp, stdout);
      return 0;
    }
  }
  // The game's clock counts from the program's start: the opening's two seconds too.
  QElapsedTimer sinceStart;
  sinceStart.start();
  // On a high-DPI screen the picture is enlarged by a whole number, so that every
  // game pixel stays a sharp square.
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
  QApplication app(argc, argv);
  plat::QtPlatform platform(sinceStart);
  plat::SetPlatform(&platform);
  int rc = RunProgram();
  plat::SetPlatform(nullptr);
  return rc;
}
