// The results screen after a local game: the places, the money and the buttons.
#pragma once

// placeSeat: the seat in places 1 to 3 (highest score first), -1 for none.
void DrawResults(const int placeSeat[3]);
