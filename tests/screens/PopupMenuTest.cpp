// The popup menu's items and commands, answered through the headless menu script.
#include "ScreenFixture.h"

#include <filesystem>

#include "core/GameData.h"
#include "flow/PopupMenu.h"
#include "flow/Title.h"
#include "media/Sound.h"

namespace {

// The fixture starts in play with IP details enabled. TearDown turns them back on so a test that
// disables them does not carry that into later tests.
class PopupMenuTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    InitGameData();
    SoundChecks = SoundMenuChecks{};
    SetIpDetailsEnabled(true);
    Flow.ScreenState = Screen::Playing;
  }
  void TearDown() override { SetIpDetailsEnabled(true); }

  // Chooses the item with this caption in a menu popped up by the window's right button.
  static void Choose(const std::string& caption) {
    // The headless platform answers the next popup with the queued caption. Button 2, a right
    // press, is what pops the menu.
    HP().QueuePopupCaption(caption);
    WindowMouseDown(2, 0, 5, 5);
  }

  // Searches depth first through the submenus and returns the first item with the caption, or
  // nullptr.
  static const plat::MenuItem* Find(const std::vector<plat::MenuItem>& items, const std::string& caption) {
    for (const auto& item : items) {
      if (item.caption == caption) return &item;
      if (const auto* inner = Find(item.submenu, caption)) return inner;
    }
    return nullptr;
  }

  // The existence of the settings file in the program folder is how these tests tell that a save
  // happened.
  static bool SavedFile() { return std::filesystem::exists(Program.ProgramFolder + "TAV.ini"); }
};

// Wave off, speed 2 and IP details disabled should appear as marks. The top level keeps its order,
// with "-" as separators, and the sound, speed and size choices sit in submenus.
TEST_F(PopupMenuTest, MenuShowsItsItemsInOrderWithTheLiveMarks) {
  SoundChecks.Wave = false;
  User.SpeedSetting = 2;
  SetIpDetailsEnabled(false);
  WindowMouseDown(2, 0, 5, 5);
  ASSERT_EQ(HP().Menus().size(), 1u);
  const auto& items = HP().Menus()[0].items;
  std::vector<std::string> captions;
  for (const auto& item : items) captions.push_back(item.caption);
  EXPECT_EQ(captions, (std::vector<std::string>{"始めの画面", "-", "サウンド", "スピード", "画面切換", "画面サイズ", "-",
                                                "IP", "-", "平均点クリア", "ヘルプ", "終了"}));
  EXPECT_TRUE(Find(items, "MIDI")->checked);
  EXPECT_FALSE(Find(items, "WAVE")->checked);
  EXPECT_TRUE(Find(items, "VOICE")->checkable);
  EXPECT_FALSE(Find(items, "普通")->checked);
  EXPECT_TRUE(Find(items, "遅い")->checked);
  EXPECT_TRUE(Find(items, "遅い")->radio);
  EXPECT_FALSE(Find(items, "IP詳細")->enabled);
  EXPECT_TRUE(Find(items, "Penrosoft")->enabled);
}

// Each sound item flips its switch, updates the matching User field and saves at once; choosing it
// again flips it back.
TEST_F(PopupMenuTest, SoundItemsFlipTheirSwitchAndSaveAtOnce) {
  Choose("WAVE");
  EXPECT_FALSE(SoundChecks.Wave);
  EXPECT_TRUE(SoundChecks.Midi);
  EXPECT_EQ(User.WaveOn, 0);
  EXPECT_EQ(User.VoiceOn, 1);
  EXPECT_TRUE(SavedFile());
  Choose("WAVE");
  EXPECT_TRUE(SoundChecks.Wave);
}

// Choosing 速い sets speed 0 without saving. Reopening the menu shows the radio mark moved from 普通.
TEST_F(PopupMenuTest, SpeedRadioMovesWithoutSaving) {
  Choose("速い");
  EXPECT_EQ(User.SpeedSetting, 0);
  EXPECT_FALSE(SavedFile());
  WindowMouseDown(2, 0, 5, 5);
  EXPECT_TRUE(Find(HP().Menus().back().items, "速い")->checked);
  EXPECT_FALSE(Find(HP().Menus().back().items, "普通")->checked);
}

// Clearing resets only the average's sum and games, leaving games played and the best score. The
// canvas is redrawn only on the title screen, where the average box then reads ０００．０.
TEST_F(PopupMenuTest, ClearingTheAverageRedrawsOnlyOnTheTitle) {
  User.AverageSum = 1500;
  User.AverageGames = 10;
  User.GamesPlayed = 12;
  User.BestScore = 201;
  const Surface before = BackImage();
  Choose("平均点クリア");
  EXPECT_EQ(User.AverageSum, 0);
  EXPECT_EQ(User.AverageGames, 0);
  EXPECT_EQ(User.GamesPlayed, 12);
  EXPECT_EQ(User.BestScore, 201);
  EXPECT_EQ(BackImage().px, before.px) << "during a game only the values change";

  Flow.ScreenState = Screen::Title;
  User.AverageSum = 1500;
  User.AverageGames = 10;
  Choose("平均点クリア");
  EXPECT_EQ(ReadLine(BackImage(), 214 - 52, 194, 5, 20, 20), "０００．０");
}

