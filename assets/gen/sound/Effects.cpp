/*
 * Builds each numbered game sound from the synth pieces: deck noises, interface blips, fanfares
 * and announcer calls. Each maker places short buffers at offsets in seconds with MixInto, which
 * grows the target, so most start from an empty Buffer. Most end with Normalize, so absolute gains
 * only set the balance between layers. MakeEffect maps a number to its maker, and EffectNumbers
 * lists exactly the numbers MakeEffect has a case for.
 */
#include "Effects.h"

#include <cmath>

#include "Voices.h"

namespace snd {
namespace {

// --- the deck -------------------------------------------------------------------------------

// Pins crashing: the ball's impact, then `pins` knocks spread over `spread` seconds
// (dense at first), then pins rattling on the deck and in the pit.
Buffer PinCrash(int pins, double spread, float impact, unsigned seed) {
  // One noise stream drives both timing loops, so the seed fixes where every knock and rattle
  // lands.
  Noise n(seed);
  // Gives the crash a floor of 0.2 s; the later mixes extend it.
  Buffer b = Silence(0.2);
  MixInto(b, Thud(70, 0.35, impact), 0);
  MixInto(b, NoiseBurst(0.5, 200, 4500, 0.12 + 0.02 * pins, 0.25f * impact + 0.02f * pins, seed + 1), 0.005);
  for (int k = 0; k < pins; ++k) {
    // Knocks bunch near the start. With 16 pins and a 0.45 s spread, knock 8 lands near 0.008 +
    // 0.5^1.6·0.45 ≈ 0.156 s, plus up to 0.02 s of jitter.
    const double t = 0.008 + std::pow(double(k) / std::max(1, pins), 1.6) * spread + 0.02 * n.Unit();
    // Each knock gets its own seed, and later knocks are quieter, falling from 0.55 toward 0.30.
    MixInto(b, PinHit(seed * 31 + unsigned(k), 0.55f - 0.25f * float(k) / float(pins + 1)), t);
  }
  const int rattles = pins * 2;
  for (int k = 0; k < rattles; ++k) {
    // Rattles begin after 60% of the spread. Later ones may scatter further, up to 0.9 s beyond
    // that.
    const double t = spread * 0.6 + 0.9 * n.Unit() * (0.4 + 0.6 * double(k) / rattles);
    MixInto(b, PinHit(seed * 57 + unsigned(k) + 500, 0.12f * (1.0f - float(k) / float(rattles + 2))), t);
  }
  FadeOut(b, 0.15);
  Normalize(b, 0.92f);
  return b;
}

Buffer Roll() {
  // A heavy ball rumbling over wood: low noise, wobbling with the ball's turn.
  Noise n(11);
  Buffer b(Samples(2.6));
  double brown = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    // A leaky sum of white noise with 0.995 feedback gives a deep rumble, which the 180 Hz
    // low-pass darkens further.
    brown = brown * 0.995 + n.White() * 0.05;
    b[i] = float(brown);
  }
  LowPass(b, 180);
  Buffer hiss = NoiseBurst(2.6, 1500, 5000, 0, 0.05f, 12);
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = double(i) / kRate;
    // The wobble's rate is the derivative of 7t−t², so it slows from 7 Hz at the start to about
    // 1.8 Hz at 2.6 s. Gain swings between 0.5 and 1.0.
    const double wobble = 0.75 + 0.25 * std::sin(2 * M_PI * (7.0 - t) * t);
    // Fades in over 0.15 s and holds, then after 1.6 s decays with a 0.4 s time constant.
    const double env = std::min(1.0, t / 0.15) * (t > 1.6 ? std::exp(-(t - 1.6) / 0.4) : 1.0);
    b[i] = float((b[i] * 6 + hiss[i]) * wobble * env);
  }
  // Normalizing before the fade keeps the peak at 0.7 while the tail still ends at zero.
  Normalize(b, 0.7f);
  FadeOut(b, 0.2);
  return b;
}

Buffer Release() {
  Buffer b = Thud(85, 0.3, 0.9f);
  MixInto(b, NoiseBurst(0.45, 300, 2500, 0.2, 0.25f, 15), 0.03);
  Normalize(b, 0.85f);
  return b;
}

