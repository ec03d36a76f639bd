// Writes the game's tune folder.
#include <cstdio>
#include <filesystem>

#include "Tunes.h"

// The output folder is created first and its error is ignored; a folder that still cannot be
// written shows up as WriteTunes returning false.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tarvelo_tunegen MIDI_DIR\n");
    return 1;
  }
  std::error_code ec;
  std::filesystem::create_directories(argv[1], ec);
  if (!mid::WriteTunes(argv[1])) {
    std::fprintf(stderr, "tunegen: cannot write the tunes\n");
    return 1;
  }
  return 0;
}
