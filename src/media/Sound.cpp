#include "media/Sound.h"

#include <string>

#include "common/Clock.h"
#include "common/State.h"
#include "platform/Platform.h"

SoundMenuChecks SoundChecks;

namespace {

// File numbers have at least two digits: effect 3 is "TAV_W03.wav".
std::string TwoDigits(int n) {
  std::string digits = std::to_string(n);
  if (n >= 0 && n < 10) digits.insert(0, "0");
  return digits;
}

}  // namespace

void PlayEffect(int n) {
  if (!SoundChecks.Wave) return;
  if (n < 0 || n >= 50) return;
  const std::string path = Program.ProgramFolder + "Tav_Wave/TAV_W" + TwoDigits(n) + ".wav";
  if (!plat::P().FileExists(path)) return;
  plat::P().PlayWav(path);
}

void PlayVoice(int roster, int line) {
  if (line != 7 && line != 8) return;
  const std::string path = Program.ProgramFolder + "Tav_Wave/TAV_V" + TwoDigits(roster) +
                           (line == 7 ? "_1.Wav" : "_2.Wav");
  if (!plat::P().FileExists(path) || !SoundChecks.Voice) return;
  plat::P().PlayWav(path);
  // The speaker's words stay on their own for a moment before the game goes on.
  WaitMs(500);
}

void PlayMusic(int n) {
  // With MIDI switched off a tune already playing goes on; only new ones are held back.
  if (!SoundChecks.Midi) return;
  StopMusic();
  const std::string path = Program.ProgramFolder + "tav_midi/TAV_M" + TwoDigits(n) + ".mid";
  if (plat::P().MusicOpen(path)) plat::P().MusicPlay();
  LetEventsRun();
}

void StopMusic() {
  plat::P().MusicStop();
  plat::P().MusicClose();
}
