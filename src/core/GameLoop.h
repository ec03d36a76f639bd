// One whole game, seat by seat and ball by ball.
#pragma once

void StartGame();
void PlayGame();
