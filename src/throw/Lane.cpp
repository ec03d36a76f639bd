#include "throw/Lane.h"

#include <algorithm>

#include "common/Clock.h"
#include "media/Sound.h"
#include "screens/Canvas.h"
#include "screens/LanePicture.h"
#include "screens/Sheets.h"
#include "throw/Rack.h"

// ---- late falls -------------------------------------------------------------------------

namespace {

struct LateFallCheck {
  int pinsDown;   // PinsDown the check asks for
  int sliding;    // SlidingPin it asks for
  int standing;   // exactly these pins stand...
  int ignored;    // ...not looking at these
  int raise;
};

constexpr LateFallCheck kChecks[6] = {
    {1, 7, PinBits({10}), PinBits({7}), 1},
    {1, 10, PinBits({7}), 0, 1},
    {2, 7, PinBits({6, 10}), 0, 2},
    {2, 10, PinBits({4, 7}), 0, 2},
    {2, 7, PinBits({10}), PinBits({7}), 1},
    {2, 10, PinBits({7}), 0, 1},
};

// One redraw of a late-fall animation, held on screen for a fixed time.
void LaneFrame() {
  RedrawLane();
  if (Flow.ScreenState != Screen::Title) WaitMs(kLaneFrameMs);
}

// Pin a topples to the left or right through the teetering poses and lies in pose c.
void FallSequence(int a, bool toLeft, int c) {
  const int left[7] = {2, 1, 6, 2, 3, 4, c};
  const int right[7] = {2, 1, 6, 6, 7, 8, c};
  for (int s : toLeft ? left : right) {
    Rack.PinState[a] = s;
    LaneFrame();
  }
  PlayEffect(kSfxPinTap);
}

void Slide(int pin, int steps, int dx, int dDepth, int pauseMs) {
  for (int i = 0; i < steps; ++i) {
    Rack.PinX[pin] += dx;
    Rack.PinDepth[pin] += dDepth;
    if (pauseMs > 0) WaitMs(pauseMs);
    LaneFrame();
  }
}

}  // namespace

int LateFallRaise(int c, const PinRack& rack, int pinsDown) {
  if (c < 0 || c > 5) return 0;
  const LateFallCheck& ch = kChecks[c];
  int looked = kAllPins & ~ch.ignored;
  bool fires = pinsDown == ch.pinsDown && rack.SlidingPin == ch.sliding &&
               (StandingMask(rack) & looked) == ch.standing;
  return fires ? ch.raise : 0;
}

void SetLateFallEndStates(PinRack& rack, int c) {
  int* st = rack.PinState;
  switch (c) {
    case 0: st[7] = 9; st[10] = 0; break;
    case 1: st[10] = 5; st[7] = 0; break;
    case 2: st[4] = 9; st[6] = 0; st[10] = 0; break;
    case 3: st[6] = 5; st[4] = 0; st[7] = 0; break;
    case 4: st[4] = 9; st[10] = 0; break;
    case 5: st[6] = 5; st[7] = 5; break;
    default: break;
  }
}

int RunLateFalls(PinRack& rack, int& pinsDown, int k) {
  int fired = -1;
  if (k != 1) return fired;
  // Each check sees the states and count the checks before it left.
  for (int c = 0; c < 6; ++c) {
    if (int raise = LateFallRaise(c, rack, pinsDown)) {
      pinsDown += raise;
      SetLateFallEndStates(rack, c);
      fired = c;
    }
  }
  return fired;
}

void CheckLateFalls(int k) {
  if (k != 1) return;
  for (int c = 0; c < 6; ++c) {
    if (int raise = LateFallRaise(c, Rack, Frames.PinsDown)) {
      Frames.PinsDown += raise;
      PlayEffect(kSfxPinTap);
      PlayLateFall(c);
    }
  }
}

void PlayLateFall(int c) {
  int* st = Rack.PinState;
  switch (c) {
    case 0:  // pin 7 slides right along the back row into pin 10
      Rack.PinX[7] = 119;
      st[7] = 9;
      PlayEffect(kSfxPinTap);
      Slide(7, 25, +1, 0, 0);
      FallSequence(10, true, 5);
      break;
    case 1:  // pin 10 slides left into pin 7
      Rack.PinX[7] = 119;
      Rack.PinX[10] = 191;
      st[10] = 5;
      Slide(10, 25, -1, 0, 0);
      FallSequence(7, true, 5);
      break;
    case 2:
      st[4] = 9;
      Slide(4, 11, +1, 0, 0);
      FallSequence(6, true, 17);
      FallSequence(10, false, 9);
      break;
    case 3:
      st[6] = 5;
      Slide(6, 3, -1, 0, 5);
      FallSequence(4, true, 17);
      FallSequence(7, false, 9);
      break;
    case 4:
      st[4] = 9;
      PlayEffect(kSfxPinTap);
      Slide(4, 21, +1, -1, 0);
      FallSequence(10, false, 9);
      break;
    case 5:
      st[6] = 5;
      Slide(6, 15, -1, 0, 5);
      FallSequence(7, true, 5);
      break;
    default:
      return;
  }
  // The knocked pins leave the deck; the sliding pin lies where it came to rest until
  // the sweep.
  SetLateFallEndStates(Rack, c);
}

// ---- the banner -------------------------------------------------------------------------

void SlideBanner(const std::string& cmd) {
  if (cmd == "LANE_DOWN") {
    if (Flow.ScreenState == Screen::Title) {
      ShowBox(Box::Banner, false);
      return;
    }
    WaitMs(300);
    Surface& pic = BoxPicture(Box::Banner);
    Blt(pic, 0, 0, pic.w, pic.h, Pics.Penr, 0, 0, Rop::SrcCopy);
    MoveBox(Box::Banner, 377, -75);  // centred over the lane, just above the canvas
    ShowBox(Box::Banner, true);
    for (int t = -75; t <= 5; t += 4) {
      if (Flow.ScreenState == Screen::Title) {
        ShowBox(Box::Banner, false);
        return;
      }
      // It settles: each step past the top edge lingers a little longer.
      WaitMs(3 + (t > 0 ? t : 0));
      MoveBox(Box::Banner, 377, t);
      LetEventsRun();
    }
    if (Flow.ScreenState != Screen::Title) WaitMs(200);
  } else if (cmd == "LANE_UP") {
    if (Flow.ScreenState != Screen::Title) {
      for (int t = 5; t >= -75; t -= 5) {
        if (Flow.ScreenState == Screen::Title) {
          ShowBox(Box::Banner, false);
          return;
        }
        MoveBox(Box::Banner, 377, t);
        WaitMs(9);
        LetEventsRun();
      }
      RedrawLane();
    }
    ShowBox(Box::Banner, false);
  }
}
