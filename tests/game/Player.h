// A player at the mouse: finds a throw that fells what it wants on the rack before it
// and makes the drag that throws it, as moves through the headless input queue.
#pragma once

#include <algorithm>
#include <cstdlib>

#include "common/State.h"
#include "support/Headless.h"
#include "throw/Lane.h"
#include "throw/PinAction.h"
#include "throw/Rack.h"
#include "throw/Roll.h"

// Pins the throw fells on `rack` for ball index k, late falls included.
inline int PinsFelled(PinRack rack, int ballX, int aimX, int hook, int k) {
  const RollResult roll = ComputeRoll(ballX, 400, aimX, hook, rack);
  int down = ApplyPinTable(rack, roll.endX, roll.hookStep, roll.gutter, roll.contact);
  RunLateFalls(rack, down, k);
  return down;
}

struct PlannedThrow {
  int aimX = 0, hook = 0, pins = -1;
};

// A throw from ballX that fells `want` pins of the shared rack, or else the one that
// fells the most (the first found among equals), trying hooks up to `reach` units
// either way.
inline PlannedThrow BestAim(int ballX, int k, int reach, int want = 10) {
  PlannedThrow best;
  const int hooks[] = {0, -3, 3, -reach, reach, -reach / 2, reach / 2};
  for (int hook : hooks) {
    for (int aimX = std::max(0, ballX - 120); aimX <= std::min(597, ballX + 120); aimX += 3) {
      const int pins = PinsFelled(Rack, ballX, aimX, hook, k);
      if (pins == want) return {aimX, hook, pins};
      if (pins > best.pins && pins < want) best = {aimX, hook, pins};
    }
  }
  return best;
}

// The drag that throws (aimX, hook) from the ball at rest: grab on the ball, as many
// held moves as the hook needs (at least three, so the drag counts as a throw; moves
// without hook are made with the middle button), and a move without a button at the
// release point.
inline void QueueThrow(int ballX, int ballY, int aimX, int hook) {
  const int turns = std::abs(hook);
  const int held = std::max(3, turns);
  for (int i = 0; i < held; ++i) {
    const int button = i < turns ? (hook < 0 ? 1 : 2) : 4;
    HP().QueueCanvasMove(button, 0, ballX + 7, ballY + 10 - 5 * i);
  }
  HP().QueueCanvasMove(0, 0, aimX, 350);
}
