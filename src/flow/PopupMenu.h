// The hidden popup menu "GAME" of the main window and the window's own mouse press.
#pragma once

#include <vector>

#include "platform/Platform.h"

// Ids the menu reports back (the menu is rebuilt from the live state each time it opens).
enum PopupMenuId {
  kMenuFirstScreen = 0,     // 始めの画面
  kMenuScreenSwitch = 4,    // 画面切換
  kMenuClearAverage = 8,    // 平均点クリア
  kMenuHelp = 9,            // ヘルプ
  kMenuExit = 10,           // 終了
  kMenuSoundMidi = 20,      // サウンド: MIDI, WAVE, VOICE are 20, 21, 22
  kMenuSpeedFast = 30,      // スピード: 速い, 普通, 遅い are 30, 31, 32
  kMenuIpDetails = 40,      // IP: IP詳細
  kMenuMaker = 41,          // IP: Penrosoft
  kMenuWindowSize = 50,     // 画面サイズ: 最大, 1倍, 2倍, 3倍 are 50, 51, 52, 53
  kMenuSmoothFill = 59,     // 画面サイズ: 全画面はなめらかに
};

// Pops the menu up at the mouse and runs the chosen command.
void ShowPopupMenu();
// A press on the window outside the canvas: the right button opens the menu, the left
// one starts dragging the borderless window.
void WindowMouseDown(int button, int shift, int x, int y);
// The sound item k (0 MIDI, 1 WAVE, 2 VOICE): flips its check mark, copies the marks
// into the user's record and saves the settings.
void ToggleSoundItem(int k);
// Start-up disables "IP詳細" where there is no network configuration viewer.
void SetIpDetailsEnabled(bool on);

// The menu as it would pop up now, and the command behind an id.
std::vector<plat::MenuItem> BuildPopupMenu();
void RunPopupCommand(int id);
