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
      plat::P().OpenDocument(Program.ProgramFolder + "tav_HELP/help.htm");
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
      plat::P().OpenDocument(Program.ProgramFolder + "tav_HELP/about.htm");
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
  if (button == 2)
    ShowPopupMenu();
  else if (button == 1)
    plat::P().BeginWindowDrag();
}

void SetIpDetailsEnabled(bool on) { gIpDetailsEnabled = on; }
