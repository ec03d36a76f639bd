/*
 * Checks how effects, voices and music reach the headless platform's sound log, and how the sound
 * menu flips and saves its switches. Touch makes one-byte files under Program.ProgramFolder so a
 * file-exists check can succeed, and PlayedWavs strips that folder from each logged wav path so
 * cases compare relative names. Each test resets all state and puts SoundChecks back to its
 * defaults.
 */
#include "media/Sound.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/State.h"
#include "core/GameData.h"
#include "flow/PopupMenu.h"
#include "screens/Canvas.h"
#include "screens/Panels.h"
#include "screens/Sheets.h"
#include "support/Headless.h"

namespace {

using Kind = plat::HeadlessPlatform::SoundKind;

// Creates any missing parent folders first, so a file can be made at any depth under the program
// folder.
void Touch(const std::string& relative) {
  const std::filesystem::path path = Program.ProgramFolder + relative;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

std::vector<std::string> PlayedWavs() {
  std::vector<std::string> paths;
  for (const auto& s : HP().Sounds())
    if (s.kind == Kind::Wav) paths.push_back(s.path.substr(Program.ProgramFolder.size()));
  return paths;
}

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    SoundChecks = SoundMenuChecks{};
  }
};

TEST_F(SoundTest, EffectsPlayByTwoDigitNumberWhenWaveIsOn) {
  // Names are zero-padded to two digits, so 3 becomes TAV_W03.wav. A file is made for 50 too, so
  // that case shows the bound on the number rather than a missing file.
  for (int n : {3, 20, 49, 50}) Touch("Tav_Wave/TAV_W" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ".wav");
  struct Case {
    int n;
    bool wave;
    const char* played;  // nullptr: nothing
  };
  const Case cases[] = {
      {3, true, "Tav_Wave/TAV_W03.wav"},
      {20, true, "Tav_Wave/TAV_W20.wav"},
      {49, true, "Tav_Wave/TAV_W49.wav"},
      {50, true, nullptr},   // beyond the numbered effects, even with a file of that name
      {-1, true, nullptr},
      {7, true, nullptr},    // no such file
      {3, false, nullptr},   // WAVE switched off
  };
  for (const auto& c : cases) {
    HP().ClearSounds();
    SoundChecks.Wave = c.wave;
    PlayEffect(c.n);
    const std::vector<std::string> expected = c.played ? std::vector<std::string>{c.played} : std::vector<std::string>{};
    EXPECT_EQ(PlayedWavs(), expected) << c.n;
  }
}

TEST_F(SoundTest, VoicePausesOnlyWhenItPlays) {
  Touch("Tav_Wave/TAV_V03_1.Wav");
  Touch("Tav_Wave/TAV_V12_2.Wav");
  struct Case {
    int roster, line;
    bool voice;
    const char* played;
  };
  const Case cases[] = {
      {3, 7, true, "Tav_Wave/TAV_V03_1.Wav"},
      {12, 8, true, "Tav_Wave/TAV_V12_2.Wav"},
      {3, 7, false, nullptr},  // VOICE off
      {3, 8, true, nullptr},   // no recording of that line
  };
  for (const auto& c : cases) {
    HP().ClearSounds();
    SoundChecks.Voice = c.voice;
    // The clock is read before the call: a voice that plays must advance the platform clock by
    // exactly 500 ms, and one that does not play must not advance it at all.
    const auto before = HP().NowMs();
    PlayVoice(c.roster, c.line);
    const std::vector<std::string> expected = c.played ? std::vector<std::string>{c.played} : std::vector<std::string>{};
    EXPECT_EQ(PlayedWavs(), expected) << c.roster << "/" << c.line;
    EXPECT_EQ(HP().NowMs() - before, c.played ? 500 : 0) << c.roster << "/" << c.line;
  }
}

TEST_F(SoundTest, VoicedLineIsSpokenThroughTheSpeechPanel) {
  SizeSheetsBlank();
  ResetCanvas();
  InitGameData();
  Touch("Tav_Wave/TAV_V05_2.Wav");
  Flow.ScreenState = Screen::Playing;
  Seats.SeatCharacter[1] = 5;
  SayVoicedLine(1, 5, 1);
  EXPECT_EQ(PlayedWavs(), std::vector<std::string>{"Tav_Wave/TAV_V05_2.Wav"});
}

TEST_F(SoundTest, MusicRestartsFromTheTopAndHonoursTheMidiSwitch) {
  Touch("tav_midi/TAV_M02.mid");
  const std::string tune = Program.ProgramFolder + "tav_midi/TAV_M02.mid";
  PlayMusic(2);
  const auto& s = HP().Sounds();
  // Starting a tune logs stop, close, open and play in that order, so the previous tune is stopped
  // and closed before the new one opens.
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0].kind, Kind::MusicStop);
  EXPECT_EQ(s[1].kind, Kind::MusicClose);
  EXPECT_EQ(s[2].kind, Kind::MusicOpen);
  EXPECT_EQ(s[2].path, tune);
  EXPECT_EQ(s[3].kind, Kind::MusicPlay);

  // Switching MIDI off lets the tune play on and holds back the next one.
  HP().ClearSounds();
  // Item 0 is the MIDI switch. With it off, PlayMusic logs nothing, yet StopMusic below still logs
  // a stop and a close.
  ToggleSoundItem(0);
  PlayMusic(1);
  EXPECT_TRUE(HP().Sounds().empty());

  StopMusic();
  ASSERT_EQ(HP().Sounds().size(), 2u);
  EXPECT_EQ(HP().Sounds()[0].kind, Kind::MusicStop);
  EXPECT_EQ(HP().Sounds()[1].kind, Kind::MusicClose);
}

TEST_F(SoundTest, SoundMenuItemFlipsOneSwitchAndSaves) {
  // Starting from -1, the toggle rewrites all three User switches from SoundChecks: WAVE becomes
  // 0, while MIDI and VOICE come back as 1.
  User.MidiOn = -1;
  User.VoiceOn = -1;
  ToggleSoundItem(1);
  EXPECT_FALSE(SoundChecks.Wave);
  EXPECT_EQ(User.WaveOn, 0);
  EXPECT_EQ(User.MidiOn, 1);
  EXPECT_EQ(User.VoiceOn, 1);
  std::ifstream in(Program.ProgramFolder + "TAV.ini", std::ios::binary);
  // Reads the first 20 bytes of TAV.ini: four CRLF-ended fields, each a digit padded with spaces.
  std::string head(20, '\0');
  in.read(head.data(), 20);
  EXPECT_EQ(head, " 1 \r\n 0 \r\n 1 \r\n 1 \r\n");  // speed, WAVE, VOICE, MIDI

  ToggleSoundItem(1);
  EXPECT_TRUE(SoundChecks.Wave);
  EXPECT_EQ(User.WaveOn, 1);
}

}  // namespace
