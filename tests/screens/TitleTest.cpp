// The title screen's hover and clicks, and the canvas mouse dispatch of the other screens.
#include "ScreenFixture.h"

#include <filesystem>
#include <functional>
#include <fstream>

#include "common/TextCodec.h"
#include "core/GameData.h"
#include "flow/GameEnd.h"
#include "flow/Startup.h"
#include "flow/Title.h"
#include "media/Sound.h"

namespace {

const Pixel kMenuBack = Rgb(0, 0, 80);
const Pixel kRed = Rgb(255, 0, 0);
const Pixel kGrey = Rgb(128, 128, 128);

// Each test starts on the title with the game data initialised, character 5 locked, a plain
// background, the frame cells painted and three sound files present.
class TitleTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    InitGameData();
    SoundChecks = SoundMenuChecks{};
    Roster.RosterState[5] = 0;
    Fill(Pics.BACK_Moto, 0, 0, kCanvasW, kCanvasH, kMenuBack);
    // Frame cells: the stencils have a white top line, the coloured frames a coloured
    // top line over white.
    for (int cell : {0, 132}) Fill(Pics.Pic_Etc, 389, cell, 234, 1, kWhite);
    // Cells lie 33 rows apart at x 389 and are 234 wide. Cells 33, 99, 165 and 198 are filled
    // white, then given a red or grey top line, so one pixel of a frame's top edge tells its
    // colour.
    for (int cell : {33, 99, 165, 198}) Fill(Pics.Pic_Etc, 389, cell, 234, 33, kWhite);
    for (int cell : {33, 165}) Fill(Pics.Pic_Etc, 389, cell, 234, 1, kRed);
    for (int cell : {99, 198}) Fill(Pics.Pic_Etc, 389, cell, 234, 1, kGrey);
    // Each file holds just the four bytes RIFF; the tests look only at the names of the sounds
    // played.
    for (int n : {5, 6, 8}) MakeFile("Tav_Wave/TAV_W0" + std::to_string(n) + ".wav");
    ShowTitle();
    HP().ClearSounds();
  }

  static void MakeFile(const std::string& relative) {
    const std::string path = Program.ProgramFolder + relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "RIFF";
  }

  static std::vector<std::string> SoundNames() {
    std::vector<std::string> names;
    for (const auto& e : HP().Sounds()) names.push_back(std::filesystem::path(e.path).filename().string());
    return names;
  }

  static void ClickAt(int x, int y) {
    BackMouseMove(0, 0, x, y);
    BackMouseDown(1, 0, x, y);
  }
};

TEST_F(TitleTest, ShowTitleEmptiesTheSeatsAndSetsTheHitRows) {
  EXPECT_EQ(Flow.ScreenState, Screen::Title);
  EXPECT_EQ(Flow.TurnSeat, -1);
  EXPECT_EQ(Flow.LastMenuHighlight, -1);
  // Hit rows start at y 115 and are 39 apart, so row 7 starts at 388.
  EXPECT_EQ(Flow.MenuTop[7], 115 + 39 * 7);
  EXPECT_EQ(Seats.SeatPick[2], -1);
  EXPECT_FALSE(HP().ChatBoxState().visible);
  EXPECT_FALSE(HP().ChatBoxState().enabled);
  EXPECT_EQ(HP().ChatBoxState().top, 400);
  EXPECT_EQ(HP().ChatBoxState().width, 294);
}

TEST_F(TitleTest, MouseMoveFindsMenuRowsNameBoxAndIcons) {
  struct Case {
    int x, y, hover;
  };
  // Menu rows are hit for x 334–565 from their top to less than 33 below it, so y 148 and 150
  // miss. The name box is item 200. Icons are 100 + row × 5 + column: each has a 26 × 26 hit
  // square at the top left of a 34 × 33 cell starting at (67, 266). So (228, 357) is column 4, row
  // 2, item 114, and (93, 292) falls just past icon 0.
  const Case cases[] = {
      {400, 155, 1},   {400, 150, -1},  {400, 148, -1},  {400, 116, 0},  {334, 120, 0},
      {333, 120, -1},  {566, 120, -1},  {565, 389, 7}, {420, 421, -1},  {150, 30, 200}, {33, 30, -1},
      {265, 44, 200},  {67, 266, 100},  {66, 266, -1},   {92, 291, 100}, {228, 357, 114},
      {93, 292, -1},
  };
  for (const Case& c : cases) {
    BackMouseMove(0, 0, c.x, c.y);
    EXPECT_EQ(Flow.HoverItem, c.hover) << c.x << "," << c.y;
  }
}

