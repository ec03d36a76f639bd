// The title screen and the two mouse handlers of the canvas, which dispatch on
// Flow.ScreenState to the screen that is up.
#pragma once

// Builds the title screen: closes any network connection, draws the record panel
// and the menu column, empties the seats, and sets Screen::Title (which also stops
// every running game loop and lobby wait).
void ShowTitle();
// MouseMove and MouseDown of the canvas Back (canvas pixels; button bits 1 left,
// 2 right, 4 middle). Clicks act on what the last mouse move found, not on the
// click position.
void BackMouseMove(int button, int shift, int x, int y);
void BackMouseDown(int button, int shift, int x, int y);
