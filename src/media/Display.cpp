#include "media/Display.h"

#include "common/Clock.h"
#include "common/State.h"
#include "media/Sound.h"
#include "platform/Platform.h"

void ToggleFullScreen() {
  // -1 (never switched) and 0 (window again) both go to full screen.
  Program.DisplayMode = Program.DisplayMode == 1 ? 0 : 1;
  if (Program.DisplayMode == 1) {
    plat::P().SetFullScreen(true);
    return;
  }
  // Leaving full screen puts the window back where it first opened: the platform
  // restores the window's own place and size when it gives the display back.
  plat::P().SetFullScreen(false);
  LetEventsRun();
}

void ShutDown() {
  StopMusic();
  EndProgram();
}

void EndProgram() {
  // Whatever happened to the display on the way, the desktop gets it back.
  if (Program.DisplayMode != -1) plat::P().SetFullScreen(false);
  plat::P().CloseMainWindow();
  plat::P().Quit();
  // The program ends from inside whatever was running (Esc during a game): title
  // state is the signal on which every running loop returns at once, so the game
  // unwinds to the event loop without scoring, prizes or saving.
  Flow.ScreenState = Screen::Title;
}
