// Which pins a ball fells. Not a simulation: a fixed table indexed by where the ball
// ends across the deck, refined by a few rules about pins already down and about the
// hook. No random numbers, so every copy of a network game fells the same pins.
#pragma once

#include <vector>

#include "common/State.h"
#include "throw/Roll.h"

// The table lookup and its effect on a rack, with nothing drawn or played.
// ContactColumn = ballEndX + 10 picks the row; the row's base fall codes go to all ten
// pins, then its rules run in their listed order, each reading the states as they were
// before this ball (a later rule overrides an earlier one). A gutter ball, or one that
// touched nothing, gives every pin the code 1. Then every standing pin whose code is
// above 1 falls into that pose. Sets rack.SlidingPin; returns PinsDown, the number of
// pins that went from standing to down.
int ApplyPinTable(PinRack& rack, int ballEndX, double hookStep, int gutter, bool contact);

// Sound effect for a count of felled pins: 0 for ten, 3 for three to nine, 2 for one or
// two, -1 (none) for nothing.
int PinSoundFor(int pinsDown);

// The ball running on into the pit after the pins: where it ends (BallEndX moved on by
// the hook) and, when asked, the pictures drawn at the given speed.
int RunOut(int ballEndX, int ballEndY, double hookStep, std::vector<RollFrame>* frames = nullptr, int speed = 1);

// The pin action on the shared rack after RollBall (reads PinContact and BallEndY from
// Ball): applies the table, sets PinsDown, plays the pin sound, shows the fallen pins
// at once and runs the ball out into the pit.
void PinAction(int ballEndX, double hookStep, int gutter);
