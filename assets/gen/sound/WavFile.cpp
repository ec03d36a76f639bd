/*
 * Converts between float sample arrays and WAV bytes held in a byte vector, using little-endian
 * helpers for 16- and 32-bit fields. WriteWav always emits the same 44-byte layout for mono 16-bit
 * audio: RIFF, a 16-byte PCM fmt chunk, then data. ReadWav walks the RIFF chunks, takes the format
 * fields from "fmt " and mixes the first "data" chunk down to one channel. The fmt chunk has to
 * come before data, because data is decoded only after 16 bits and a non-zero channel count have
 * been seen.
 */
#include "WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>

namespace snd {
namespace {

void Put16(std::vector<unsigned char>& out, unsigned v) {
  out.push_back(v & 0xff);
  out.push_back((v >> 8) & 0xff);
}
void Put32(std::vector<unsigned char>& out, unsigned v) {
  Put16(out, v & 0xffff);
  Put16(out, v >> 16);
}
unsigned Get16(const std::vector<unsigned char>& b, size_t at) { return b[at] | (b[at + 1] << 8); }
unsigned Get32(const std::vector<unsigned char>& b, size_t at) { return Get16(b, at) | (Get16(b, at + 2) << 16); }

}  // namespace

bool WriteWav(const std::string& path, const std::vector<float>& samples, int rate) {
  std::vector<unsigned char> out;
  // Each mono sample takes two bytes; the RIFF size below adds the 36 header bytes that follow the
  // RIFF size field.
  const unsigned dataBytes = unsigned(samples.size() * 2);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  Put32(out, 36 + dataBytes);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, unsigned(rate));
  // The byte rate is the rate times the 2-byte frame, followed by a block align of 2 and 16 bits
  // per sample.
  Put32(out, unsigned(rate) * 2);
  Put16(out, 2);
  Put16(out, 16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  Put32(out, dataBytes);
  for (float s : samples) {
    // The sample is clipped, scaled by 32767 and rounded half away from zero: 0.5 gives 16383.5,
    // stored as 16384, and -1 gives -32767.
    const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
    Put16(out, unsigned(int16_t(v)) & 0xffff);
  }
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
  return bool(f);
}

bool ReadWav(const std::string& path, std::vector<float>& samples, int& rate) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  const std::vector<unsigned char> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" || std::string(b.begin() + 8, b.begin() + 12) != "WAVE")
    return false;
  unsigned channels = 0, bits = 0;
  for (size_t at = 12; at + 8 <= b.size();) {
    const std::string id(b.begin() + long(at), b.begin() + long(at) + 4);
    size_t size = Get32(b, at + 4);
    const size_t body = at + 8;
    if (size > b.size() - body) size = b.size() - body;  // streamed files may leave the size open
    if (id == "fmt " && size >= 16) {
      if (Get16(b, body) != 1) return false;
      channels = Get16(b, body + 2);
      rate = int(Get32(b, body + 4));
      bits = Get16(b, body + 14);
    } else if (id == "data") {
      if (bits != 16 || channels == 0) return false;
      samples.clear();
      for (size_t i = body; i + 2 * channels <= body + size; i += 2 * channels) {
        float sum = 0;
        // Reading divides by 32768, so -32768 maps to exactly -1, and a stereo frame of 16384 and
        // -16384 averages to 0.
        for (unsigned c = 0; c < channels; ++c) sum += int16_t(Get16(b, i + 2 * c)) / 32768.0f;
        samples.push_back(sum / float(channels));
      }
      return true;
    }
    // Chunks are padded to an even length, so an odd size also skips one pad byte.
    at = body + size + (size & 1);
  }
  return false;
}

}  // namespace snd
