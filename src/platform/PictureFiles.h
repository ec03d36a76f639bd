// Reading the sheet pictures (PNG files) into surfaces; shared by both back ends.
#pragma once

#include <string>

struct Surface;

namespace plat {

// Loads any picture format the image reader knows into out (0x00RRGGBB, alpha
// dropped). False, with out left untouched, when the file cannot be read.
bool LoadPictureFile(const std::string& path, Surface& out);

}  // namespace plat
