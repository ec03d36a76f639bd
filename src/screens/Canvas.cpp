/*
 * Keeps three full-size canvas surfaces and three box pictures in one state that is built on first
 * use. Drawing lands in the image or the screen, depending on the persistent switch. Presenting
 * copies the image into the screen where asked, and ShowArea then rebuilds the frame from the
 * screen plus the visible boxes before passing that rectangle to the platform. Every present path
 * ends in ShowArea, so visible boxes stay on top of anything presented.
 */
#include "screens/Canvas.h"

#include <algorithm>

#include "platform/Platform.h"

namespace {

struct BoxState {
  Surface picture;
  int left = 0, top = 0;
  bool visible = false;
};

struct CanvasState {
  Surface image{kCanvasW, kCanvasH};    // what persistent drawing writes
  Surface screen{kCanvasW, kCanvasH};   // what the player sees, boxes aside
  Surface frame{kCanvasW, kCanvasH};    // screen with the visible boxes laid over it
  bool persistent = true;
  int presentWidth = 25;                // the little presenting window keeps its last width
  BoxState boxes[3];
};

CanvasState& C() {
  // The banner box keeps its default place (0, 0), as ResetCanvas also sets it.
  static CanvasState state = [] {
    CanvasState s;
    s.boxes[0].picture.Resize(66, 62);
    s.boxes[1].picture.Resize(66, 62);
    s.boxes[2].picture.Resize(141, 75);
    s.boxes[0].left = 300; s.boxes[0].top = 3;
    s.boxes[1].left = 529; s.boxes[1].top = 3;
    return s;
  }();
  return state;
}

BoxState& B(Box box) { return C().boxes[static_cast<int>(box)]; }

// Clips (x, y, w, h) to the canvas; false when nothing is left.
bool ClipToCanvas(int& x, int& y, int& w, int& h) {
  // Example: x = -5, w = 20 gives x1 = 15, then x = 0 and w = 15. x = 590, w = 25 is cut to w = 8
  // at the right edge.
  int x1 = std::min(x + w, kCanvasW), y1 = std::min(y + h, kCanvasH);
  x = std::max(x, 0);
  y = std::max(y, 0);
  w = x1 - x;
  h = y1 - y;
  return w > 0 && h > 0;
}

// Rebuilds the visible frame over a rectangle and hands it to the window.
void ShowArea(int x, int y, int w, int h) {
  if (!ClipToCanvas(x, y, w, h)) return;
  CanvasState& c = C();
  Blt(c.frame, x, y, w, h, c.screen, x, y, Rop::SrcCopy);
  // The boxes are child windows over the canvas: later ones lie on top.
  for (const BoxState& b : c.boxes) {
    if (!b.visible) continue;
    int bx = std::max(x, b.left), by = std::max(y, b.top);
    int bx1 = std::min(x + w, b.left + b.picture.w), by1 = std::min(y + h, b.top + b.picture.h);
    if (bx1 <= bx || by1 <= by) continue;
    Blt(c.frame, bx, by, bx1 - bx, by1 - by, b.picture, bx - b.left, by - b.top, Rop::SrcCopy);
  }
  plat::P().PresentFrame(c.frame, x, y, w, h);
}

void ShowBoxArea(const BoxState& b) { ShowArea(b.left, b.top, b.picture.w, b.picture.h); }

}  // namespace

// Which surface this names changes with SetBackPersistent, so a reference taken before the switch
// keeps drawing to the old one.
Surface& Back() { return C().persistent ? C().image : C().screen; }
Surface& BackImage() { return C().image; }
Surface& BackScreen() { return C().screen; }
void SetBackPersistent(bool on) { C().persistent = on; }
bool BackPersistent() { return C().persistent; }

void RefreshBack() {
  CanvasState& c = C();
  c.screen.px = c.image.px;
  ShowArea(0, 0, kCanvasW, kCanvasH);
}

void PresentRect(int x, int y, int width) {
  CanvasState& c = C();
  // A negative width reuses the remembered one. Any width given is remembered as is, even one the
  // clip then cuts; the height is always 33.
  if (width >= 0) c.presentWidth = width;
  int w = c.presentWidth, h = 33;
  if (!ClipToCanvas(x, y, w, h)) return;
  Blt(c.screen, x, y, w, h, c.image, x, y, Rop::SrcCopy);
  ShowArea(x, y, w, h);
}

void PresentDirect(int x, int y, int w, int h) { ShowArea(x, y, w, h); }

Surface& BoxPicture(Box box) { return B(box).picture; }

void MoveBox(Box box, int left, int top) {
  BoxState& b = B(box);
  if (b.left == left && b.top == top) return;
  // A hidden box only records its place. A visible one repaints its old area, which is now
  // uncovered, and then its new one.
  if (!b.visible) {
    b.left = left;
    b.top = top;
    return;
  }
  int oldLeft = b.left, oldTop = b.top;
  b.left = left;
  b.top = top;
  ShowArea(oldLeft, oldTop, b.picture.w, b.picture.h);
  ShowBoxArea(b);
}

void ShowBox(Box box, bool visible) {
  BoxState& b = B(box);
  // The area is repainted either way, so hiding a box shows the screen image beneath it.
  b.visible = visible;
  ShowBoxArea(b);
}

bool BoxVisible(Box box) { return B(box).visible; }
int BoxTop(Box box) { return B(box).top; }
int BoxLeft(Box box) { return B(box).left; }

const Surface& VisibleFrame() { return C().frame; }

void ResetCanvas() {
  CanvasState& c = C();
  c.image.Fill(kBlack);
  c.screen.Fill(kBlack);
  c.frame.Fill(kBlack);
  c.persistent = true;
  c.presentWidth = 25;
  for (BoxState& b : c.boxes) {
    b.picture.Fill(kBlack);
    b.visible = false;
  }
  c.boxes[0].left = 300; c.boxes[0].top = 3;
  c.boxes[1].left = 529; c.boxes[1].top = 3;
  c.boxes[2].left = 0; c.boxes[2].top = 0;
}

int PresentWidth() { return C().presentWidth; }
void SetPresentWidth(int width) { C().presentWidth = width; }

void PresentArea(int x, int y, int w, int h) {
  if (!ClipToCanvas(x, y, w, h)) return;
  Blt(C().screen, x, y, w, h, C().image, x, y, Rop::SrcCopy);
  ShowArea(x, y, w, h);
}
