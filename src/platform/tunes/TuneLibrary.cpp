/*
 * Renders MIDI tunes into WAV samples with FluidSynth on one background thread and keeps them in a
 * cache folder. Each file is named by a hash of the tune's bytes and the sound font, so a changed
 * tune or font gets a new file. Samples answers at once: Ready with a cached path, Failed for an
 * unreadable tune or one that failed before, or Rendering after putting the tune at the front of
 * the queue. Prepare queues a list at the back and marks its entries as current. The worker takes
 * jobs under mutex_, renders each one with RenderTune, records failures and reports through post_;
 * once the queue empties after a Prepare, it deletes files that are not current and have not been
 * touched for thirty days. The destructor raises stop_, which also cuts off a render in progress,
 * and joins the thread.
 */
#include "platform/tunes/TuneLibrary.h"

#include <dirent.h>
#include <fcntl.h>
#include <fluidsynth.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>


namespace plat {

namespace {

// Bumped whenever the rendering changes what comes out, so older samples are not used.
constexpr const char* kRendererVersion = "tunes-1";
// A tune that has not been played for this long and is no current tune is forgotten.
constexpr std::time_t kUnusedSeconds = 30 * 24 * 3600;
// No tune of the game is longer than a few minutes; a file that would play for ever
// (or for hours) is not rendered.
constexpr int kLongestTuneSeconds = 20 * 60;
// After the last note the sound dies away for at most this long.
constexpr int kTailSeconds = 3;

// One FNV-1a step per byte: xor, then multiply by the 64-bit FNV prime. The incoming h carries on
// from an earlier call, so several strings chain into one hash.
std::uint64_t Fnv1a(std::uint64_t h, const std::string& bytes) {
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  return h;
}

// Returns everything after the last slash, or the whole path if there is none: 'music/a.mid' gives
// 'a.mid'.
std::string NameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Appends the low `bytes` bytes of v, least significant first: v 0x1234 with 2 bytes appends 0x34,
// then 0x12.
void PutLe(std::string& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Builds a 44-byte header for 16-bit stereo PCM. The RIFF size is 36 plus the data bytes, and the
// byte rate is rate*4 (two channels of two bytes each), for example 176400 at 44100.
std::string WavHeader(int rate, std::size_t dataBytes) {
  std::string h;
  h += "RIFF";
  PutLe(h, static_cast<std::uint32_t>(36 + dataBytes), 4);
  h += "WAVEfmt ";
  PutLe(h, 16, 4);
  PutLe(h, 1, 2);                                  // PCM
  PutLe(h, 2, 2);                                  // stereo
  PutLe(h, static_cast<std::uint32_t>(rate), 4);
  PutLe(h, static_cast<std::uint32_t>(rate * 4), 4);
  PutLe(h, 4, 2);                                  // bytes per frame
  PutLe(h, 16, 2);                                 // bits per sample
  h += "data";
  PutLe(h, static_cast<std::uint32_t>(dataBytes), 4);
  return h;
}

bool IsFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Returns false only if the file cannot be opened or a read error occurs; an empty file succeeds
// with no bytes, and the callers reject that case themselves.
bool ReadWhole(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// A write cut short by a signal is retried, and a partial write continues from where it stopped;
// any other error, or a write of zero bytes, fails.
bool WriteAll(int fd, const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void QuietSynthesizer() {
  // The synthesizer reports every oddity of a tune on stderr; the game has no use for it.
  static std::once_flag once;
  // call_once does this setup a single time, even when several libraries or threads render; every
  // level's handler is replaced by none.
  std::call_once(once, [] {
    for (int level = 0; level < LAST_LOG_LEVEL; ++level) fluid_set_log_function(level, nullptr, nullptr);
  });
}

}  // namespace

// Uses XDG_CACHE_HOME only if it is absolute, otherwise HOME plus '/.cache', otherwise an empty
// string, with which TuneLibrary starts no worker. Trailing slashes are trimmed: '/var/cache//'
// gives '/var/cache/tarvelo/tunes/'.
std::string TuneCacheFolderFor(const char* xdgCacheHome, const char* home) {
  std::string cache;
  if (xdgCacheHome != nullptr && xdgCacheHome[0] == '/') {
    cache = xdgCacheHome;
  } else if (home != nullptr && home[0] != '\0') {
    cache = std::string(home) + "/.cache";
  } else {
    return {};
  }
  while (cache.size() > 1 && cache.back() == '/') cache.pop_back();
  return cache + "/tarvelo/tunes/";
}

// The hash covers the renderer version, then the sound font id between NUL bytes so it cannot run
// into the tune bytes, then the tune bytes. The file name keeps the tune's name without its last
// extension: 'dir/battle.mid' becomes 'battle-' plus 16 hex digits plus '.wav'. A leading dot is
// not cut, because dot must be above 0.
std::string TuneSampleName(const std::string& tunePath, const std::string& tuneBytes, const std::string& soundFontId) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  h = Fnv1a(h, kRendererVersion);
  h = Fnv1a(h, std::string(1, '\0') + soundFontId + std::string(1, '\0'));
  h = Fnv1a(h, tuneBytes);
  std::string name = NameOf(tunePath);
  const auto dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return name + "-" + hex + ".wav";
}

// Returns true only if a complete WAV file ends up at wavPath. If stop is given, it is polled once
// per block while the player runs.
bool RenderTune(const std::string& midiBytes, const std::string& soundFont, int rate, const std::string& wavPath,
                const std::atomic<bool>* stop) {
  if (midiBytes.empty() || rate <= 0) return false;
  QuietSynthesizer();
  fluid_settings_t* settings = new_fluid_settings();
  if (settings == nullptr) return false;
  fluid_settings_setnum(settings, "synth.sample-rate", rate);
  // The loudness the game's tunes have always had from the mixer's synthesizer.
  fluid_settings_setnum(settings, "synth.gain", 1.0);
  // Sample timing makes the player advance with the rendered audio rather than the wall clock, so
  // rendering is not held to real time.
  fluid_settings_setstr(settings, "player.timing-source", "sample");
  fluid_settings_setint(settings, "synth.lock-memory", 0);
  fluid_synth_t* synth = new_fluid_synth(settings);
  fluid_player_t* player = nullptr;
  bool ok = synth != nullptr && fluid_synth_sfload(synth, soundFont.c_str(), 1) != FLUID_FAILED;
  if (ok) {
    player = new_fluid_player(synth);
    ok = player != nullptr && fluid_player_add_mem(player, midiBytes.data(), midiBytes.size()) == FLUID_OK &&
         fluid_player_play(player) == FLUID_OK;
  }

  // The samples go straight to a hidden file beside the destination, which is renamed
  // into place once whole: a half-written file never passes for samples.
  const auto slash = wavPath.find_last_of('/');
  // '/c/x.wav' gives the template '/c/.x.wav.XXXXXX'. With no slash, npos+1 wraps to 0, so the dot
  // goes before the whole path.
  std::string tmpl = wavPath.substr(0, slash + 1) + "." + wavPath.substr(slash + 1) + ".XXXXXX";
  std::vector<char> tmp(tmpl.begin(), tmpl.end());
  tmp.push_back('\0');
  // mkostemp replaces the six X's and creates the file. Nothing is created when setup has already
  // failed, and an fd of -1 skips the cleanup at the end.
  const int fd = ok ? ::mkostemp(tmp.data(), O_CLOEXEC) : -1;
  ok = ok && fd >= 0;

  constexpr int kBlock = 1024;
  std::int16_t block[2 * kBlock];
  std::size_t frames = 0, lastSound = 0;   // frames written; frames up to the last audible one
  const std::size_t longest = static_cast<std::size_t>(rate) * kLongestTuneSeconds;
  // The header is written first with a data size of 0 and rewritten at offset 0 once the length is
  // known.
  std::string header = WavHeader(rate, 0);
  ok = ok && WriteAll(fd, header.data(), header.size());
  auto render = [&] {
    // Writes kBlock interleaved frames into the one array: left samples at even indexes, right at
    // odd. A sample of magnitude 8 or more counts as sound, and lastSound is set one past that
    // frame; a loud frame at index 5 of the third block gives 2*1024+5+1 = 2054.
    fluid_synth_write_s16(synth, kBlock, block, 0, 2, block, 1, 2);
    for (int f = 0; f < kBlock; ++f)
      if (std::abs(block[2 * f]) >= 8 || std::abs(block[2 * f + 1]) >= 8) lastSound = frames + f + 1;
    frames += kBlock;
    return WriteAll(fd, reinterpret_cast<const char*>(block), sizeof block);
  };
  while (ok && fluid_player_get_status(player) == FLUID_PLAYER_PLAYING) {
    // A tune running past kLongestTuneSeconds (52,920,000 frames at 44100) or a stop request fails
    // the whole render instead of cutting the tune short.
    if ((stop != nullptr && stop->load()) || frames > longest) ok = false;
    if (ok) ok = render();
  }
  // Let the last notes and the reverb die away, then cut the silence after them.
  for (int n = 0; ok && n < kTailSeconds * rate / kBlock; ++n) ok = render();
  // A tune that never reaches the threshold produces no file.
  ok = ok && lastSound > 0;
  if (ok) {
    // A stereo frame takes four bytes. The file is cut to the header plus that length, which drops
    // the quiet blocks at the end.
    const std::size_t dataBytes = lastSound * 4;
    header = WavHeader(rate, dataBytes);
    ok = ::ftruncate(fd, static_cast<off_t>(header.size() + dataBytes)) == 0 &&
         ::pwrite(fd, header.data(), header.size(), 0) == static_cast<ssize_t>(header.size());
  }
  if (player != nullptr) delete_fluid_player(player);
  if (synth != nullptr) delete_fluid_synth(synth);
  delete_fluid_settings(settings);
  if (fd >= 0) {
    // A failed close also counts as failure. A failed render removes its hidden file, and rename
    // replaces any existing file at wavPath in one step.
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(tmp.data(), wavPath.c_str()) == 0;
    if (!ok) ::unlink(tmp.data());
  }
  return ok;
}

// ---- TuneLibrary ------------------------------------------------------------------------------

TuneLibrary::TuneLibrary(std::string cacheFolder, std::string soundFont, int rate, Post post)
    : cacheFolder_(std::move(cacheFolder)),
      soundFont_(std::move(soundFont)),
      rate_(rate),
      post_(std::move(post)),
      self_(std::make_shared<TuneLibrary*>(this)) {
  // The slash is appended so that file names can be joined on directly.
  if (!cacheFolder_.empty() && cacheFolder_.back() != '/') cacheFolder_ += '/';
  // Without a cache folder or a sound font that is a regular file, no worker starts; Samples then
  // always returns Failed and Prepare does nothing.
  if (!cacheFolder_.empty() && IsFile(soundFont_)) worker_ = std::thread([this] { Work(); });
}

TuneLibrary::~TuneLibrary() {
  *self_ = nullptr;
  {
    // stop_ is set under the mutex, so the worker cannot miss it between testing the wait
    // condition and going to sleep.
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  // Joining waits for a render in progress, which sees stop_ at its next block while the tune
  // plays.
  if (worker_.joinable()) worker_.join();
}

// The size and modification time are joined to the path, so replacing the font file changes every
// sample name. A font that cannot be examined is identified by its path alone.
std::string TuneLibrary::SoundFontId() const {
  struct stat st {};
  if (::stat(soundFont_.c_str(), &st) != 0) return soundFont_;
  return soundFont_ + ":" + std::to_string(st.st_size) + ":" + std::to_string(st.st_mtime);
}

TuneLibrary::State TuneLibrary::Samples(const std::string& tunePath, std::string& wavPath) {
  wavPath.clear();
  std::string bytes;
  if (!worker_.joinable() || !ReadWhole(tunePath, bytes) || bytes.empty()) return State::Failed;
  const std::string path = cacheFolder_ + TuneSampleName(tunePath, bytes, SoundFontId());
  struct stat st {};
  // The modification time is refreshed at most once a day, which keeps it well within the thirty
  // days the pruning allows.
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    // Played now: keep it from being forgotten as unused.
    if (std::time(nullptr) - st.st_mtime > 24 * 3600) ::utimensat(AT_FDCWD, path.c_str(), nullptr, 0);
    wavPath = path;
    return State::Ready;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Failed paths are only ever added in this file, so a tune that failed is not queued again
    // while this library exists.
    if (failed_.count(path) != 0) return State::Failed;
  }
  // With first set, a tune wanted now goes ahead of any backlog from Prepare.
  Queue(Job{tunePath, std::move(bytes), path}, true);
  return State::Rendering;
}

void TuneLibrary::Prepare(const std::vector<std::string>& tunePaths) {
  if (!worker_.joinable()) return;
  const std::string fontId = SoundFontId();
  for (const std::string& tunePath : tunePaths) {
    std::string bytes;
    if (!ReadWhole(tunePath, bytes) || bytes.empty()) continue;
    const std::string path = cacheFolder_ + TuneSampleName(tunePath, bytes, fontId);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Marked current even when already rendered, so the pruning keeps it.
      current_.insert(path);
    }
    if (!IsFile(path)) Queue(Job{tunePath, std::move(bytes), path}, false);
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Pruning waits until the queue is empty, which puts it after the jobs just added.
    pruneWhenIdle_ = true;
  }
  wake_.notify_all();
}

void TuneLibrary::Queue(Job job, bool first) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // queued_ holds each path from queueing until its render ends. While the tune renders, a
    // second request finds it in queued_ but not in jobs_ and simply returns, so a tune is never
    // rendered twice at once.
    if (queued_.count(job.wavPath) != 0) {
      // Already waiting: a tune asked for now moves to the front.
      if (first) {
        for (auto it = jobs_.begin(); it != jobs_.end(); ++it) {
          if (it->wavPath == job.wavPath) {
            Job moved = std::move(*it);
            jobs_.erase(it);
            jobs_.push_front(std::move(moved));
            break;
          }
        }
      }
      return;
    }
    queued_.insert(job.wavPath);
    if (first)
      jobs_.push_front(std::move(job));
    else
      jobs_.push_back(std::move(job));
  }
  wake_.notify_all();
}

