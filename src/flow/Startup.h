// Start-up: from the hidden window to the title screen with its music.
#pragma once

// Prepares the window and its handlers, the sheets, the shared tables, the pin rack
// and the settings, builds the title screen, plays the opening sound, waits two
// seconds, starts the title tune and shows the window.
void Main();

// Main, then handles events until the program is ended; returns the exit code.
int RunProgram();

// The one-second timer NetTime: a counter the network barrier reads to pace its resends.
void NetTimeTick();

// Keys in the chat box: the box's own handling, and the records saved at once when
// Enter on the title has renamed the user (or his character).
void ChatBoxKeyDown(int& keyCode, int shift);
