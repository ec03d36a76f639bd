// The full-screen switch and the ways out of the program.
#pragma once

// The popup menu's "画面切換": between the 640 x 480 window and full screen.
void ToggleFullScreen();
// Esc and the title's exit item: stops the music, then EndProgram. Saves nothing.
void ShutDown();
// Gives the display back when full screen was used, closes the window and ends the
// program's event handling.
void EndProgram();
