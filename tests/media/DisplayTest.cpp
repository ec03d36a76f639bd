/*
 * Checks the full-screen switch and the ways out of the program against the headless platform.
 * Each test starts from ResetAllState and fresh SoundMenuChecks, so Program.DisplayMode begins at
 * -1 and the platform's full-screen flag follows each ToggleFullScreen call.
 */
#include "media/Display.h"

#include <gtest/gtest.h>

#include "common/State.h"
#include "media/Sound.h"
#include "support/Headless.h"

namespace {

using Kind = plat::HeadlessPlatform::SoundKind;

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    SoundChecks = SoundMenuChecks{};
  }
};

TEST_F(DisplayTest, ScreenSwitchAlternatesFromNeverUsed) {
  // -1 means the switch was never used; the first toggle goes to 1 (full screen) and later toggles
  // alternate between 0 and 1.
  ASSERT_EQ(Program.DisplayMode, -1);
  const int modes[] = {1, 0, 1, 0};
  for (int expected : modes) {
    ToggleFullScreen();
    EXPECT_EQ(Program.DisplayMode, expected);
    EXPECT_EQ(HP().FullScreen(), expected == 1);
  }
}

TEST_F(DisplayTest, EveryWayOutGivesTheDisplayBackAndEnds) {
  struct Case {
    int toggles;
    bool shutDown;  // ShutDown (stops the music) or EndProgram (leaves it)
  };
  // Toggle counts 0, 1 and 2 leave the display windowed, full screen and windowed again; every way
  // out must still end windowed, with the window closed and quit requested.
  const Case cases[] = {{0, true}, {1, true}, {2, false}, {1, false}};
  for (const auto& c : cases) {
    HP().Reset();
    ResetAllState();
    Flow.ScreenState = Screen::Aiming;  // in the middle of a throw
    for (int i = 0; i < c.toggles; ++i) ToggleFullScreen();
    if (c.shutDown) ShutDown(); else EndProgram();
    EXPECT_FALSE(HP().FullScreen());
    EXPECT_TRUE(HP().MainWindowClosed());
    EXPECT_TRUE(HP().QuitRequested());
    EXPECT_EQ(Flow.ScreenState, Screen::Title);  // running loops unwind
    bool stopped = false;
    for (const auto& s : HP().Sounds()) stopped |= s.kind == Kind::MusicStop;
    EXPECT_EQ(stopped, c.shutDown);
  }
}

}  // namespace
