#include "flow/Startup.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "common/Clock.h"
#include "common/State.h"
#include "core/GameData.h"
#include "core/Settings.h"
#include "flow/PopupMenu.h"
#include "flow/Title.h"
#include "media/Display.h"
#include "media/Sound.h"
#include "net/Chat.h"
#include "net/Client.h"
#include "platform/Platform.h"
#include "screens/Canvas.h"
#include "screens/Sheets.h"
#include "throw/Rack.h"

namespace {

constexpr int kEscapeKey = 27;
// How long the opening lasts before the title shows.
constexpr std::int64_t kOpeningMs = 2000;

void RegisterInputHandlers() {
  plat::InputHandlers handlers;
  handlers.canvasMouseMove = BackMouseMove;
  handlers.canvasMouseDown = BackMouseDown;
  handlers.windowMouseDown = WindowMouseDown;
  // Esc ends the program at once from anywhere, even while the chat box has the
  // focus, and saves nothing: whatever changed since the last save is dropped.
  handlers.windowKeyDown = [](int keyCode) {
    if (keyCode == kEscapeKey) ShutDown();
  };
  handlers.chatKeyDown = ChatBoxKeyDown;
  // Closing the window through the window system leaves like Esc does.
  handlers.windowClosed = [] { ShutDown(); };
  plat::P().SetInputHandlers(std::move(handlers));
}

}  // namespace

void ChatBoxKeyDown(int& keyCode, int shift) {
  const int character = User.PlayerCharacter;
  const bool own = character >= 0 && character < kRosterSize;
  const std::string name = User.PlayerName, rosterName = own ? Roster.RosterName[character] : std::string();
  ChatKeyDown(keyCode, shift);
  if (User.PlayerName != name || (own && Roster.RosterName[character] != rosterName)) SaveSettings();
}

void NetTimeTick() {
  Net.NetTicks += 1;
  if (Net.NetTicks > 1000) Net.NetTicks = 0;
  // A wait shown on screen counts down wherever the game is (the thrower sees his own
  // countdown while he aims).
  net::TickWaitDisplay();
}

void Main() {
  plat::Platform& p = plat::P();

  // There is no network configuration viewer to offer on this system.
  Program.IpToolPresent = false;

  // The window is prepared while it is still hidden.
  Program.DisplayMode = -1;
  Program.ProgramFolder = p.ProgramFolder();
  RegisterInputHandlers();
  p.StartTimer(1000, NetTimeTick);

  // Sheets and their masks; a missing picture only leaves its sheet black.
  LoadSheets();
  Blt(Back(), 0, 0, kCanvasW, kCanvasH, Pics.BACK_Moto, 0, 0, Rop::SrcCopy);

  if (!Program.IpToolPresent) SetIpDetailsEnabled(false);

  LetEventsRun();
  InitGameData();
  SetUpRack();
  LoadSettings();  // may ask about the settings file first
  LetEventsRun();

  ShowTitle();

  // The opening sound plays while nothing is on screen yet; the title tune follows.
  // The two seconds of the opening count from the program's start, so that loading
  // the sheets and the records happens within them rather than before them.
  PlayEffect(kSfxOpening);
  WaitMs(static_cast<int>(std::max<std::int64_t>(0, kOpeningMs - p.NowMs())));
  PlayMusic(kTuneTitle);

  p.ShowMainWindow();
  p.MainWindowPosition(Program.WindowLeft, Program.WindowTop);

  Ball.Dragging = false;
  Ball.DragCounter = 0;
  Ball.BallHook = 0;
}

int RunProgram() {
  Main();
  while (!plat::P().QuitRequested()) plat::P().WaitForEvents(1000);
  return 0;
}
