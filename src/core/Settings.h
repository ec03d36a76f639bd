// The settings and records file TAV.ini beside the program.
//
// 303 lines in a fixed order, Shift-JIS (CP932), CR LF: menu settings, the user's
// record, the roster's progress, the top-10 table, the chat phrases and the recent
// host addresses. Read once at start, written whole by the saving exits and the
// sound menu.
#pragma once

// Reads TAV.ini into the shared state (new-file values first). A missing, unreadable
// or short file asks whether to create a new one; Cancel runs without a file for the
// rest of the run. Adds the $1000 start bonus and sets the sound switches.
void LoadSettings();

// Writes every value to TAV.ini in one step (a temporary file renamed over the old
// one). Does nothing after the user declined the file. A failed write leaves the game
// running with its state and is reported once per run.
void SaveSettings();
