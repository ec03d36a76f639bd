// The drag gesture that throws the ball.
#pragma once

void AimMouseMove(int button, int shift, int x, int y);
