#include "flow/PopupMenu.h"

#include <string>

#include "common/State.h"
#include "core/Settings.h"
#include "flow/Title.h"
#include "media/Display.h"
#include "media/Sound.h"
#include "screens/RecordPanel.h"

namespace {

bool gIpDetailsEnabled = true;
// The whole sizes the menu offers by name; larger screens have "最大" for more.
constexpr int kLargestChosenSize = 3;

plat::MenuItem Command(int id, const std::string& caption) {
  plat::MenuItem item;
  item.id = id;
  item.caption = caption;
  return item;
}

plat::MenuItem Separator() { return Command(-1, "-"); }

plat::MenuItem Submenu(const std::string& caption, std::vector<plat::MenuItem> items) {
  plat::MenuItem item = Command(-1, caption);
  item.submenu = std::move(items);
  return item;
}

plat::MenuItem Check(int id, const std::string& caption, bool checked, bool radio) {
  plat::MenuItem item = Command(id, caption);
  item.checkable = true;
  item.checked = checked;
  item.radio = radio;
  return item;
}

// The window sizes: the largest that fits the screen comfortably (the default, and
// what follows the player to a larger screen), and each whole size up to three times
// as far as it fits; full screen's smooth fill beside them.
plat::MenuItem WindowSizeMenu() {
  plat::Platform& p = plat::P();
  const int chosen = p.WindowSize();
  const int largest = p.LargestWindowSize();
  std::vector<plat::MenuItem> items;
  items.push_back(Check(kMenuWindowSize, "最大 (" + std::to_string(largest) + "倍)", chosen == 0, true));
  for (int size = 1; size <= kLargestChosenSize; ++size) {
    plat::MenuItem item = Check(kMenuWindowSize + size, std::to_string(size) + "倍", chosen == size, true);
    item.enabled = size <= largest || chosen == size;
    items.push_back(item);
  }
  items.push_back(Separator());
  items.push_back(Check(kMenuSmoothFill, "全画面はなめらかに", p.SmoothFill(), false));
  return Submenu("画面サイズ", std::move(items));
}

// Opens a page of the game's own in the desktop's browser; where the desktop has no
// program that opens it, the player is told where the page is, to open it himself.
void OpenPage(const std::string& path, const std::string& title) {
  if (plat::P().OpenDocument(path)) return;
  plat::P().MessageBox("このページを開くプログラムが見つかりませんでした。\nページは次の場所にあります:\n" + path,
                       title, plat::MsgIcon::Information, plat::MsgButtons::Ok);
}

}  // namespace

void ToggleSoundItem(int k) {
  bool* const marks[3] = {&SoundChecks.Midi, &SoundChecks.Wave, &SoundChecks.Voice};
  if (k < 0 || k > 2) return;
  *marks[k] = !*marks[k];
  User.MidiOn = SoundChecks.Midi ? 1 : 0;
  User.WaveOn = SoundChecks.Wave ? 1 : 0;
  User.VoiceOn = SoundChecks.Voice ? 1 : 0;
  SaveSettings();
}

std::vector<plat::MenuItem> BuildPopupMenu() {
  plat::MenuItem ipDetails = Command(kMenuIpDetails, "IP詳細");
  ipDetails.enabled = gIpDetailsEnabled;
  const int speed = User.SpeedSetting;
  return {
      Command(kMenuFirstScreen, "始めの画面"),
      Separator(),
      Submenu("サウンド", {Check(kMenuSoundMidi, "MIDI", SoundChecks.Midi, false),
                          Check(kMenuSoundMidi + 1, "WAVE", SoundChecks.Wave, false),
                          Check(kMenuSoundMidi + 2, "VOICE", SoundChecks.Voice, false)}),
      Submenu("スピード", {Check(kMenuSpeedFast, "速い", speed == 0, true),
                          Check(kMenuSpeedFast + 1, "普通", speed == 1, true),
                          Check(kMenuSpeedFast + 2, "遅い", speed == 2, true)}),
      Command(kMenuScreenSwitch, "画面切換"),
      WindowSizeMenu(),
      Separator(),
      Submenu("IP", {ipDetails, Command(kMenuMaker, "Penrosoft")}),
      Separator(),
      Command(kMenuClearAverage, "平均点クリア"),
      Command(kMenuHelp, "ヘルプ"),
      Command(kMenuExit, "終了"),
  };
}

void RunPopupCommand(int id) {
  switch (id) {
    case kMenuFirstScreen:
      ShowTitle();
      break;
    case kMenuScreenSwitch:
      ToggleFullScreen();
      break;
    case kMenuClearAverage:
      // Games played and the best score stay: only the average starts again.
      User.AverageSum = 0;
      User.AverageGames = 0;
      if (Flow.ScreenState == Screen::Title) DrawRecordPanel();
      break;
    case kMenuHelp:
      OpenPage(Program.ProgramFolder + "tav_HELP/help.htm", "ヘルプ");
      break;
    case kMenuExit:
      SaveSettings();
      EndProgram();
      break;
    case kMenuSoundMidi:
    case kMenuSoundMidi + 1:
    case kMenuSoundMidi + 2:
      ToggleSoundItem(id - kMenuSoundMidi);
      break;
    case kMenuSpeedFast:
    case kMenuSpeedFast + 1:
    case kMenuSpeedFast + 2:
      // Takes effect with the next throw; the file gets it the next time it is written.
      User.SpeedSetting = id - kMenuSpeedFast;
      break;
    case kMenuIpDetails:
      // No network configuration viewer exists to run here; start-up keeps the item
      // disabled, so this is never chosen.
      break;
    case kMenuMaker:
      OpenPage(Program.ProgramFolder + "tav_HELP/about.htm", "Penrosoft");
      break;
    case kMenuWindowSize:
    case kMenuWindowSize + 1:
    case kMenuWindowSize + 2:
    case kMenuWindowSize + 3:
      // 0 is the largest that fits; the platform remembers the choice for the next run.
      plat::P().SetWindowSize(id - kMenuWindowSize);
      break;
    case kMenuSmoothFill:
      plat::P().SetSmoothFill(!plat::P().SmoothFill());
      break;
    default:
      break;
  }
}

void ShowPopupMenu() {
  const int id = plat::P().PopupMenu(BuildPopupMenu());
  if (id >= 0) RunPopupCommand(id);
}

void WindowMouseDown(int button, int /*shift*/, int /*x*/, int /*y*/) {
  // A press while the ball rolls would stop it in mid-lane behind the menu.
  if (Ball.Rolling) return;
  if (button == 2)
    ShowPopupMenu();
  else if (button == 1)
    plat::P().BeginWindowDrag();
}

void SetIpDetailsEnabled(bool on) { gIpDetailsEnabled = on; }
