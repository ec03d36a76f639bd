// Where the 640 x 480 picture of the game stands in its window, at any size.
//
// The game is drawn in game pixels; a screen shows device pixels. In a window the
// player picks a whole size (1x, 2x, 3x, or the largest that fits), and on a high-DPI
// screen every logical pixel is itself a whole block of device pixels, so one game
// pixel is always a sharp square of device pixels. Full screen uses the largest whole
// number that fits, centred on black; the smooth fill instead fills the screen's
// height or width with a fractional scale. The mouse maps back through the same
// numbers, so a drag lands on exactly the canvas pixel that is shown under it.
#pragma once

#include <string>

namespace plat {

inline constexpr int kPictureWidth = 640, kPictureHeight = 480;

struct Placement {
  double originX = 0, originY = 0;   // the picture's top-left corner, in device pixels of the window
  double scale = 1;                  // device pixels per game pixel
  bool whole = true;                 // scale is a whole number: nearest-neighbour blocks
};

// The largest whole size at which the 640 x 480 picture still leaves a twentieth of
// the screen's free area around it (at least 1). Sizes in logical pixels.
int ComfortableWindowSize(int availableWidth, int availableHeight);

// A window of deviceWidth x deviceHeight device pixels showing the picture at `block`
// device pixels per game pixel, centred (a window is normally exactly its size).
Placement WindowPlacement(int deviceWidth, int deviceHeight, int block);

// The whole screen: the largest whole scale that fits, centred on black bars, or with
// smoothFill the largest fractional scale that fits, centred.
Placement FullScreenPlacement(int deviceWidth, int deviceHeight, bool smoothFill);

// The picture pixel under a device pixel (the device pixel's top-left corner, so that
// every device pixel of a block gives that block's game pixel). May lie outside the
// picture.
void PictureFromDevice(const Placement& place, double deviceX, double deviceY, int& x, int& y);

// A device coordinate inside the block of picture coordinate v along one axis (origin
// and scale of that axis) that is a multiple of `step`: the pointer can be put only on
// whole logical pixels, each `step` device pixels wide. Nearest to the block's middle.
int DeviceForPicture(double origin, double scale, int v, int step);

// The player's window choice, kept in a small text file of its own beside TAV.ini:
//   size=N    1, 2, 3, ... times; 0 for the largest that fits comfortably (the default)
//   smooth=1  full screen fills the screen with a smooth fractional scale
// Unknown lines are ignored, so later copies may add their own.
struct WindowChoice {
  int size = 0;
  bool smoothFill = false;
};
inline constexpr const char* kWindowChoiceFile = "TAV_window.ini";
WindowChoice ParseWindowChoice(const std::string& text);
std::string WindowChoiceText(const WindowChoice& choice);

}  // namespace plat
