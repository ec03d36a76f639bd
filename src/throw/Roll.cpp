#include "throw/Roll.h"

#include <algorithm>
#include <cmath>

#include "common/Arith.h"
#include "common/Clock.h"
#include "media/Sound.h"
#include "screens/Canvas.h"
#include "screens/LanePicture.h"
#include "throw/PinAction.h"

namespace {

bool DrawnAt(int speed, int y, int fast, int normal, int slow) {
  switch (speed) {
    case 0: return ModSigned(y, fast) == 0;
    case 1: return ModSigned(y, normal) == 0;
    case 2: return ModSigned(y, slow) == 0;
    default: return false;
  }
}

// A pin is touched while the ball's left edge lies within 30 pixels to its left and
// 2 to its right, and the ball's top within the 40 lines in front of the pin's depth.
// The x test keeps the two comparisons the game has always made, in doubles, so every
// copy decides a graze the same way.
bool Touches(double laneX, int y, int pinX, int pinDepth) {
  bool across = (laneX < pinX - 5 && pinX - 5 < laneX + 22) || (laneX - 2 < pinX && pinX < laneX + 30);
  return across && pinDepth + 10 < y && y < pinDepth + 50;
}

}  // namespace

bool InLeftGutter(double laneX, int y) {
  // The edge is the set of corners (k, 6.78 (69 - k)), k = 0..69: the nearest corner
  // at or right of the ball reaches farthest up the lane.
  double k = laneX <= 0 ? 0.0 : std::ceil(laneX);
  if (k > 69) return false;
  return y < 6.78 * (69 - static_cast<int>(k));
}

bool InRightGutter(double laneX, int y) {
  // Corners (199 + k, 6.78 k), k = 0..64.
  double k = std::floor(laneX) - 199;
  if (k < 0) return false;
  if (k > 64) k = 64;
  return y < 6.78 * static_cast<int>(k);
}

int RollBallSize(int y) { return std::max(20, CLng(47 - Fix((400 - y) / 20.0))); }
int GutterBallSize(int y) { return std::max(18, CLng(39 - Fix((400 - y) / 20.0))); }
int RunOutBallSize(int y) { return std::max(20, CLng(40 - Fix((400 - y) / 20.0))); }

RollResult ComputeRoll(int ballX, int ballY, int aimX, int ballHook, const PinRack& rack, bool wantFrames,
                       int speed) {
  RollResult r;
  // Values from the wire can be anything; a start far off the lane falls into a gutter
  // at once whatever its exact value, and a start far behind the foul line would only
  // make the roll endless. Keep both where whole-number rounding stays defined.
  ballX = std::clamp(ballX, -1000000, 1000000);
  ballY = std::clamp(ballY, -1000, 10000);

  double laneX = ballX - 300;
  double hookStep = 0;
  if (ballHook != 0) hookStep = std::clamp(ballHook / 100.0, -0.25, 0.25);

  // The straight drift towards the release point; only the difference counts, and no
  // more than one pixel per step.
  long long d = static_cast<long long>(aimX) - ballX;
  double driftStep = 0;
  int driftSign = 0;
  if (d != 0) {
    driftSign = d < 0 ? -1 : 1;
    driftStep = std::min(1.0, static_cast<double>(d < 0 ? -d : d) / 200);
  }

  int y = ballY;
  for (; y >= -31; --y) {
    int size = RollBallSize(y);
    // The lane's oil pulls a ball slightly back towards the middle.
    if (laneX < 140 && y % 2 == 0) laneX += 0.01;
    if (y % 2 == 0 && laneX > 150) laneX -= 0.01;
    // The hook bites late and grows as the ball nears the pins.
    if (41 <= y && y <= 179 && y % 3 == 0) hookStep *= 1.03;
    if (y % 3 == 0 && 51 <= y && y <= 139) hookStep *= 1.05;
    laneX += driftStep * driftSign;
    if (y < 200) laneX += hookStep;

    if (InLeftGutter(laneX, y) || InRightGutter(laneX, y)) {
      driftStep = 0;
      hookStep = 0;
      r.gutter = 1;
      r.gutterY = y;
      break;
    }
    if (wantFrames && DrawnAt(speed, y, 21, 13, 3)) r.frames.push_back({CLng(laneX), y, size});

    bool contact = false;
    if (y < 80) {
      for (int p = 1; p <= 10; ++p)
        if (rack.PinState[p] == 1 && Touches(laneX, y, rack.PinX[p], rack.PinDepth[p])) contact = true;
    }
    if (contact) {
      r.contact = true;
      break;
    }
  }

  r.gutterFrame = static_cast<int>(r.frames.size());
  if (r.gutter) {
    // In the gutter the ball slides towards the lane's centre line as the gutters close in.
    for (int n = r.gutterY + 2; n >= -31; --n) {
      if (laneX < 147) laneX += 0.15;
      if (laneX > 147) laneX -= 0.13;
      if (wantFrames && DrawnAt(speed, n, 13, 8, 3)) r.frames.push_back({CLng(laneX), n, GutterBallSize(n)});
    }
  }

  r.laneX = laneX;
  r.endX = CLng(laneX);
  r.endY = r.contact ? y : -31;
  r.hookStep = hookStep;
  return r;
}

void RollBall() {
  PlayEffect(kSfxRelease);
  Ball.DragCounter = 0;
  RollResult r = ComputeRoll(Ball.BallX, Ball.BallY, Ball.AimX, Ball.BallHook, Rack, true, User.SpeedSetting);

  WaitMs(500);
  PlayEffect(kSfxRoll);
  RefreshBack();
  SetBackPersistent(false);  // the rolling ball goes straight to the window
  // Between the pictures events run, so a chat line typed while the ball rolls goes into
  // the box as it is typed; the pictures keep their pace and the roll is decided already.
  Ball.Rolling = true;
  FramePacer pace(kRollFrameMs);
  for (size_t i = 0; i < r.frames.size(); ++i) {
    if (r.gutter && static_cast<int>(i) == r.gutterFrame) PlayEffect(kSfxPinTap);
    const RollFrame& f = r.frames[i];
    DrawBall(f.x, f.y, f.size, f.size, Cells.BallCell);
    pace.WaitForNextFrame(true);
  }
  if (r.gutter && r.gutterFrame == static_cast<int>(r.frames.size())) PlayEffect(kSfxPinTap);

  StoreRollEnd(r);
  PinAction(r.endX, r.hookStep, r.gutter);
  Ball.Rolling = false;
  ClearReleaseValues();
}

void StoreRollEnd(const RollResult& r) {
  Ball.HookStep = r.hookStep;
  Ball.PinContact = r.contact;
  Ball.GutterFlag = r.gutter;
  Ball.BallEndX = r.endX;
  Ball.BallEndY = r.endY;
}

void ClearReleaseValues() {
  Ball.BallHook = 0;
  Ball.AimX = 0;
  Ball.BallY = 0;
}
