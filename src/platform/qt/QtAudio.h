// Sound through SDL2_mixer: WAV effects and voices on one channel, and the tunes as
// samples rendered once from their MIDI files (see TuneLibrary). The audio device is
// opened when something is to be heard and closed again after a few seconds of
// silence, so a game waiting with nothing to play costs neither this program nor the
// desktop's sound server anything. Without an audio device everything plays nothing,
// and nothing ever blocks.
#pragma once

#include <map>
#include <memory>
#include <string>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;
class QTimer;

namespace plat {

class TuneLibrary;

class QtAudio {
 public:
  // tuneFolder holds the tunes, which are made ready in the background at once.
  explicit QtAudio(const std::string& tuneFolder);
  ~QtAudio();
  QtAudio(const QtAudio&) = delete;
  QtAudio& operator=(const QtAudio&) = delete;

  void PlayWav(const std::string& path);
  bool MusicOpen(const std::string& path);
  void MusicPlay();
  void MusicStop();
  void MusicClose();

  bool DeviceOpen() const { return open_; }

 private:
  bool OpenDevice();
  void CloseDevice();
  void CheckSilence();
  void TuneReady(const std::string& tune, const std::string& samples);

  bool ready_ = false;   // SDL's audio is there at all
  bool open_ = false;    // the device is open now
  bool liveMidi_ = false;
  std::map<std::string, Mix_Chunk*> chunks_;
  Mix_Music* music_ = nullptr;
  std::string tune_;          // the tune that is open ("" when none)
  std::string tuneSource_;    // what plays it: its samples, or the MIDI file itself; "" while rendering
  bool playWhenReady_ = false;
  int silentChecks_ = 0;
  std::unique_ptr<TuneLibrary> tunes_;
  std::unique_ptr<QTimer> silence_;
};

}  // namespace plat
