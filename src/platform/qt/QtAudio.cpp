#include "platform/qt/QtAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/DiskFiles.h"
#include "platform/tunes/TuneLibrary.h"

namespace plat {

namespace {
constexpr int kWavChannel = 0;
constexpr int kRate = 44100;
constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
// The device is given back after this many seconds in which nothing played.
constexpr int kSilentSeconds = 4;

std::vector<std::string> TunesIn(const std::string& folder) {
  std::vector<std::string> tunes;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    std::string name = e.path().filename().string();
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".mid") == 0) tunes.push_back(folder + name);
  }
  std::sort(tunes.begin(), tunes.end());
  return tunes;
}
}  // namespace

QtAudio::QtAudio(const std::string& tuneFolder) : silence_(std::make_unique<QTimer>()) {
  // SDL would otherwise turn SIGINT and SIGTERM into events nobody reads, and the
  // program could no longer be stopped from outside.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  ready_ = true;

  silence_->setInterval(1000);
  QObject::connect(silence_.get(), &QTimer::timeout, [this] { CheckSilence(); });

  tunes_ = std::make_unique<TuneLibrary>(
      TuneCacheFolderFor(std::getenv("XDG_CACHE_HOME"), std::getenv("HOME")), kSoundFont, kRate,
      [](std::function<void()> f) { QMetaObject::invokeMethod(qApp, std::move(f), Qt::QueuedConnection); });
  tunes_->onReady = [this](const std::string& tune, const std::string& samples) { TuneReady(tune, samples); };
  std::string folder = tuneFolder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  tunes_->Prepare(TunesIn(folder));
}

QtAudio::~QtAudio() {
  tunes_.reset();   // stops a render in progress
  if (!ready_) return;
  MusicClose();
  CloseDevice();
  if (liveMidi_) Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool QtAudio::OpenDevice() {
  if (open_) return true;
  if (!ready_) return false;
  if (Mix_OpenAudio(kRate, MIX_DEFAULT_FORMAT, 2, 1024) != 0) return false;
  Mix_AllocateChannels(1);
  open_ = true;
  silentChecks_ = 0;
  silence_->start();
  return true;
}

void QtAudio::CloseDevice() {
  silence_->stop();
  if (!open_) return;
  Mix_HaltChannel(-1);
  for (auto& [path, chunk] : chunks_)
    if (chunk) Mix_FreeChunk(chunk);
  chunks_.clear();
  if (music_) {
    // The tune stays open: playing it again loads it again.
    Mix_HaltMusic();
    Mix_FreeMusic(music_);
    music_ = nullptr;
  }
  Mix_CloseAudio();
  open_ = false;
}

void QtAudio::CheckSilence() {
  if (!open_) return;
  if (Mix_Playing(-1) > 0 || Mix_PlayingMusic()) {
    silentChecks_ = 0;
    return;
  }
  if (++silentChecks_ >= kSilentSeconds) CloseDevice();
}

void QtAudio::PlayWav(const std::string& path) {
  if (!OpenDevice()) return;
  auto it = chunks_.find(path);
  if (it == chunks_.end()) it = chunks_.emplace(path, Mix_LoadWAV(path.c_str())).first;
  // A new sound replaces the one still playing, as the game's effects always have.
  Mix_HaltChannel(kWavChannel);
  if (it->second) Mix_PlayChannel(kWavChannel, it->second, 0);
  silentChecks_ = 0;
}

bool QtAudio::MusicOpen(const std::string& path) {
  MusicClose();
  if (!ready_ || !DiskFileExists(path)) return false;
  tune_ = path;
  std::string samples;
  switch (tunes_ ? tunes_->Samples(path, samples) : TuneLibrary::State::Failed) {
    case TuneLibrary::State::Ready: tuneSource_ = samples; break;
    case TuneLibrary::State::Rendering: tuneSource_.clear(); break;   // TuneReady follows
    case TuneLibrary::State::Failed: tuneSource_ = path; break;       // the live synthesizer
  }
  return true;
}

void QtAudio::MusicPlay() {
  if (tune_.empty()) return;
  if (tuneSource_.empty()) {
    // Rendered for the first time right now: it starts as soon as its samples are there.
    playWhenReady_ = true;
    return;
  }
  if (!OpenDevice()) return;
  if (!music_) {
    if (tuneSource_ == tune_ && !liveMidi_) {
      // No samples can be made here: the mixer's own synthesizer plays the MIDI file.
      liveMidi_ = true;
      Mix_Init(MIX_INIT_MID);
      if (DiskFileExists(kSoundFont)) Mix_SetSoundFonts(kSoundFont);
    }
    music_ = Mix_LoadMUS(tuneSource_.c_str());
  }
  if (music_) Mix_PlayMusic(music_, 1);
  silentChecks_ = 0;
}

void QtAudio::MusicStop() {
  playWhenReady_ = false;
  if (open_) Mix_HaltMusic();
}

void QtAudio::MusicClose() {
  playWhenReady_ = false;
  tune_.clear();
  tuneSource_.clear();
  if (!music_) return;
  Mix_HaltMusic();
  Mix_FreeMusic(music_);
  music_ = nullptr;
}

void QtAudio::TuneReady(const std::string& tune, const std::string& samples) {
  if (tune != tune_ || !tuneSource_.empty()) return;
  tuneSource_ = samples.empty() ? tune : samples;
  if (playWhenReady_) {
    playWhenReady_ = false;
    MusicPlay();
  }
}

}  // namespace plat