TEST_F(TitleTest, RedFrameFollowsTheMenuRowsAndStaysWhenTheMouseLeaves) {
  BackMouseMove(0, 0, 400, 155);
  EXPECT_EQ(Flow.LastMenuHighlight, 1);
  // Row 1's frame top is 115 + 38 = 153, one pixel above its hit area, which starts at 154.
  EXPECT_EQ(VisibleFrame().At(400, 153), kRed) << "frames step by 38";
  EXPECT_EQ(VisibleFrame().At(400, 160), kMenuBack);
  EXPECT_EQ(VisibleFrame().At(400, 115), kMenuBack);

  BackMouseMove(0, 0, 400, 150);   // between the rows: the frame stays
  EXPECT_EQ(VisibleFrame().At(400, 153), kRed);
  const int presents = HP().Presents();
  BackMouseMove(0, 0, 400, 160);   // back onto the same row: nothing is drawn again
  EXPECT_EQ(HP().Presents(), presents);

  BackMouseMove(0, 0, 400, 120);
  EXPECT_EQ(VisibleFrame().At(400, 115), kRed);
  EXPECT_EQ(VisibleFrame().At(400, 153), kMenuBack) << "the column is redrawn clean";
}

TEST_F(TitleTest, NameBoxFrameTurnsRedUnderTheMouse) {
  BackMouseMove(0, 0, 150, 30);
  // The name box frame's top edge is at y 12. Leaving the box draws the grey frame into the back
  // image only, so the shown frame stays red.
  EXPECT_EQ(VisibleFrame().At(100, 12), kRed);
  BackMouseMove(0, 0, 10, 10);
  EXPECT_EQ(BackImage().At(100, 12), kGrey);
  EXPECT_EQ(VisibleFrame().At(100, 12), kRed) << "the normal frame waits for the next refresh";
}

TEST_F(TitleTest, IconClickTakesAnOpenCharacterAndOnlyClicksForALockedOne) {
  Roster.RosterState[1] = 1;
  // Icon 5 is column 0 of the second icon row. The fixture locked its roster entry, so the click
  // only plays TAV_W08 and changes no character.
  ClickAt(66 + 34 * 0 + 5, 265 + 33 * 1 + 5);   // icon 5: locked
  EXPECT_EQ(User.PlayerCharacter, 0);
  EXPECT_EQ(SoundNames(), std::vector<std::string>{"TAV_W08.wav"});
  ClickAt(66 + 34 * 1 + 5, 265 + 5);            // icon 1: open
  EXPECT_EQ(User.PlayerCharacter, 1);
  EXPECT_EQ(User.PlayerName, Roster.RosterName[1]);
}

TEST_F(TitleTest, NameBoxClickOpensTheEntry) {
  User.PlayerCharacter = 1;
  ClickAt(150, 30);
  const auto& chat = HP().ChatBoxState();
  EXPECT_TRUE(chat.visible);
  EXPECT_TRUE(chat.enabled);
  EXPECT_TRUE(chat.focused);
  EXPECT_EQ(chat.text, Roster.RosterName[1]);
  EXPECT_EQ(SoundNames(), std::vector<std::string>{"TAV_W08.wav"});
}

TEST_F(TitleTest, MenuItemsSetTheGameKindAndStartTheirScreens) {
  for (int item = 0; item <= 2; ++item) {
    ShowTitle();
    Flow.NetRole = Role::Host;
    HP().ClearSounds();
    // Items 0, 1 and 2 set GameKind to the item number and reset the net role to local, even from
    // Host; the first sound is TAV_W06.
    ClickAt(400, 116 + 39 * item);
    EXPECT_EQ(static_cast<int>(Flow.GameKind), item);
    EXPECT_EQ(Flow.NetRole, Role::Local);
    ASSERT_FALSE(HP().Sounds().empty());
    EXPECT_EQ(SoundNames().front(), "TAV_W06.wav");
  }
}

TEST_F(TitleTest, RankingOpensAndItsOkButtonEndsBefore421) {
  ClickAt(400, 116 + 39 * 5);
  EXPECT_EQ(Flow.GameKind, GameMode::Ranking);
  EXPECT_EQ(Flow.ScreenState, Screen::Ranking);
  // Both (450, 421) and (400, 400) miss the OK button, while (450, 420) hits it even with mouse
  // button 2.
  BackMouseDown(1, 0, 450, 421);
  EXPECT_EQ(Flow.ScreenState, Screen::Ranking);
  BackMouseDown(1, 0, 400, 400);
  EXPECT_EQ(Flow.ScreenState, Screen::Ranking);
  BackMouseDown(2, 0, 450, 420);
  EXPECT_EQ(Flow.ScreenState, Screen::Title);
}

