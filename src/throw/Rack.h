// The pin rack: home positions of the ten pins, the pose-cell table, and the small
// questions every part of a throw asks about which pins stand.
#pragma once

#include <initializer_list>

#include "common/State.h"

// Fills the pose-cell table and racks all ten pins (start-up and the start of every game).
void SetUpRack();
// All ten pins at their home positions and standing.
void RackAll();

// Home position of every pin on the given rack; states and fall codes stay as they are
// (the sweep after a ball re-racks positions that a push-back or a late fall moved).
void PutPinsHome(PinRack& rack);
// The same on the shared rack.
void PutPinsHome();

// Standing pins as a bit set: bit p (1..10) set when pin p's state is 1. A pin counts
// as standing exactly when its state is 1; a pin lying in a pose is down.
int StandingMask(const PinRack& rack);
// Bit set of the given pins, e.g. PinBits({7, 10}).
constexpr int PinBits(std::initializer_list<int> pins) {
  int m = 0;
  for (int p : pins) m |= 1 << p;
  return m;
}
inline constexpr int kAllPins = 0x7FE;  // bits 1..10
// Number of standing pins.
int CountStanding(const PinRack& rack);
// Sets pins in the bit set standing (1) and every other pin down (0).
void SetStanding(PinRack& rack, int mask);
