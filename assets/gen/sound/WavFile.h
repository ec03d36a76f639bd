// Reading and writing mono 16-bit PCM WAV files.
#pragma once

#include <string>
#include <vector>

namespace snd {

constexpr int kRate = 22050;

// Writes samples (nominally -1..1, clipped) as a mono 16-bit PCM WAV file.
bool WriteWav(const std::string& path, const std::vector<float>& samples, int rate = kRate);

// Reads a 16-bit PCM WAV file (channels averaged). Returns false when the file is
// missing or not of that kind.
bool ReadWav(const std::string& path, std::vector<float>& samples, int& rate);

}  // namespace snd
