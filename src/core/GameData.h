// The built-in tables of the game and the values of a brand-new record.
#pragma once

// Fills every built-in table: ball cells, popup cells, the roster with its speech
// lines, the top-10 names and scores, and clears the chat memory. Also seeds the
// random generator. Run once at start and as the first step of ApplyDefaults.
void InitGameData();

// InitGameData, then the user's record as a new settings file holds it: $9000,
// the name "レイン", two open characters and "ヒューイ" as the first challenger.
void ApplyDefaults();
