// The headless platform every test program runs on (created by TestMain.cpp).
//
// Before each test it is Reset() and its program folder is an empty temporary
// folder of its own, also set as the game's Program.ProgramFolder.
#pragma once

#include "platform/headless/HeadlessPlatform.h"

plat::HeadlessPlatform& HP();
