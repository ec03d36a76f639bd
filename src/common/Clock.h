// Short names for the waits and yields the game's loops are written with.
#pragma once

#include "platform/Platform.h"

// Blocks for ms milliseconds; no events are handled meanwhile.
inline void WaitMs(int ms) { plat::P().Sleep(ms); }
// Lets whatever is pending run once; never blocks.
inline void LetEventsRun() { plat::P().DoEvents(); }
