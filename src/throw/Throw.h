// One whole throw without a window: the roll, the pin action and the late falls of a
// set of release values on the shared rack, nothing drawn and nothing waited for. Whole
// games played without a window (tests, tools, benchmarks) throw their balls with it;
// the drawn game makes the same calls with the drawing in between.
#pragma once

#include "common/State.h"

// What one ball did on the shared rack.
struct ThrowOutcome {
  int endX = 0, endY = 0;   // BallEndX before the run-out, BallEndY
  double hookStep = 0;
  int gutter = 0;
  bool contact = false;
  int pinsDown = 0;         // by the pin action
  int slidingPin = 0;
  int standing = 0;         // pins standing after the pin action (bit p for pin p)
  int lateCase = -1;        // the late fall that followed, -1 none
  int latePinsDown = 0;     // PinsDown after the late falls
  int lateStanding = 0;     // pins standing after the late falls
};
// The roll, the pin action and the late falls of the shared release values (BallX,
// BallY, AimX, BallHook) for ball index k, on the shared rack, with nothing drawn.
// Leaves PinsDown, SlidingPin and the end values in Ball as RollBall and
// CheckLateFalls do.
ThrowOutcome ThrowHeadless(int k);
// A COM throw for seat s: a fresh ball place (BallX 350..509, BallY 400), the
// character's choice (with or without its habits), then ThrowHeadless.
ThrowOutcome ThrowComBall(int s, int j, int k, GameMode gameKind, bool habits = true);
