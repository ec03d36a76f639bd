// The drag gesture that throws the ball.
//
// A human at this machine grabs the ball with any button held, drags it up the lane
// and lets go: where the button is let go sets the direction, and every move made
// with the left button held hooks the ball one unit to the left, every move with the
// right button held one unit to the right.
#pragma once

// Mouse move on the canvas while a human aims (Screen::Aiming): grab, hook counting,
// release. Letting go is noticed on the first move without a button.
void AimMouseMove(int button, int shift, int x, int y);

// Prepares the human ball of `seat` (BallX and BallY already set): the ball in the
// hand, the pointer on it, Screen::Aiming, then waits for the release and limits the
// hook to the character's reach. Returns false, with nothing thrown, when the user
// left the game meanwhile (back to the title); true with Screen::Playing and the
// release values set otherwise.
bool AimHumanBall(int seat);
