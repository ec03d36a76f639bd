// The tunes rendered once to samples: named by their bytes, rendered off the game's
// thread, never twice, and a tune the player replaced is rendered anew.
#include "platform/tunes/TuneLibrary.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/Headless.h"

namespace {

constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// A Standard MIDI File of one piano note of half a second (480 ticks at 120 beats).
std::string OneNote(int key) {
  std::string track = {0x00, static_cast<char>(0xC0), 0x00,                         // piano
                       0x00, static_cast<char>(0x90), static_cast<char>(key), 0x64,   // note on
                       static_cast<char>(0x83), 0x60, static_cast<char>(0x80), static_cast<char>(key), 0x40,
                       0x00, static_cast<char>(0xFF), 0x2F, 0x00};
  std::string file = "MThd";
  file += std::string{0, 0, 0, 6, 0, 0, 0, 1, 0x01, static_cast<char>(0xE0)};
  file += "MTrk";
  // The length field is four bytes with only the lowest one taken from track.size(), so it holds
  // only while the track stays under 256 bytes.
  file += std::string{0, 0, 0, static_cast<char>(track.size())};
  return file + track;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads four bytes as little-endian. For example, bytes 0x22 0x56 0x00 0x00 give 0x5622, which is
// 22050. The cast to unsigned char keeps bytes of 0x80 and above from sign-extending.
std::uint32_t Le32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

TEST(TuneLibrary, SamplesAreNamedByTheTuneAndWhatShapesItsSound) {
  const std::string a = OneNote(60), b = OneNote(72);
  const std::string name = plat::TuneSampleName("/x/tav_midi/TAV_M02.mid", a, "font:1");
  // rfind at position 0 returns 0 only when the name starts with the tune's base name and a dash.
  EXPECT_EQ(name.rfind("TAV_M02-", 0), 0u) << name;
  EXPECT_EQ(name.substr(name.size() - 4), ".wav");
  // The same bytes under another folder give the same name, so the path contributes only its file
  // name.
  EXPECT_EQ(plat::TuneSampleName("/elsewhere/TAV_M02.mid", a, "font:1"), name);   // only the bytes count
  EXPECT_NE(plat::TuneSampleName("/x/tav_midi/TAV_M02.mid", b, "font:1"), name);
  EXPECT_NE(plat::TuneSampleName("/x/tav_midi/TAV_M02.mid", a, "font:2"), name);
  std::string oneByte = a;
  // Flipping a single bit of the last byte must change the name.
  oneByte.back() ^= 1;
  EXPECT_NE(plat::TuneSampleName("/x/tav_midi/TAV_M02.mid", oneByte, "font:1"), name);

  // An absolute first argument is used as the cache root. A relative one falls back to the second
  // argument's .cache folder, and null for both gives an empty path.
  EXPECT_EQ(plat::TuneCacheFolderFor("/c", "/home/u"), "/c/tarvelo/tunes/");
  EXPECT_EQ(plat::TuneCacheFolderFor("rel", "/home/u"), "/home/u/.cache/tarvelo/tunes/");
  EXPECT_EQ(plat::TuneCacheFolderFor(nullptr, nullptr), "");
}

class TuneLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP in SetUp skips the test body when the sound font is absent.
    if (!std::filesystem::exists(kSoundFont)) GTEST_SKIP() << "no sound font";
    folder_ = HP().ProgramFolder();
    std::filesystem::create_directories(folder_ + "tav_midi");
    cache_ = folder_ + "cache/tarvelo/tunes/";
  }

  std::unique_ptr<plat::TuneLibrary> Open(const std::string& soundFont = kSoundFont) {
    // The last argument is how the library hands back closures. They are only queued under mutex_
    // here, so onReady fires when AwaitReady runs them on the test thread.
    auto library = std::make_unique<plat::TuneLibrary>(cache_, soundFont, 22050, [this](std::function<void()> f) {
      std::lock_guard<std::mutex> lock(mutex_);
      posted_.push_back(std::move(f));
    });
    // Records each reported tune path and its sample file. The failure test expects an empty file
    // path when rendering fails.
    library->onReady = [this](const std::string& tune, const std::string& wav) { ready_.push_back({tune, wav}); };
    return library;
  }

  // Runs what the worker posted until `count` renders have been reported (or 30 s).
  void AwaitReady(std::size_t count) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ready_.size() < count && std::chrono::steady_clock::now() < give_up) {
      std::vector<std::function<void()>> now;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // Swapping the queue out under the lock and running the closures after releasing it lets a
        // closure post again without blocking on mutex_.
        now.swap(posted_);
      }
      for (auto& f : now) f();
      // A short pause keeps the loop from spinning while the worker renders.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(ready_.size(), count);
  }

  void PutTune(const std::string& name, const std::string& bytes) {
    // Binary mode writes the bytes unchanged.
    std::ofstream(folder_ + "tav_midi/" + name, std::ios::binary) << bytes;
  }

  std::string folder_, cache_;
  std::mutex mutex_;
  std::vector<std::function<void()>> posted_;
  std::vector<std::pair<std::string, std::string>> ready_;
};

