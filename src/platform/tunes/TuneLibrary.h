// The tunes as ready-made samples.
//
// Playing a MIDI tune through a live software synthesizer keeps a core busy for as
// long as the tune plays (and holds the synthesizer's sound font in memory). The game
// plays recorded samples instead: each tune is rendered once, off the game's thread,
// into a WAV file in the user's cache folder, named after the tune's bytes and the
// sound font. A player who puts a tune of his own into tav_midi/ gets it rendered in
// turn; an unchanged tune is never rendered again.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace plat {

// The cache folder for rendered tunes: $XDG_CACHE_HOME/tarvelo/tunes/ (when it is an
// absolute path), else home + "/.cache/tarvelo/tunes/"; "" when there is neither.
std::string TuneCacheFolderFor(const char* xdgCacheHome, const char* home);

// The file name of a tune's samples: the tune's own name, then a hash of its bytes and
// of what else shapes the sound (the sound font, the sample rate, the renderer).
std::string TuneSampleName(const std::string& tunePath, const std::string& tuneBytes, const std::string& soundFontId);

// Renders a Standard MIDI File into a 16-bit stereo WAV file at `rate` samples per
// second with the sound font, until the tune ends and its last notes have died away.
// The file appears whole or not at all. False when the synthesizer cannot (no sound
// font, not a MIDI file), the file cannot be written or `stop` was raised.
bool RenderTune(const std::string& midiBytes, const std::string& soundFont, int rate, const std::string& wavPath,
                const std::atomic<bool>* stop = nullptr);

class TuneLibrary {
 public:
  // Runs a function on the thread that owns the library (the game's): the Qt event
  // queue in the game, a plain queue in tests.
  using Post = std::function<void(std::function<void()>)>;

  // An empty cache folder or a missing sound font leaves every tune to the caller's
  // live synthesizer (Samples reports failure at once).
  TuneLibrary(std::string cacheFolder, std::string soundFont, int rate, Post post);
  ~TuneLibrary();   // stops a render in progress and waits for the worker
  TuneLibrary(const TuneLibrary&) = delete;
  TuneLibrary& operator=(const TuneLibrary&) = delete;

  enum class State { Ready, Rendering, Failed };
  // The samples of the tune file: Ready with their path, or Rendering (the tune goes
  // first in line, and onReady follows through Post), or Failed (no such tune, nothing
  // to render with, or the render failed before).
  State Samples(const std::string& tunePath, std::string& wavPath);
  // Renders in the background whatever of these tunes is missing, then forgets cached
  // samples of no current tune that have not been used for a month.
  void Prepare(const std::vector<std::string>& tunePaths);
  // Called through Post when a render asked for by Samples or Prepare ends: the tune,
  // and the samples' path ("" when it failed).
  std::function<void(const std::string& tunePath, const std::string& wavPath)> onReady;

  int RendersDone() const { return renders_.load(); }

 private:
  struct Job {
    std::string tunePath, bytes, wavPath;
  };
  void Work();
  void Queue(Job job, bool first);
  std::string SoundFontId() const;

  std::string cacheFolder_, soundFont_;
  int rate_;
  Post post_;
  std::shared_ptr<TuneLibrary*> self_;   // cleared when the library goes, so late posts do nothing

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  std::set<std::string> queued_;   // sample paths queued or in the works
  std::set<std::string> failed_;   // sample paths that could not be rendered
  std::set<std::string> current_;  // sample paths of the tunes Prepare was given
  bool pruneWhenIdle_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<int> renders_{0};
  std::thread worker_;
};

}  // namespace plat
