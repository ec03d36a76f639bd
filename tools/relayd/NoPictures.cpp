// The relay shows no pictures: this stands in for the platform's picture reader, so
// the relay is linked without the image libraries (and the toolkit behind them) that
// only the reader needs. That keeps a machine that only relays at a few megabytes.
#include "platform/PictureFiles.h"

namespace plat {

bool LoadPictureFile(const std::string&, Surface&) { return false; }

}  // namespace plat
