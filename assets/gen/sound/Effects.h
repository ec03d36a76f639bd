// The numbered sound effects of the game.
#pragma once

#include <string>
#include <vector>

#include "Synth.h"

namespace snd {

// Effect n (see EffectNumbers); the ball announcements speak through espeak-ng,
// whose scratch file goes into tempDir.
Buffer MakeEffect(int n, const std::string& tempDir);

// Every effect number the game plays.
const std::vector<int>& EffectNumbers();

}  // namespace snd
