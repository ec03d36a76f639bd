#include "Voices.h"

#include <cstdio>
#include <cstdlib>

namespace snd {
namespace {

// Each character's praise (line 7) and dismay (line 8), as espeak reads them best:
// in katakana, with long vowels written out. The voice follows the person: the
// young hero, the bubbly girl, the cool rocker, the calculating woman, the roaring
// big man, the whispering hooded one, the delinquent, the tough woman, the
// narcissist, the gentleman, the giant, the cackling oddball, the old master, the
// cold champion and the cheerful girl who is the strongest of all.
struct CharacterVoice {
  const char* line7;
  const char* line8;
  VoiceStyle style;
};

const CharacterVoice kVoices[15] = {
    {"スゴイネ", "アーア", {"m3", 52, 160, 120}},
    {"スゴーイ", "アレレ", {"f4", 82, 165, 120}},
    {"デキルナ", "モエルゼ", {"m1", 42, 150, 120}},
    {"ヤルー", "ウソデショ？", {"f2", 66, 160, 120}},
    {"ヤルジャネエカ", "オイオイ", {"m7", 22, 140, 140}},
    {"ウ、、、", "クックックッ", {"m2", 18, 115, 90}},
    {"フン", "ザケンナヨ", {"m4", 46, 175, 130}},
    {"ヤルジャナイ", "ナニソレ", {"f3", 55, 160, 120}},
    {"ホウ", "ナンテコトダ", {"m6", 62, 135, 110}},
    {"ヤリマスネエ", "コマリマシタネエ", {"m5", 36, 145, 110}},
    {"フゲーッ", "ンダ？", {"m7", 12, 130, 150}},
    {"アジャパー", "ヒッヒッヒッ", {"m3", 96, 190, 120}},
    {"フォッフォッフォッ", "アリャマ", {"grandpa", 30, 110, 120}},
    {"ヤルネー", "アーッ", {"m1", 28, 150, 120}},
    {"ヤルネエ", "シンジラレナイ", {"f5", 90, 175, 120}},
};

}  // namespace

bool Speak(const std::string& kana, const VoiceStyle& style, const std::string& tempDir, Buffer& out) {
  const std::string tmp = tempDir + "/.speaking.wav";
  char args[160];
  std::snprintf(args, sizeof args, " -v ja+%s -p %d -s %d -a %d -w ", style.variant, style.pitch, style.speed,
                style.amplitude);
  const std::string cmd = std::string("\"") + TARVELO_ESPEAK + "\"" + args + "\"" + tmp + "\" '" + kana + "' 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return false;
  int rate = 0;
  Buffer raw;
  const bool ok = ReadWav(tmp, raw, rate);
  std::remove(tmp.c_str());
  if (!ok || raw.empty()) return false;
  if (rate != kRate) {
    // Resample linearly to the effect rate.
    Buffer r(size_t(double(raw.size()) * kRate / rate));
    for (size_t i = 0; i < r.size(); ++i) {
      const double src = double(i) * rate / kRate;
      const size_t k = size_t(src);
      const double f = src - double(k);
      r[i] = float(raw[k] * (1 - f) + (k + 1 < raw.size() ? raw[k + 1] : 0.0f) * f);
    }
    raw.swap(r);
  }
  TrimSilence(raw, 0.01f);
  HighPass(raw, 70);
  Normalize(raw, 0.85f);
  FadeIn(raw, 0.005);
  FadeOut(raw, 0.03);
  out = raw;
  return true;
}

bool WriteCharacterVoices(const std::string& dir) {
  bool all = true;
  for (int r = 0; r < 15; ++r) {
    for (int k = 0; k < 2; ++k) {
      Buffer b;
      if (!Speak(k == 0 ? kVoices[r].line7 : kVoices[r].line8, kVoices[r].style, dir, b)) {
        std::fprintf(stderr, "soundgen: espeak-ng could not speak the line %d of character %d\n", 7 + k, r);
        all = false;
        continue;
      }
      char name[64];
      std::snprintf(name, sizeof name, "/TAV_V%02d_%d.Wav", r, k + 1);
      all = WriteWav(dir + name, b) && all;
    }
  }
  return all;
}

}  // namespace snd
