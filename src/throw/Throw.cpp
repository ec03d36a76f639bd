/*
 * Plays one throw with nothing drawn. The roll comes from the release values in Ball, then the pin
 * table, the run-out and the late falls act on the shared Rack, and each stage is snapshotted into
 * a ThrowOutcome. ThrowComBall first fills those release values from a COM character's choice.
 */
#include "throw/Throw.h"

#include <algorithm>

#include "common/Arith.h"
#include "common/State.h"
#include "throw/ComThrow.h"
#include "throw/Lane.h"
#include "throw/PinAction.h"
#include "throw/Rack.h"
#include "throw/Roll.h"

ThrowOutcome ThrowHeadless(int k) {
  ThrowOutcome out;
  RollResult roll = ComputeRoll(Ball.BallX, Ball.BallY, Ball.AimX, Ball.BallHook, Rack);
  Ball.DragCounter = 0;
  StoreRollEnd(roll);
  out.endX = roll.endX;
  out.endY = roll.endY;
  out.hookStep = roll.hookStep;
  out.gutter = roll.gutter;
  out.contact = roll.contact;

  Frames.PinsDown = ApplyPinTable(Rack, roll.endX, roll.hookStep, roll.gutter, roll.contact);
  // This must follow StoreRollEnd, which also writes BallEndX: the run-out value has to be the one
  // left in Ball, while out.endX keeps the value from before the run-out.
  Ball.BallEndX = RunOut(roll.endX, roll.endY, roll.hookStep);
  out.pinsDown = Frames.PinsDown;
  out.slidingPin = Rack.SlidingPin;
  // These are taken before RunLateFalls, which changes both Rack and PinsDown; the late values are
  // read again after it.
  out.standing = StandingMask(Rack);
  out.lateCase = RunLateFalls(Rack, Frames.PinsDown, k);
  out.latePinsDown = Frames.PinsDown;
  out.lateStanding = StandingMask(Rack);
  ClearReleaseValues();
  return out;
}

ThrowOutcome ThrowComBall(int s, int j, int k, GameMode gameKind, bool habits) {
  Ball.BallX = 350 + RandInt(160);
  Ball.BallY = 400;
  // A seat outside 0..kSeatSlots-1 falls back to character 0, and a stored character is clamped
  // into the roster.
  int r = s >= 0 && s < kSeatSlots ? std::clamp(Seats.SeatCharacter[s], 0, kRosterSize - 1) : 0;
  ComThrow t = ComputeComThrow(Ball.BallX, k, r, j, Rack, gameKind, habits);
  Ball.AimX = t.aimX;
  Ball.BallHook = t.hook;
  return ThrowHeadless(k);
}