void TuneLibrary::Work() {
  // Rendering shares the machine with the game: it goes at a lower priority.
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
  for (;;) {
    Job job;
    bool prune = false;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // Jobs come first: pruning runs only when the queue is empty and pruneWhenIdle_ is set.
      wake_.wait(lock, [this] { return stop_ || !jobs_.empty() || pruneWhenIdle_; });
      if (stop_) return;
      if (!jobs_.empty()) {
        job = std::move(jobs_.front());
        jobs_.pop_front();
      } else {
        prune = true;
        pruneWhenIdle_ = false;
      }
    }
    if (prune) {
      std::set<std::string> keep;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // A copy is taken so that the folder is walked without holding the mutex.
        keep = current_;
      }
      if (DIR* dir = ::opendir(cacheFolder_.c_str())) {
        const std::time_t now = std::time(nullptr);
        while (const dirent* e = ::readdir(dir)) {
          const std::string path = cacheFolder_ + e->d_name;
          struct stat st {};
          // lstat makes links count as non-regular entries, so links, folders, '.' and '..' are
          // all skipped.
          if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || keep.count(path) != 0) continue;
          if (now - st.st_mtime > kUnusedSeconds) ::unlink(path.c_str());
        }
        ::closedir(dir);
      }
      continue;
    }

    bool ok = false;
    // A file that appeared after the job was queued is taken as it is.
    if (!IsFile(job.wavPath)) {
      std::error_code ec;
      std::filesystem::create_directories(cacheFolder_, ec);   // a failure shows in the render
      ok = RenderTune(job.bytes, soundFont_, rate_, job.wavPath, &stop_);
      // A stopped render returns without reporting anything, since the library is being destroyed.
      if (stop_) return;
      renders_ += 1;
    } else {
      ok = true;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queued_.erase(job.wavPath);
      if (!ok) failed_.insert(job.wavPath);
    }
    // Only a weak pointer reaches post_, so a callback that runs after destruction finds it
    // expired or null and does nothing.
    std::weak_ptr<TuneLibrary*> self = self_;
    // An empty path tells onReady that the render failed.
    std::string tune = job.tunePath, path = ok ? job.wavPath : std::string();
    post_([self, tune, path] {
      auto alive = self.lock();
      if (alive && *alive && (*alive)->onReady) (*alive)->onReady(tune, path);
    });
  }
}

}  // namespace plat
