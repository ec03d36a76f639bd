// Building blocks of the effect synthesiser: tones, noise, envelopes, filters and
// the mixing of pieces in time. Everything is plain arithmetic on sample buffers
// with a fixed-seed noise source, so the same call gives the same samples.
#pragma once

#include <vector>

#include "WavFile.h"

namespace snd {

using Buffer = std::vector<float>;

enum class Wave { Sine, Triangle, Square, Saw };

// A small deterministic noise source.
class Noise {
 public:
  explicit Noise(unsigned seed) : s_(seed * 747796405u + 2891336453u) {}
  float White();                            // -1..1
  double Unit() { return (White() + 1) / 2; }  // 0..1

 private:
  unsigned s_;
};

double NoteHz(int midiNote);
size_t Samples(double seconds);

Buffer Silence(double seconds);
// Adds src into dst starting at the given time, growing dst when needed.
void MixInto(Buffer& dst, const Buffer& src, double atSeconds, float gain = 1.0f);

// A tone that rises in `attack` seconds and decays exponentially with time constant
// `decay` (0: holds, then a short release at the end).
Buffer Tone(double hz, double seconds, Wave wave, double attack, double decay, float gain);
// A tone gliding from one pitch to another.
Buffer Glide(double fromHz, double toHz, double seconds, Wave wave, double decay, float gain);
// Bell: a few inharmonic partials ringing out.
Buffer Bell(double hz, double seconds, float gain);
// Brass: detuned saws through a filter that opens with the note.
Buffer Brass(double hz, double seconds, float gain);
// Band of noise with an attack/decay envelope.
Buffer NoiseBurst(double seconds, double lowHz, double highHz, double decay, float gain, unsigned seed);
// A low thump whose pitch drops, as of something heavy landing.
Buffer Thud(double hz, double seconds, float gain);
// The knock of one pin against another: short damped wooden modes and a click.
Buffer PinHit(unsigned seed, float gain);
// A drum: timpani-like (tuned) or snare-like (noise).
Buffer Timpani(double hz, double seconds, float gain);
Buffer Snare(double seconds, float gain, unsigned seed);

void LowPass(Buffer& b, double cutoffHz);
void HighPass(Buffer& b, double cutoffHz);
void Normalize(Buffer& b, float peak);
void FadeOut(Buffer& b, double seconds);
void FadeIn(Buffer& b, double seconds);
void TrimSilence(Buffer& b, float threshold);

}  // namespace snd
