// Sound through SDL2_mixer: WAV effects and voices on one channel, MIDI tunes
// through the General MIDI soundfont. Without an audio device everything plays
// nothing, and nothing ever blocks.
#pragma once

#include <map>
#include <string>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace plat {

class QtAudio {
 public:
  QtAudio();
  ~QtAudio();
  QtAudio(const QtAudio&) = delete;
  QtAudio& operator=(const QtAudio&) = delete;

  void PlayWav(const std::string& path);
  bool MusicOpen(const std::string& path);
  void MusicPlay();
  void MusicStop();
  void MusicClose();

 private:
  bool ready_ = false;
  std::map<std::string, Mix_Chunk*> chunks_;
  Mix_Music* music_ = nullptr;
};

}  // namespace plat