Buffer Sweep() {
  // The deck sweep coming down: a mechanical whoosh and a clunk.
  Buffer b = NoiseBurst(0.05, 2000, 8000, 0.01, 0.4f, 41);
  Noise n(42);
  Buffer whoosh(Samples(0.55));
  double y = 0;
  for (size_t i = 0; i < whoosh.size(); ++i) {
    const double t = double(i) / kRate;
    // The cutoff falls from 3300 Hz at the start to about 630 Hz at 0.55 s, so the whoosh darkens
    // as it passes.
    const double cutoff = 3000 * std::exp(-t * 4) + 300;
    const double a = 1 - std::exp(-2 * M_PI * cutoff / kRate);
    y += a * (n.White() - y);
    // A half-sine hump shapes the whoosh's loudness over its 0.55 s.
    whoosh[i] = float(y * std::sin(M_PI * t / 0.55) * 0.8);
  }
  MixInto(b, whoosh, 0.02);
  MixInto(b, Thud(110, 0.18, 0.6f), 0.5);
  Normalize(b, 0.8f);
  return b;
}

Buffer GutterBall() {
  // The sorry sound of a first ball that felled nothing: a sliding "bwomp".
  Buffer b = Glide(330, 82, 0.75, Wave::Triangle, 0.5, 0.7f);
  // A sine 6 Hz above the triangle, at half its level, beats against it.
  MixInto(b, Glide(336, 84, 0.75, Wave::Sine, 0.5, 0.35f), 0);
  Buffer rumble = NoiseBurst(0.9, 60, 300, 0.4, 0.4f, 19);
  MixInto(b, rumble, 0.05);
  Normalize(b, 0.85f);
  return b;
}

// --- interface sounds -----------------------------------------------------------------------------

Buffer Click(double hz, double seconds) {
  Buffer b = Tone(hz, seconds, Wave::Sine, 0.001, seconds * 0.3, 0.8f);
  // The click's noise seed comes from its pitch, so clicks of different pitch get different noise.
  MixInto(b, NoiseBurst(0.004, 2000, 9000, 0.001, 0.4f, unsigned(hz)), 0);
  Normalize(b, 0.7f);
  return b;
}

Buffer SelectChime() {
  Buffer b = Tone(NoteHz(81), 0.09, Wave::Triangle, 0.002, 0.05, 0.6f);
  MixInto(b, Tone(NoteHz(88), 0.22, Wave::Triangle, 0.002, 0.08, 0.6f), 0.07);
  MixInto(b, Bell(NoteHz(100), 0.25, 0.15f), 0.07);
  Normalize(b, 0.75f);
  return b;
}

Buffer Pop() {
  Buffer b = Glide(500, 1000, 0.07, Wave::Sine, 0.03, 0.8f);
  Normalize(b, 0.7f);
  return b;
}

Buffer Blip() {
  Buffer b = Tone(1400, 0.025, Wave::Square, 0.002, 0.012, 0.3f);
  LowPass(b, 5000);
  Normalize(b, 0.35f);
  return b;
}

Buffer Pick() {
  Buffer b = Bell(NoteHz(76), 0.18, 0.6f);
  MixInto(b, Bell(NoteHz(83), 0.3, 0.6f), 0.06);
  Normalize(b, 0.75f);
  return b;
}

Buffer Buzzer() {
  Buffer b = Tone(160, 0.35, Wave::Square, 0.005, 0, 0.4f);
  // Two square waves 9 Hz apart beat into a harsh buzz, and the 1400 Hz low-pass takes the edge
  // off.
  MixInto(b, Tone(169, 0.35, Wave::Square, 0.005, 0, 0.4f), 0);
  LowPass(b, 1400);
  Normalize(b, 0.5f);
  return b;
}

Buffer ReadyDing() {
  Buffer b = Bell(NoteHz(84), 0.7, 0.7f);
  MixInto(b, Bell(NoteHz(91), 0.6, 0.25f), 0.0);
  Normalize(b, 0.7f);
  return b;
}

Buffer TitleJingle() {
  Buffer b;
  const int notes[] = {72, 76, 79, 84, 88};
  // Five bells 0.09 s apart, the last at 0.36 s, then a four-note chord at 0.5 s.
  for (int i = 0; i < 5; ++i) MixInto(b, Bell(NoteHz(notes[i]), 0.6, 0.5f), 0.09 * i);
  for (int n : {72, 76, 79, 84}) MixInto(b, Bell(NoteHz(n), 1.0, 0.3f), 0.5);
  Normalize(b, 0.8f);
  return b;
}