// The game in a web page cannot host: its server item is greyed in every drawing of the
// menu column, never framed, and only says so in the status line.
TEST_F(TitleTest, AHostItemThatCannotHostIsGreyedNeverFramedAndOpensNoLobby) {
  // Row 3 as drawn, in 38-pixel steps from 115, ten pixels in.
  const int row = 115 + 38 * 3 + 10;
  // Greying halves each byte and adds 0x40 to it, so the background's 80 becomes 104 and each 0
  // becomes 64.
  const Pixel greyed = ((kMenuBack >> 1) & 0x7F7F7F) + 0x404040;
  EXPECT_EQ(VisibleFrame().At(400, row), kMenuBack) << "a copy that can host shows the item as painted";

  HP().SetHostingAvailable(false);
  ShowTitle();
  EXPECT_EQ(VisibleFrame().At(400, row), greyed);
  EXPECT_EQ(VisibleFrame().At(400, row - 38), kMenuBack);
  BackMouseMove(0, 0, 400, 116 + 39 * 2);
  EXPECT_EQ(VisibleFrame().At(400, row), greyed) << "the column redrawn for another frame keeps the grey";
  BackMouseMove(0, 0, 400, 116 + 39 * 3);
  // Hovering row 3 leaves the highlight on row 2, the last row framed.
  EXPECT_EQ(Flow.LastMenuHighlight, 2) << "the host item is never framed";
  EXPECT_EQ(VisibleFrame().At(400, 115 + 38 * 3), greyed);

  const Surface before = VisibleFrame();
  ClickAt(400, 116 + 39 * 3);
  EXPECT_EQ(Flow.ScreenState, Screen::Title);
  EXPECT_EQ(Flow.NetRole, Role::Local);
  int changed = 0;   // the status strip tells why
  for (int y = 371; y < 395; ++y)
    for (int x = 2; x < 295; ++x) changed += VisibleFrame().At(x, y) != before.At(x, y);
  EXPECT_GT(changed, 50);
}

TEST_F(TitleTest, OptionOpensThePopupMenuAndForgetsTheHover) {
  ClickAt(400, 116 + 39 * 6);
  EXPECT_EQ(HP().Menus().size(), 1u);
  EXPECT_EQ(Flow.HoverItem, -1);
  EXPECT_EQ(Flow.ScreenState, Screen::Title);
}

TEST_F(TitleTest, ClientItemListsTheRecentHostsSorted) {
  Chat.RecentHosts[0] = "b.example";
  Chat.RecentHosts[2] = "a.example";
  // The lobby waits for an address; the player gives up with BACK.
  HP().SetDeadlineMs(60000);
  HP().onIdle = [] {
    // The lobby keeps waiting inside ClickAt until the idle hook clicks BACK at (500, 400); the
    // deadline set above bounds that wait.
    if (Flow.ScreenState == Screen::ClientAddress) BackMouseDown(1, 0, 500, 400);
  };
  ClickAt(400, 116 + 39 * 4);
  HP().onIdle = nullptr;
  // Only entries 0 and 2 appear: unset slots are left out and the rest are sorted.
  EXPECT_EQ(HP().ChatItems(), (std::vector<std::string>{"a.example", "b.example"}));
  EXPECT_EQ(Flow.ScreenState, Screen::Title);
  EXPECT_EQ(SoundNames().front(), "TAV_W06.wav");
}

TEST_F(TitleTest, ExitWaitsSavesAndEnds) {
  const auto start = HP().NowMs();
  ClickAt(400, 116 + 39 * 7);
  // The exit waits at least 900 ms on the platform clock, then saves TAV.ini and asks to quit.
  EXPECT_GE(HP().NowMs() - start, 900);
  EXPECT_TRUE(std::filesystem::exists(Program.ProgramFolder + "TAV.ini"));
  EXPECT_TRUE(HP().QuitRequested());
}

TEST_F(TitleTest, ClickWithoutAMoveActsOnTheLastHover) {
  Flow.HoverItem = -1;
  // HoverItem was reset and no move came, so the click on the ranking row does nothing and plays
  // no sound.
  BackMouseDown(1, 0, 400, 116 + 39 * 5);
  EXPECT_EQ(Flow.ScreenState, Screen::Title);
  EXPECT_TRUE(HP().Sounds().empty());
}

