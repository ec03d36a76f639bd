// How a computer-played character throws: an aiming table chosen by where the ball
// happens to lie and by the character's style, corrections for the pins left on a
// second ball, then the character's own habits and errors.
#pragma once

#include "common/State.h"

struct ComThrow {
  int aimX = 0;
  int hook = 0;
  // Remark slots of RosterLines the character says before throwing (-1 none): slot 0
  // before a first ball, slot 1 before a second.
  int remark = -1;
};

// Aiming style 1..3 of roster index r on a full rack or on what is left.
int ComStyle(int r, bool fullRack);
// The aiming table and the second-ball corrections: AimX and BallHook for a ball at
// ballX (ball index k, roster index r) facing the standing pins of rack. No chance
// involved.
ComThrow ComAim(int ballX, int k, const PinRack& rack, int r);
// Character r's habits in frame f (11 for the tenth frame's bonus balls) applied to an
// aim; each chance is its own draw from the game's generator.
void ApplyComHabits(ComThrow& t, int ballX, int k, int r, int f);
// The whole choice without drawing: the remark draws (none in the challenge or from
// frame 10 on), the aim, and the habits when habits is true.
ComThrow ComputeComThrow(int ballX, int k, int r, int f, const PinRack& rack, GameMode gameKind, bool habits = true);

// Sets AimX and BallHook for the COM in seat s (ball k, frame f) from BallX and the
// shared rack, and lets it say its remark. BallX, BallY and AimY stay as they are.
void ChooseComThrow(int k, int s, int f);
