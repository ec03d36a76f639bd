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

// The effects, by number (Tav_Wave/TAV_Wnn.wav), named after when they play.
enum Sfx : int {
  kSfxAllPins = 0,         // all ten pins fall in a pin action
  kSfxRoll = 1,            // the ball starts rolling
  kSfxPinTap = 2,          // a gutter, one or two pins, each step of a late fall
  kSfxPins = 3,            // three to nine pins fall
  kSfxBanner = 4,          // after every ball, before the banner slides in
  kSfxAddressClick = 5,    // any click on the client's host-address screen
  kSfxChoose = 6,          // a title item is chosen, a lobby opens
  kSfxClick = 8,           // a record icon, the name box, a seat kind, START
  kSfxTitle = 9,           // the title screen is shown
  kSfxBlip = 10,           // each talking letter; a local game set up; Enter in the chat
  kSfxFace = 11,           // a face clicked on the select screen
  kSfxWarning = 12,        // a warning box
  kSfxFanfare = 13,        // the end of a game; a prize won
  kSfxReady = 14,          // a human ball is ready to be aimed
  kSfxRelease = 15,        // the ball leaves the hand
  kSfxThreePinSplit = 16,  // a second ball clears a three-pin split
  kSfxFail = 17,           // a challenge frame failed
  kSfxBigFour = 18,        // a second ball clears the 4-6-7-10 split
  kSfxGutter = 19,         // a first ball knocks down no pin
  kSfxOpening = 20,        // start-up, two seconds before the title tune
  kSfxSplit = 21,          // before a second ball that faces a split
  kSfxFirstBall = 22,      // "1投目"
  kSfxSecondBall = 23,     // "2投目"
  kSfxThirdBall = 24,      // "3投目"
  kSfxTwoPinSplit = 25,    // a second ball clears a two-pin split
  kSfxSpareBonus = 44,     // before the bonus ball a spare in the tenth earns
};
// The tunes (tav_midi/TAV_Mnn.mid).
enum Tune : int {
  kTuneGame = 1,    // each frame of a game with the third seat occupied
  kTuneTitle = 2,   // start-up
};

void PlayEffect(int n);                 // Tav_Wave/TAV_Wnn.wav, n 0..49
void PlayVoice(int roster, int line);   // line 7 -> _1, line 8 -> _2; pauses 500 ms after starting
void PlayMusic(int n);                  // tav_midi/TAV_Mnn.mid, from its beginning, once
void StopMusic();
