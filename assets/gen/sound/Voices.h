// The spoken sounds: the characters' voiced lines and the ball announcements,
// read by espeak-ng from a kana reading of each line.
#pragma once

#include <string>

#include "Synth.h"

namespace snd {

struct VoiceStyle {
  const char* variant;  // espeak-ng voice variant after "ja+"
  int pitch;            // 0..99
  int speed;            // words per minute
  int amplitude;        // 0..200
};

// Speaks the kana text into samples at the effect rate, trimmed and levelled.
// The scratch file is written into tempDir. False when espeak-ng failed.
bool Speak(const std::string& kana, const VoiceStyle& style, const std::string& tempDir, Buffer& out);

// Writes TAV_Vnn_1.Wav (line 7) and TAV_Vnn_2.Wav (line 8) for the 15 characters.
bool WriteCharacterVoices(const std::string& dir);

}  // namespace snd
