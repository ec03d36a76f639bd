/*
 * Works out where the 640 x 480 picture sits in a window or on a full screen, maps positions
 * between device pixels and picture pixels, and reads and writes the window choice text.
 * WindowPlacement and FullScreenPlacement produce a Placement. PictureFromDevice turns a device
 * position back into a picture pixel through that Placement's origin and scale. DeviceForPicture
 * takes one axis of the same origin and scale.
 */
#include "platform/WindowPlacement.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace plat {

int ComfortableWindowSize(int availableWidth, int availableHeight) {
  int size = 1;
  // Integer form of "size+1 still fits in 19/20 of the space". For 1920 x 1080: 640*3*20=38400 >
  // 36480, so the width test fails at size 3 and the result is 2.
  while (kPictureWidth * (size + 1) * 20 <= availableWidth * 19 &&
         kPictureHeight * (size + 1) * 20 <= availableHeight * 19)
    ++size;
  return size;
}

Placement WindowPlacement(int deviceWidth, int deviceHeight, int block) {
  Placement p;
  p.scale = std::max(1, block);
  p.originX = std::max(0, (deviceWidth - kPictureWidth * block) / 2);
  p.originY = std::max(0, (deviceHeight - kPictureHeight * block) / 2);
  return p;
}

Placement FullScreenPlacement(int deviceWidth, int deviceHeight, bool smoothFill) {
  Placement p;
  const double fit = std::min(deviceWidth / static_cast<double>(kPictureWidth),
                              deviceHeight / static_cast<double>(kPictureHeight));
  // For 1920 x 1080, fit = min(3, 2.25) = 2.25. Smooth gives scale 2.25 with origin (240, 0);
  // otherwise block 2 gives origin (320, 60).
  if (smoothFill && fit > 1 && fit != std::floor(fit)) {
    p.scale = fit;
    p.whole = false;
    p.originX = std::floor((deviceWidth - kPictureWidth * fit) / 2);
    p.originY = std::floor((deviceHeight - kPictureHeight * fit) / 2);
    return p;
  }
  // A screen smaller than the picture still gets block 1, and its origins here are not clamped, so
  // they go negative.
  const int block = std::max(1, static_cast<int>(std::floor(fit)));
  p.scale = block;
  p.originX = (deviceWidth - kPictureWidth * block) / 2;
  p.originY = (deviceHeight - kPictureHeight * block) / 2;
  return p;
}

void PictureFromDevice(const Placement& place, double deviceX, double deviceY, int& x, int& y) {
  // A device coordinate that arrives as a logical position times the ratio may miss
  // its whole value by a rounding error; it stands for that whole device pixel.
  const double dx = std::floor(deviceX + 1e-6) - place.originX;
  const double dy = std::floor(deviceY + 1e-6) - place.originY;
  // Flooring rather than truncating makes positions left of or above the picture negative instead
  // of 0.
  x = static_cast<int>(std::floor(dx / place.scale));
  y = static_cast<int>(std::floor(dy / place.scale));
}

int DeviceForPicture(double origin, double scale, int v, int step) {
  step = std::max(1, step);
  // The block covers device pixels [first, last]; the 1e-9 keeps an exact whole edge from rounding
  // into the next pixel. With origin 240, scale 2.25 and v 1 that is 243..244, and step 2 picks
  // 244.
  const int first = static_cast<int>(std::ceil(origin + v * scale - 1e-9));
  const int last = std::max(first, static_cast<int>(std::ceil(origin + (v + 1) * scale - 1e-9)) - 1);
  const int middle = (first + last) / 2;
  int best = -1;
  for (int d = first; d <= last; ++d) {
    // The double modulo keeps negative device coordinates correct.
    if (((d % step) + step) % step != 0) continue;
    if (best < 0 || std::abs(d - middle) < std::abs(best - middle)) best = d;
  }
  return best >= 0 ? best : middle;   // a block narrower than a logical pixel: its middle
}

WindowChoice ParseWindowChoice(const std::string& text) {
  WindowChoice choice;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    int value = 0;
    const char* first = line.data() + eq + 1;
    const char* last = line.data() + line.size();
    const auto r = std::from_chars(first, last, value);
    // The value must be an integer filling the rest of the line. The key is not trimmed, so "size
    // =3" matches nothing.
    if (r.ec != std::errc() || r.ptr != last) continue;
    // An out-of-range size keeps the earlier value, and a later line overrides an earlier one.
    if (key == "size" && value >= 0 && value <= 16) choice.size = value;
    if (key == "smooth") choice.smoothFill = value != 0;
  }
  return choice;
}

std::string WindowChoiceText(const WindowChoice& choice) {
  return "size=" + std::to_string(choice.size) + "\nsmooth=" + std::to_string(choice.smoothFill ? 1 : 0) + "\n";
}

}  // namespace plat