TEST_F(PopupMenuTest, DocumentsOpenFromTheProgramFolder) {
  Choose("ヘルプ");
  Choose("Penrosoft");
  EXPECT_EQ(HP().OpenedDocuments(), (std::vector<std::string>{Program.ProgramFolder + "tav_HELP/help.htm",
                                                               Program.ProgramFolder + "tav_HELP/about.htm"}));
}

// A desktop without a program that opens pages: the player is told where the page is.
TEST_F(PopupMenuTest, PagesWithoutAnOpenerSayWhereThePageIs) {
  HP().SetDocumentOpener(false);
  Choose("ヘルプ");
  ASSERT_EQ(HP().Boxes().size(), 1u);
  EXPECT_NE(HP().Boxes()[0].text.find(Program.ProgramFolder + "tav_HELP/help.htm"), std::string::npos)
      << HP().Boxes()[0].text;
  Choose("Penrosoft");
  ASSERT_EQ(HP().Boxes().size(), 2u);
  EXPECT_NE(HP().Boxes()[1].text.find(Program.ProgramFolder + "tav_HELP/about.htm"), std::string::npos);
  // Where a program opens it, nothing more is said.
  HP().SetDocumentOpener(true);
  Choose("ヘルプ");
  EXPECT_EQ(HP().Boxes().size(), 2u);
}

// With a largest size of 2, the 3倍 item is disabled. Choosing it leaves the size at 2, and the
// largest item sets size 0.
TEST_F(PopupMenuTest, WindowSizeItemsOfferWhatFitsAndChooseIt) {
  HP().SetLargestWindowSize(2);
  WindowMouseDown(2, 0, 5, 5);
  const auto items = HP().Menus().back().items;
  const auto* largest = Find(items, "最大 (2倍)");
  ASSERT_NE(largest, nullptr);
  EXPECT_TRUE(largest->checked);   // the default
  EXPECT_TRUE(largest->radio);
  EXPECT_TRUE(Find(items, "1倍")->enabled);
  EXPECT_TRUE(Find(items, "2倍")->enabled);
  EXPECT_FALSE(Find(items, "3倍")->enabled);   // does not fit this screen
  EXPECT_FALSE(Find(items, "全画面はなめらかに")->checked);

  Choose("2倍");
  EXPECT_EQ(HP().WindowSize(), 2);
  Choose("3倍");
  EXPECT_EQ(HP().WindowSize(), 2);
  Choose("最大 (2倍)");
  EXPECT_EQ(HP().WindowSize(), 0);
  Choose("全画面はなめらかに");
  EXPECT_TRUE(HP().SmoothFill());
  Choose("全画面はなめらかに");
  EXPECT_FALSE(HP().SmoothFill());
}

// A disabled item chosen from the script changes neither the screen state nor the opened
// documents.
TEST_F(PopupMenuTest, DisabledIpDetailsCannotBeChosen) {
  SetIpDetailsEnabled(false);
  Choose("IP詳細");
  EXPECT_EQ(Flow.ScreenState, Screen::Playing);
  EXPECT_TRUE(HP().OpenedDocuments().empty());
}

TEST_F(PopupMenuTest, FirstScreenAbandonsTheGame) {
  Choose("始めの画面");
  EXPECT_EQ(Flow.ScreenState, Screen::Title);
}

TEST_F(PopupMenuTest, ScreenSwitchTogglesFullScreen) {
  Choose("画面切換");
  EXPECT_TRUE(HP().FullScreen());
  Choose("画面切換");
  EXPECT_FALSE(HP().FullScreen());
}

TEST_F(PopupMenuTest, ExitSavesAndEnds) {
  Choose("終了");
  EXPECT_TRUE(SavedFile());
  EXPECT_TRUE(HP().QuitRequested());
}

// Button 1 starts a window drag; button 4 neither drags nor pops a menu.
TEST_F(PopupMenuTest, LeftPressDragsTheWindowAndOtherButtonsDoNothing) {
  WindowMouseDown(1, 0, 5, 5);
  EXPECT_EQ(HP().WindowDrags(), 1);
  WindowMouseDown(4, 0, 5, 5);
  EXPECT_EQ(HP().WindowDrags(), 1);
  EXPECT_TRUE(HP().Menus().empty());
}

}  // namespace
