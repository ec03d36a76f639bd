// Sound effects, voices and music by number.
#pragma once

// The live sound switches: the check marks of the popup menu's MIDI, WAVE and VOICE
// items. Every play operation reads them at the moment it is called.
struct SoundMenuChecks {
  bool Midi = true;
  bool Wave = true;
  bool Voice = true;
};
extern SoundMenuChecks SoundChecks;

void PlayEffect(int n);                 // Tav_Wave/TAV_Wnn.wav, n 0..49
void PlayVoice(int roster, int line);   // line 7 -> _1, line 8 -> _2; pauses 500 ms after starting
void PlayMusic(int n);                  // tav_midi/TAV_Mnn.mid, from its beginning, once
void StopMusic();
