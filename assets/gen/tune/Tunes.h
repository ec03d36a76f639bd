// The game's tunes.
#pragma once

#include <string>

#include "MidiFile.h"

namespace mid {

// Writes TAV_M01.mid (in the game) and TAV_M02.mid (the title) into dir.
bool WriteTunes(const std::string& dir);

}  // namespace mid
