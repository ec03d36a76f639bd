// One whole game, seat by seat and ball by ball.
//
// The game runs inside the event handler that started it (NEXT on the select screen,
// "もう一度" on the results screen, the host's NEXT, a client's START) and lets
// pending events run at fixed points. The user leaves a running game only by going
// back to the title: the loop notices it at its next step and returns without
// scoring, records, prizes or saving.
#pragma once

// Prepares the canvas and the seats (in a local game from the picks of the select
// screen), then plays the game.
void StartGame();
// Plays one game from frame 1 to the end of the last seat's tenth frame, then settles
// it (EndGame). Returns when the game ended or was abandoned.
void PlayGame();
