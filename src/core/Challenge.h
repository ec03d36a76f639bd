// The challenge: ten fixed set-ups of splits and spares, one ball each.
#pragma once

// Stands exactly the pins of frame j's set-up (frames 1..10; other frames leave the
// pins alone) and records the pins already down as seat s's first ball of the frame.
void SetChallengePins(int j, int s);
// Bit set (bit p for pin p) of the pins standing in frame j's set-up; 0 outside 1..10.
int ChallengeSetup(int j);