TEST_F(TitleTest, ClientAddressScreenNextRemembersTheHostAndBackLeaves) {
  for (int i = 0; i < 6; ++i) Chat.RecentHosts[i] = "h" + std::to_string(i);
  Flow.ScreenState = Screen::ClientAddress;
  HP().ChatSetText("192.168.0.9");
  // NEXT at (340, 400) takes the entered text to the front of the recent hosts. The others move
  // down one, and the sixth, h5, is dropped.
  BackMouseDown(1, 0, 340, 400);
  EXPECT_EQ(Net.HostEntered, 1);
  EXPECT_EQ(Chat.RecentHosts[0], "192.168.0.9");
  EXPECT_EQ(Chat.RecentHosts[1], "h0");
  EXPECT_EQ(Chat.RecentHosts[5], "h4");
  BackMouseDown(1, 0, 10, 10);   // anywhere: only the click sound
  EXPECT_EQ(SoundNames(), (std::vector<std::string>{"TAV_W05.wav", "TAV_W05.wav"}));
  BackMouseDown(1, 0, 500, 400);
  EXPECT_EQ(Flow.ScreenState, Screen::Title);
}

TEST_F(TitleTest, HostLobbyAndResultsBackButtonsReturnToTheTitle) {
  for (Screen state : {Screen::HostLobby, Screen::Results}) {
    Flow.ScreenState = state;
    BackMouseDown(1, 0, 500, 391);
    EXPECT_EQ(Flow.ScreenState, Screen::Title) << static_cast<int>(state);
  }
}

TEST_F(TitleTest, ButtonBarFramesTheHoveredButtonRed) {
  Flow.ScreenState = Screen::HostLobby;
  BackMouseMove(0, 0, 340, 400);
  // The buttons' top frame lines are at y 389, so x 340 and x 460 read the frames of two different
  // buttons.
  EXPECT_EQ(VisibleFrame().At(340, 389), kRed);
  EXPECT_EQ(VisibleFrame().At(460, 389), kGrey);
  BackMouseMove(0, 0, 340, 300);   // off the bar: the last hovered stays red
  EXPECT_EQ(VisibleFrame().At(340, 389), kRed);
  BackMouseMove(0, 0, 460, 421);
  // (460, 421) is still on the bar: the second button turns red and the first goes back to grey.
  EXPECT_EQ(VisibleFrame().At(340, 389), kGrey);
  EXPECT_EQ(VisibleFrame().At(460, 389), kRed);
  Flow.ScreenState = Screen::Composing;            // a screen being drawn ignores the mouse
  BackMouseMove(0, 0, 340, 400);
  EXPECT_EQ(VisibleFrame().At(460, 389), kRed);
}

// The name box opened on the title and left without Enter goes away with the title:
// every screen that has no use for it hides it.
TEST_F(TitleTest, NameBoxIsHiddenOnEveryScreenThatHasNoUseForIt) {
  struct Case {
    const char* what;
    std::function<void()> go;
  } cases[] = {
      {"FREE GAME", [] { ClickAt(400, 116 + 39 * 0); }},
      {"STORY MODE", [] { ClickAt(400, 116 + 39 * 1); }},
      {"the challenge", [] { ClickAt(400, 116 + 39 * 2); }},
      {"RANKING", [] { ClickAt(400, 116 + 39 * 5); }},
      {"the results", [] { ShowResults(); }},
  };
  for (const Case& c : cases) {
    ShowTitle();
    ClickAt(150, 30);
    ASSERT_TRUE(HP().ChatBoxState().visible) << c.what;
    c.go();
    EXPECT_NE(Flow.ScreenState, Screen::Title) << c.what;
    EXPECT_FALSE(HP().ChatBoxState().visible) << c.what;
    EXPECT_FALSE(HP().ChatBoxState().enabled) << c.what;
  }
}

// The user's own character and his name are kept in TAV.ini the moment they change.
TEST_F(TitleTest, TheUsersCharacterAndNameAreSavedAtOnce) {
  auto line = [](int n) {
    std::ifstream in(Program.ProgramFolder + "TAV.ini", std::ios::binary);
    std::string text;
    for (int i = 0; i < n && std::getline(in, text); ++i) {
    }
    if (!text.empty() && text.back() == '\r') text.pop_back();
    return text;
  };
  Roster.RosterState[1] = 1;
  ClickAt(66 + 34 * 1 + 5, 265 + 5);   // the open character 1
  EXPECT_EQ(line(22), " 1 ");

  ClickAt(150, 30);                    // the name box, then a name and Enter
  HP().ChatSetText("ＴＡＲＯ");
  int enter = 13;
  ChatBoxKeyDown(enter, 0);
  EXPECT_EQ(User.PlayerName, "ＴＡＲＯ");
  EXPECT_EQ(line(21), Utf8ToCp932("ＴＡＲＯ"));
}

}  // namespace
