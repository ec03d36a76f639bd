// Character select: picking the opponents and the seat kinds, and the start of a local
// game (free game, story mode or the challenge).
#pragma once

void ShowCharacterSelect();
void SelectMouseMove(int button, int shift, int x, int y);
void SelectMouseDown(int button, int shift, int x, int y);
