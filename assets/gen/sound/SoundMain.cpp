// Writes the game's sound folder: the numbered effects TAV_Wnn.wav and the voices
// TAV_Vnn_1.Wav / TAV_Vnn_2.Wav. With --effects-only the voices are left out.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "Effects.h"
#include "Voices.h"
#include "WavFile.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tarvelo_soundgen WAVE_DIR [--effects-only]\n");
    return 1;
  }
  const std::string dir = argv[1];
  const bool effectsOnly = argc > 2 && std::strcmp(argv[2], "--effects-only") == 0;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  bool ok = true;
  for (int n : snd::EffectNumbers()) {
    const snd::Buffer b = snd::MakeEffect(n, dir);
    char name[32];
    std::snprintf(name, sizeof name, "/TAV_W%02d.wav", n);
    if (b.empty() || !snd::WriteWav(dir + name, b)) {
      std::fprintf(stderr, "soundgen: effect %d failed\n", n);
      ok = false;
    }
  }
  if (!effectsOnly) ok = snd::WriteCharacterVoices(dir) && ok;
  return ok ? 0 : 1;
}