Buffer StartUp() {
  // A shimmering rise into a bright major chord.
  Buffer b;
  // Sixteen bells rise two semitones at a time from note 60 to 90, 0.045 s apart. The last starts
  // at 0.675 s, just before the brass chord and timpani at 0.72 s.
  for (int i = 0; i < 16; ++i) MixInto(b, Bell(NoteHz(60 + i * 2), 0.4, 0.25f), 0.045 * i);
  for (int n : {60, 67, 72, 76, 79}) MixInto(b, Brass(NoteHz(n), 1.0, 0.25f), 0.72);
  MixInto(b, Timpani(NoteHz(36), 0.9, 0.8f), 0.72);
  FadeOut(b, 0.3);
  Normalize(b, 0.85f);
  return b;
}

// --- fanfares and stings --------------------------------------------------------------------------

struct Note {
  // midi is the note number given to NoteHz. at is the start and len the length, both in seconds.
  int midi;
  double at, len;
};

// Each note also sounds an octave lower at half gain. Notes that share an at time form a chord.
Buffer BrassLine(std::initializer_list<Note> notes, float gain) {
  Buffer b;
  for (const Note& n : notes) {
    MixInto(b, Brass(NoteHz(n.midi), n.len, gain), n.at);
    MixInto(b, Brass(NoteHz(n.midi - 12), n.len, gain * 0.5f), n.at);
  }
  return b;
}

// Only 0, 1 and 2 pick the smaller fanfares; every other value falls to the last branch.
Buffer Fanfare(int size) {
  Buffer b;
  if (size == 0) {  // a two-pin split cleared
    b = BrassLine({{67, 0, 0.12}, {72, 0.13, 0.12}, {76, 0.26, 0.6}, {72, 0.26, 0.6}, {79, 0.26, 0.6}}, 0.35f);
    MixInto(b, Timpani(NoteHz(48), 0.6, 0.7f), 0.26);
  } else if (size == 1) {  // a three-pin split cleared
    b = BrassLine({{67, 0, 0.1}, {67, 0.11, 0.1}, {67, 0.22, 0.1}, {72, 0.34, 0.16}, {76, 0.52, 0.16},
                   {79, 0.7, 0.7}, {76, 0.7, 0.7}, {72, 0.7, 0.7}},
                  0.33f);
    MixInto(b, Timpani(NoteHz(43), 0.4, 0.6f), 0.34);
    MixInto(b, Timpani(NoteHz(48), 0.8, 0.8f), 0.7);
  } else if (size == 2) {  // the end of a game; a prize
    b = BrassLine({{60, 0, 0.14}, {64, 0.15, 0.14}, {67, 0.3, 0.14}, {72, 0.45, 0.3}, {67, 0.78, 0.14},
                   {72, 0.94, 1.0}, {76, 0.94, 1.0}, {79, 0.94, 1.0}, {84, 0.94, 1.0}},
                  0.3f);
    // Eight snares 30 ms apart roll from 0.7 s into the final chord at 0.94 s.
    for (int i = 0; i < 8; ++i) MixInto(b, Snare(0.08, 0.25f, 130 + unsigned(i)), 0.7 + 0.03 * i);
    MixInto(b, Timpani(NoteHz(48), 1.2, 0.9f), 0.94);
  } else {  // the 4-6-7-10 cleared: the biggest
    // Twenty snares 35 ms apart grow louder for 0.7 s before the brass enters.
    for (int i = 0; i < 20; ++i) MixInto(b, Snare(0.07, 0.12f + 0.012f * float(i), 180 + unsigned(i)), 0.035 * i);
    MixInto(b, BrassLine({{67, 0.7, 0.12}, {72, 0.84, 0.12}, {76, 0.98, 0.12}, {79, 1.12, 0.3}, {76, 1.44, 0.12},
                          {79, 1.58, 1.0}, {84, 1.58, 1.0}, {88, 1.58, 1.0}, {72, 1.58, 1.0}},
                         0.3f),
            0);
    MixInto(b, Timpani(NoteHz(43), 0.5, 0.8f), 1.12);
    MixInto(b, Timpani(NoteHz(48), 1.2, 1.0f), 1.58);
  }
  FadeOut(b, 0.25);
  Normalize(b, 0.9f);
  return b;
}

