// The lane on screen: the pins standing or lying on the deck, and the ball over them.
#pragma once

// Composes the empty lane and the pins (back row first) into Mado and copies it to
// MADO_M, the background the rolling ball is drawn over. Does not touch the canvas.
void DrawPins();
// Composes the lane with its pins and shows it on the canvas (not on the title screen).
void RedrawLane();

// The lane with its pins (MADO_M) and one ball of ball cell `cell` scaled to w x h at
// lane (x, y), shown on the canvas. No ball is drawn behind the deck (y < 20) or off
// the lane (x outside 10..300); a ball lower than lane y 370 is drawn at 370.
void DrawBall(int x, int y, int w, int h, int cell);
// The full-size ball of the thrower (BallCell) held at canvas (x, y), as during aiming.
void DrawHeldBall(int x, int y);