TEST_F(TuneLibraryTest, ATuneIsRenderedOnceAndAReplacedTuneAnew) {
  const std::string tune = folder_ + "tav_midi/TAV_M02.mid";
  PutTune("TAV_M02.mid", OneNote(60));
  auto library = Open();

  std::string wav;
  // The first request has no sample on disk, so rendering starts.
  ASSERT_EQ(library->Samples(tune, wav), plat::TuneLibrary::State::Rendering);
  AwaitReady(1);
  EXPECT_EQ(ready_[0].first, tune);
  const std::string first = ready_[0].second;
  ASSERT_FALSE(first.empty());
  const std::string bytes = ReadAll(first);
  ASSERT_GT(bytes.size(), 44u);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
  // In the 44-byte WAV header, offset 24 holds the sample rate and offset 40 holds the data size,
  // which must equal everything after the header.
  EXPECT_EQ(Le32(bytes, 24), 22050u);
  EXPECT_EQ(Le32(bytes, 40), bytes.size() - 44);
  // Half a second of the note and the time it takes to die away, not the whole tail.
  const double seconds = (bytes.size() - 44) / 4.0 / 22050;
  EXPECT_GT(seconds, 0.5);
  EXPECT_LT(seconds, 3.4);

  // Asked again, and by a new library (the next start): ready at once, not rendered again.
  ASSERT_EQ(library->Samples(tune, wav), plat::TuneLibrary::State::Ready);
  EXPECT_EQ(wav, first);
  library = Open();
  ASSERT_EQ(library->Samples(tune, wav), plat::TuneLibrary::State::Ready);
  // Zero renders for the new library shows the sample was found in the cache on disk.
  EXPECT_EQ(library->RendersDone(), 0);

  // The player puts a tune of his own in its place: his tune is rendered and played.
  PutTune("TAV_M02.mid", OneNote(72));
  // New bytes give a new sample name, so the old sample is not reused.
  ASSERT_EQ(library->Samples(tune, wav), plat::TuneLibrary::State::Rendering);
  AwaitReady(2);
  ASSERT_FALSE(ready_[1].second.empty());
  EXPECT_NE(ready_[1].second, first);
  EXPECT_NE(ReadAll(ready_[1].second).substr(44), bytes.substr(44));
  ASSERT_EQ(library->Samples(tune, wav), plat::TuneLibrary::State::Ready);
  EXPECT_EQ(wav, ready_[1].second);
  // RendersDone counts only this library's own renders.
  EXPECT_EQ(library->RendersDone(), 1);
  // No half-written file is left in the cache.
  for (const auto& e : std::filesystem::directory_iterator(cache_))
    EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

TEST_F(TuneLibraryTest, PrepareRendersWhatIsMissingAndForgetsLongUnusedSamples) {
  PutTune("TAV_M01.mid", OneNote(60));
  PutTune("TAV_M02.mid", OneNote(64));
  std::filesystem::create_directories(cache_);
  const std::string stale = cache_ + "TAV_M09-0123456789abcdef.wav", recent = cache_ + "TAV_M08-0123456789abcdef.wav";
  std::ofstream(stale) << "old";
  std::ofstream(recent) << "new";
  // Sets both access and modification times 40 days back. The recent file keeps the current time.
  const timeval longAgo[2] = {{std::time(nullptr) - 40 * 24 * 3600, 0}, {std::time(nullptr) - 40 * 24 * 3600, 0}};
  ::utimes(stale.c_str(), longAgo);

  auto library = Open();
  library->Prepare({folder_ + "tav_midi/TAV_M01.mid", folder_ + "tav_midi/TAV_M02.mid"});
  AwaitReady(2);
  // Once idle, the worker forgets what no current tune uses and nobody played for long.
  for (int i = 0; i < 300 && std::filesystem::exists(stale); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(std::filesystem::exists(recent));

  // A fresh library sees both prepared samples as Ready without rendering.
  library = Open();
  std::string wav;
  EXPECT_EQ(library->Samples(folder_ + "tav_midi/TAV_M01.mid", wav), plat::TuneLibrary::State::Ready);
  EXPECT_EQ(library->Samples(folder_ + "tav_midi/TAV_M02.mid", wav), plat::TuneLibrary::State::Ready);
}

TEST_F(TuneLibraryTest, WhatCannotBeRenderedIsLeftToTheLiveSynthesizer) {
  PutTune("TAV_M01.mid", "not a tune at all");
  std::string wav;
  {
    auto library = Open();
    // Bytes that are not a tune are still sent to render first. Failure is then reported through
    // onReady with an empty sample path.
    ASSERT_EQ(library->Samples(folder_ + "tav_midi/TAV_M01.mid", wav), plat::TuneLibrary::State::Rendering);
    AwaitReady(1);
    EXPECT_EQ(ready_[0].second, "");
    // Failed once, not tried again and again.
    EXPECT_EQ(library->Samples(folder_ + "tav_midi/TAV_M01.mid", wav), plat::TuneLibrary::State::Failed);
    // A tune file that was never written is reported Failed.
    EXPECT_EQ(library->Samples(folder_ + "tav_midi/TAV_M07.mid", wav), plat::TuneLibrary::State::Failed);
  }
  PutTune("TAV_M02.mid", OneNote(60));
  // With a sound font that does not exist, even a valid tune is Failed straight away.
  auto noFont = Open(folder_ + "no-such-font.sf2");
  EXPECT_EQ(noFont->Samples(folder_ + "tav_midi/TAV_M02.mid", wav), plat::TuneLibrary::State::Failed);
}

}  // namespace
