// The canvas Back and the boxes that float over it.
//
// Back keeps a persistent image and the image on screen. Persistent drawing goes
// into the image and is shown by RefreshBack or PresentRect; direct drawing (while
// the ball rolls) goes to the screen image only and is shown with PresentDirect.
// The talking-face boxes FACE and FACE2 and the banner Penr are separate pictures
// laid over the screen image when the frame is handed to the window.
#pragma once

#include "platform/Surface.h"

inline constexpr int kCanvasW = 598;
inline constexpr int kCanvasH = 428;

// The surface drawing goes to now: the persistent image, or the screen image while
// the canvas is switched to direct drawing.
Surface& Back();
Surface& BackImage();
Surface& BackScreen();
void SetBackPersistent(bool on);
bool BackPersistent();

// Copies the whole image to the screen and shows it.
void RefreshBack();
// Shows the rectangle (x, y, width, 33) of the image; without a width the last width
// given stays in force (25 at start).
void PresentRect(int x, int y, int width = -1);
// The width PresentRect uses when none is given, and setting it without presenting.
int PresentWidth();
void SetPresentWidth(int width);
// Shows a rectangle of any size of the image (copied to the screen first).
void PresentArea(int x, int y, int w, int h);
// Shows a rectangle of the screen image as it is (direct drawing).
void PresentDirect(int x, int y, int w, int h);

enum class Box { Face, Face2, Banner };
// The box's picture (FACE and FACE2 are 66 x 62, the banner 141 x 75).
Surface& BoxPicture(Box box);
void MoveBox(Box box, int left, int top);
void ShowBox(Box box, bool visible);   // repaints the area at once
bool BoxVisible(Box box);
int BoxTop(Box box);
int BoxLeft(Box box);

// The frame as the player sees it: the screen image with the visible boxes over it.
const Surface& VisibleFrame();
// Resets the canvas and the boxes (start-up and tests).
void ResetCanvas();
