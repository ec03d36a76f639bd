// Character select: the face grid, the seat panels and the free-game start.
#pragma once

void ShowCharacterSelect();
void DrawSelectSeat(int p, int q);
void SelectMouseMove(int button, int shift, int x, int y);
void SelectMouseDown(int button, int shift, int x, int y);
