#include "platform/qt/QtAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "platform/DiskFiles.h"

namespace plat {

namespace {
constexpr int kWavChannel = 0;
constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
}  // namespace

QtAudio::QtAudio() {
  // SDL would otherwise turn SIGINT and SIGTERM into events nobody reads, and the
  // program could no longer be stopped from outside.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  Mix_Init(MIX_INIT_MID);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  Mix_AllocateChannels(1);
  if (DiskFileExists(kSoundFont)) Mix_SetSoundFonts(kSoundFont);
  ready_ = true;
}

QtAudio::~QtAudio() {
  if (!ready_) return;
  MusicClose();
  Mix_HaltChannel(-1);
  for (auto& [path, chunk] : chunks_)
    if (chunk) Mix_FreeChunk(chunk);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void QtAudio::PlayWav(const std::string& path) {
  if (!ready_) return;
  auto it = chunks_.find(path);
  if (it == chunks_.end()) it = chunks_.emplace(path, Mix_LoadWAV(path.c_str())).first;
  // A new sound replaces the one still playing, as the game's effects always have.
  Mix_HaltChannel(kWavChannel);
  if (it->second) Mix_PlayChannel(kWavChannel, it->second, 0);
}

bool QtAudio::MusicOpen(const std::string& path) {
  MusicClose();
  if (!ready_) return false;
  music_ = Mix_LoadMUS(path.c_str());
  return music_ != nullptr;
}

void QtAudio::MusicPlay() {
  if (ready_ && music_) Mix_PlayMusic(music_, 1);
}

void QtAudio::MusicStop() {
  if (ready_) Mix_HaltMusic();
}

void QtAudio::MusicClose() {
  if (!ready_ || !music_) return;
  Mix_HaltMusic();
  Mix_FreeMusic(music_);
  music_ = nullptr;
}

}  // namespace plat
