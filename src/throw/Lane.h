// The late falls in which a lying corner pin slides into the last standing pins, and
// the banner that covers the deck while it is swept.
#pragma once

#include <string>

#include "common/State.h"

// The late falls after a second ball (every challenge ball counts as one). Six checks
// in a fixed order look at PinsDown, the SlidingPin the pin action left and exactly
// which pins still stand; one that fires raises PinsDown and lets the lying pin knock
// the pins across the lane over. Pin 7 is not looked at in checks 0 and 4.
// Returns how much check c (0..5) raises PinsDown on this rack, 0 when it does not fire.
int LateFallRaise(int c, const PinRack& rack, int pinsDown);
// The states the late fall c leaves on the rack once its animation is over.
void SetLateFallEndStates(PinRack& rack, int c);
// All six checks for ball index k, without drawing: raises pinsDown, leaves the end
// states on the rack and returns the case that fired last, or -1.
int RunLateFalls(PinRack& rack, int& pinsDown, int k);

// The same on the shared rack and PinsDown, with the sound and the animation.
void CheckLateFalls(int k);
// One scripted late-fall animation (case 0..5), ending in its end states.
void PlayLateFall(int c);

// "LANE_DOWN" slides the banner in over the lane, "LANE_UP" slides it out; any other
// text does nothing. Going back to the title during a slide hides the banner at once.
void SlideBanner(const std::string& cmd);

// Time each step of a late-fall slide stays on screen.
inline constexpr int kLaneFrameMs = 20;