Buffer FailSting() {
  // The sad trombone: four falling notes, the last one wobbling.
  Buffer b;
  const int notes[] = {67, 66, 65, 64};
  for (int i = 0; i < 4; ++i) {
    const double len = i == 3 ? 0.9 : 0.3;
    // Each note sounds an octave below its listed number.
    Buffer n = Brass(NoteHz(notes[i] - 12), len, 0.5f);
    if (i == 3)
      for (size_t k = 0; k < n.size(); ++k) n[k] *= float(0.75 + 0.25 * std::sin(2 * M_PI * 6 * double(k) / kRate));
    // Notes start 0.32 s apart, so each 0.3 s note leaves a 20 ms gap before the next.
    MixInto(b, n, 0.32 * i);
  }
  FadeOut(b, 0.3);
  Normalize(b, 0.85f);
  return b;
}

Buffer SplitTension() {
  // Facing a split: two low hits and a snare roll that holds its breath.
  Buffer b = BrassLine({{43, 0, 0.18}, {44, 0.22, 0.35}}, 0.5f);
  MixInto(b, Timpani(NoteHz(31), 0.4, 0.8f), 0);
  MixInto(b, Timpani(NoteHz(32), 0.5, 0.8f), 0.22);
  for (int i = 0; i < 12; ++i) MixInto(b, Snare(0.06, 0.05f + 0.01f * float(i), 200 + unsigned(i)), 0.45 + 0.03 * i);
  FadeOut(b, 0.1);
  Normalize(b, 0.85f);
  return b;
}

// A chime and the house announcer calling the ball.
Buffer Announce(const char* kana, int chimes, const std::string& tempDir) {
  Buffer b;
  // Each chime is 5 semitones above the one before and starts 0.1 s later.
  for (int i = 0; i < chimes; ++i) MixInto(b, Bell(NoteHz(79 + 5 * i), 0.5, 0.4f), 0.1 * i);
  Buffer voice;
  const VoiceStyle announcer{"m3", 45, 150, 140};
  // The voice enters 0.22 s after the last chime starts, at 0.9 gain. If Speak fails, the chimes
  // alone are returned.
  if (Speak(kana, announcer, tempDir, voice)) MixInto(b, voice, 0.12 + 0.1 * chimes, 0.9f);
  Normalize(b, 0.9f);
  return b;
}

}  // namespace

// Effects 0, 2 and 3 share PinCrash, with more pins, spread and impact for bigger falls. Numbers
// without a case, such as 7, give an empty buffer, which main reports as a failed effect.
Buffer MakeEffect(int n, const std::string& tempDir) {
  switch (n) {
    case 0: return PinCrash(16, 0.45, 1.0f, 1);   // all ten pins
    case 1: return Roll();
    case 2: return PinCrash(2, 0.08, 0.35f, 2);   // one or two pins, the gutter, a late fall
    case 3: return PinCrash(8, 0.3, 0.7f, 3);     // three to nine pins
    case 4: return Sweep();
    case 5: return Click(1800, 0.035);
    case 6: return SelectChime();
    case 8: return Pop();
    case 9: return TitleJingle();
    case 10: return Blip();
    case 11: return Pick();
    case 12: return Buzzer();
    case 13: return Fanfare(2);
    case 14: return ReadyDing();
    case 15: return Release();
    case 16: return Fanfare(1);
    case 17: return FailSting();
    case 18: return Fanfare(3);
    case 19: return GutterBall();
    case 20: return StartUp();
    case 21: return SplitTension();
    case 22: return Announce("イットーメ", 1, tempDir);
    case 23: return Announce("ニトーメ", 2, tempDir);
    case 24: return Announce("サントーメ", 3, tempDir);
    case 25: return Fanfare(0);
    case 44: return Announce("ラスト ボーナス", 3, tempDir);
    default: return {};
  }
}

// The list holds exactly MakeEffect's case numbers, 26 in all, so each listed number yields a
// sound.
const std::vector<int>& EffectNumbers() {
  static const std::vector<int> numbers = {0,  1,  2,  3,  4,  5,  6,  8,  9,  10, 11, 12, 13,
                                           14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 44};
  return numbers;
}

}  // namespace snd
