#include "flow/Startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/State.h"
#include "core/Settings.h"
#include "media/Sound.h"
#include "support/Headless.h"

namespace {

using Kind = plat::HeadlessPlatform::SoundKind;

void Touch(const std::string& relative) {
  const std::filesystem::path path = Program.ProgramFolder + relative;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    SoundChecks = SoundMenuChecks{};
    Touch("Tav_Wave/TAV_W20.wav");
    Touch("tav_midi/TAV_M02.mid");
    HP().SetDeadlineMs(600000);  // a start-up that never settles fails instead of hanging
  }
};

TEST_F(StartupTest, FirstRunReachesTheTitleWithItsSoundAndMusic) {
  Main();

  std::vector<std::string> titles;
  for (const auto& box : HP().Boxes()) titles.push_back(box.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"注意", "ファイル関連エラー"}));
  EXPECT_TRUE(std::filesystem::exists(Program.ProgramFolder + "TAV.ini"));
  EXPECT_EQ(User.Purse, 10000);
  EXPECT_EQ(Flow.ScreenState, Screen::Title);
  EXPECT_TRUE(HP().MainWindowShown());
  EXPECT_FALSE(Program.IpToolPresent);
  EXPECT_EQ(Program.DisplayMode, -1);

  // The opening sound, two seconds of silence, then the title tune.
  std::int64_t effectAt = -1, tuneAt = -1;
  for (const auto& s : HP().Sounds()) {
    if (s.kind == Kind::Wav && s.path == Program.ProgramFolder + "Tav_Wave/TAV_W20.wav") effectAt = s.atMs;
    if (s.kind == Kind::MusicPlay && s.path == Program.ProgramFolder + "tav_midi/TAV_M02.mid") tuneAt = s.atMs;
  }
  ASSERT_GE(effectAt, 0);
  EXPECT_EQ(tuneAt - effectAt, 2000);

  int left = 0, top = 0;
  HP().MainWindowPosition(left, top);
  EXPECT_EQ(Program.WindowLeft, left);
  EXPECT_EQ(Program.WindowTop, top);
}

// The opening's two seconds count from the program's start: time spent loading is
// part of them, not added to them.
TEST_F(StartupTest, TheOpeningCountsItsTwoSecondsFromTheStart) {
  HP().Sleep(90);   // the program took this long to come up to the title
  Main();
  std::int64_t effectAt = -1, tuneAt = -1;
  for (const auto& s : HP().Sounds()) {
    if (s.kind == Kind::Wav && s.path == Program.ProgramFolder + "Tav_Wave/TAV_W20.wav") effectAt = s.atMs;
    if (s.kind == Kind::MusicPlay) tuneAt = s.atMs;
  }
  EXPECT_EQ(effectAt, 90);
  EXPECT_EQ(tuneAt, 2000);
  EXPECT_TRUE(HP().MainWindowShown());
}

TEST_F(StartupTest, EscapeEndsWithoutSaving) {
  SaveSettings();  // an existing file from an earlier run
  const std::string before = ReadAll(Program.ProgramFolder + "TAV.ini");

  plat::HeadlessPlatform::Input esc;
  esc.kind = plat::HeadlessPlatform::Input::Kind::Key;
  esc.key = 27;
  esc.atMs = 5000;
  HP().QueueInput(esc);
  EXPECT_EQ(RunProgram(), 0);

  EXPECT_TRUE(HP().QuitRequested());
  EXPECT_TRUE(HP().MainWindowClosed());
  EXPECT_GE(HP().NowMs(), 5000);
  EXPECT_EQ(User.Purse, 10000);  // the start bonus, in memory only
  EXPECT_EQ(ReadAll(Program.ProgramFolder + "TAV.ini"), before);
  EXPECT_EQ(HP().Sounds().back().kind, Kind::MusicClose);
}

TEST_F(StartupTest, NetTimeCountsSecondsAndWraps) {
  HP().QueueMessageBoxAnswer(plat::MsgResult::Ok);
  HP().QueueMessageBoxAnswer(plat::MsgResult::Cancel);  // no file needed here
  Main();
  Net.NetTicks = 0;
  const std::int64_t start = HP().NowMs();
  while (HP().NowMs() < start + 3000) HP().WaitForEvents(1000);
  EXPECT_EQ(Net.NetTicks, 3);

  Net.NetTicks = 1000;
  const std::int64_t later = HP().NowMs();
  while (HP().NowMs() < later + 1000) HP().WaitForEvents(1000);
  EXPECT_EQ(Net.NetTicks, 0);
}

}  // namespace
