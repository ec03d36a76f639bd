// Every sound and tune the game can ask for is in the runnable folder, under the
// exact name the game builds, and is a file the players can decode.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A missing or unreadable file gives an empty vector, which each test below rejects as too short.
std::vector<unsigned char> ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Little-endian read; the top byte is widened to uint32_t before its shift so it cannot land in an
// int's sign bit.
uint32_t Le32(const std::vector<unsigned char>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}
uint16_t Le16(const std::vector<unsigned char>& b, size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }
uint32_t Be32(const std::vector<unsigned char>& b, size_t at) {
  return (uint32_t(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}

struct WavInfo {
  bool ok = false;
  int rate = 0;
  double seconds = 0;
  // The largest absolute 16-bit sample value in the data chunk.
  int peak = 0;
};

// Walks the RIFF chunks: a PCM fmt chunk of 16-bit mono or stereo, then data.
WavInfo ParseWav(const std::string& path) {
  WavInfo info;
  const std::vector<unsigned char> b = ReadAll(path);
  if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" || std::string(b.begin() + 8, b.begin() + 12) != "WAVE")
    return info;
  // The RIFF size counts everything after its own 8-byte id and size field, so a truncated or
  // padded file fails here.
  if (Le32(b, 4) != b.size() - 8) return info;
  int channels = 0, bits = 0;
  for (size_t at = 12; at + 8 <= b.size();) {
    const std::string id(b.begin() + long(at), b.begin() + long(at) + 4);
    const uint32_t size = Le32(b, at + 4);
    // A chunk claiming more bytes than remain rejects the file rather than reading past its end.
    if (at + 8 + size > b.size()) return info;
    if (id == "fmt ") {
      // Format tag 1 is uncompressed PCM; any other tag, or a fmt chunk shorter than 16 bytes,
      // fails.
      if (size < 16 || Le16(b, at + 8) != 1) return info;
      channels = Le16(b, at + 10);
      info.rate = int(Le32(b, at + 12));
      bits = Le16(b, at + 22);
    } else if (id == "data") {
      // A data chunk met before any fmt chunk finds bits still 0 and fails.
      if (bits != 16 || channels < 1 || info.rate <= 0) return info;
      // Data bytes over bytes per second: e.g. 88200 bytes of 16-bit mono at 44100 Hz is 1.0 s.
      info.seconds = double(size) / (2.0 * channels * info.rate);
      for (size_t i = at + 8; i + 1 < at + 8 + size; i += 2) {
        const int v = int16_t(Le16(b, i));
        // The absolute value of -32768 is 32768, which still fits in an int.
        info.peak = std::max(info.peak, v < 0 ? -v : v);
      }
      info.ok = true;
      return info;
    }
    // Chunks are padded to an even length, so an odd size skips one extra byte.
    at += 8 + size + (size & 1);
  }
  return info;
}

std::string Folder(const char* sub) { return std::string(TARVELO_GAME_DIR) + "/" + sub + "/"; }

TEST(SoundFiles, EveryEffectIsAShortAudiblePcmWave) {
  const int effects[] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 44};
  for (int n : effects) {
    char name[32];
    std::snprintf(name, sizeof name, "TAV_W%02d.wav", n);
    const WavInfo w = ParseWav(Folder("Tav_Wave") + name);
    ASSERT_TRUE(w.ok) << name;
    EXPECT_GT(w.seconds, 0.01) << name;
    EXPECT_LT(w.seconds, 4.0) << name;
    EXPECT_GT(w.peak, 3000) << name << " is nearly silent";
  }
  // The letter blip sounds once per letter of every speech line: it must be brief.
  EXPECT_LT(ParseWav(Folder("Tav_Wave") + "TAV_W10.wav").seconds, 0.06);
}

TEST(SoundFiles, EveryCharacterHasBothVoicedLines) {
  for (int r = 0; r < 15; ++r)
    for (int k = 1; k <= 2; ++k) {
      char name[32];
      // Voice files end in .Wav and effects in .wav; the test opens exactly that spelling.
      std::snprintf(name, sizeof name, "TAV_V%02d_%d.Wav", r, k);
      const WavInfo w = ParseWav(Folder("Tav_Wave") + name);
      ASSERT_TRUE(w.ok) << name;
      EXPECT_GT(w.seconds, 0.15) << name;
      EXPECT_LT(w.seconds, 3.0) << name;
      EXPECT_GT(w.peak, 3000) << name;
    }
}

// Plays the file's own clock: the length of the longest track under the tempo map
// of the first track.
double MidiSeconds(const std::vector<unsigned char>& b, int division, size_t firstTrack, int tracks, bool& ok) {
  ok = true;
  // Until the first set-tempo event, the clock runs at 0.5 s per quarter note.
  std::vector<std::pair<long, double>> tempo = {{0, 0.5}};  // tick, seconds per quarter
  long lastTick = 0;
  size_t at = firstTrack;
  for (int t = 0; t < tracks; ++t) {
    // The comma expression clears ok and returns 0 for a track without its MTrk header.
    if (at + 8 > b.size() || std::string(b.begin() + long(at), b.begin() + long(at) + 4) != "MTrk") return ok = false, 0;
    const size_t end = at + 8 + Be32(b, at + 4);
    // Each track must end in the end-of-track meta event FF 2F 00.
    if (end > b.size() || end < 3 || b[end - 3] != 0xff || b[end - 2] != 0x2f || b[end - 1] != 0) return ok = false, 0;
    size_t i = at + 8;
    long tick = 0;
    unsigned char status = 0;
    while (i < end) {
      long delta = 0;
      while (b[i] & 0x80) delta = (delta << 7) | (b[i++] & 0x7f);
      delta = (delta << 7) | b[i++];
      tick += delta;
      // Running status: a byte without its high bit is data, and the previous status stays in
      // force.
      if (b[i] & 0x80) status = b[i++];
      if (status == 0xff) {
        const int type = b[i++];
        const int len = b[i++];
        // Set-tempo data is three bytes of microseconds per quarter note. Only track 0's events
        // are kept, so the list stays sorted by tick.
        if (type == 0x51 && t == 0) tempo.push_back({tick, ((b[i] << 16) | (b[i + 1] << 8) | b[i + 2]) / 1e6});
        i += size_t(len);
      } else {
        // Program change and channel pressure carry one data byte; the other channel messages
        // carry two.
        i += ((status & 0xf0) == 0xc0 || (status & 0xf0) == 0xd0) ? 1 : 2;
      }
    }
    lastTick = std::max(lastTick, tick);
    at = end;
  }
  double seconds = 0;
  for (size_t k = 0; k < tempo.size(); ++k) {
    // Each tempo segment runs to the next change, and the last one to the longest track's final
    // tick; e.g. 960 ticks at division 480 and 0.5 s per quarter is 1 s.
    const long from = tempo[k].first, to = k + 1 < tempo.size() ? tempo[k + 1].first : lastTick;
    if (to > from) seconds += double(to - from) / division * tempo[k].second;
  }
  return seconds;
}

TEST(SoundFiles, BothTunesAreMultiTrackMidiOfOneToTwoMinutes) {
  for (const char* name : {"TAV_M01.mid", "TAV_M02.mid"}) {
    const std::vector<unsigned char> b = ReadAll(Folder("tav_midi") + name);
    ASSERT_GE(b.size(), 14u) << name;
    ASSERT_EQ(std::string(b.begin(), b.begin() + 4), "MThd") << name;
    ASSERT_EQ(Be32(b, 4), 6u);
    EXPECT_EQ((b[8] << 8) | b[9], 1) << name << " is not a type 1 file";
    const int tracks = (b[10] << 8) | b[11];
    const int division = (b[12] << 8) | b[13];
    EXPECT_GE(tracks, 4) << name << ": melody, chords, bass and drums";
    bool ok = false;
    // The first track starts right after the 14-byte header: id, length 6, then six bytes.
    const double seconds = MidiSeconds(b, division, 14, tracks, ok);
    ASSERT_TRUE(ok) << name << " has a broken track";
    EXPECT_GE(seconds, 60.0) << name;
    EXPECT_LE(seconds, 120.0) << name;
  }
}

TEST(SoundFiles, HelpPagesAreBesideTheProgram) {
  for (const char* name : {"help.htm", "about.htm", "help.css"}) {
    const std::vector<unsigned char> b = ReadAll(Folder("tav_HELP") + name);
    EXPECT_GT(b.size(), 200u) << name;
  }
}

}  // namespace
