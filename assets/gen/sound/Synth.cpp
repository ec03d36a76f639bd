/*
 * Implements the synth primitives on float sample buffers at kRate. Tone and Glide share the Osc
 * waveform and the Envelope shape. Bell, Brass, Thud, PinHit, Timpani and Snare layer those with
 * NoiseBurst through MixInto. LowPass and HighPass are one-pole filters, and Normalize, the fades
 * and TrimSilence reshape finished buffers. Noise is a seeded xorshift, so repeated calls give
 * identical samples.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>

namespace snd {

// A 13/17/5 xorshift step on the state. The low 24 bits map to −1 when all are zero and to just
// under +1 when all are set.
float Noise::White() {
  s_ ^= s_ << 13;
  s_ ^= s_ >> 17;
  s_ ^= s_ << 5;
  return float((s_ & 0xffffff) / double(0x800000) - 1.0);
}

// Equal temperament around note 69 at 440 Hz: note 81 gives 880 Hz and note 57 gives 220 Hz.
double NoteHz(int midiNote) { return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0); }
// Rounds to the nearest sample, and negative times count as zero.
size_t Samples(double seconds) { return size_t(std::max(0.0, seconds) * kRate + 0.5); }

Buffer Silence(double seconds) { return Buffer(Samples(seconds), 0.0f); }

void MixInto(Buffer& dst, const Buffer& src, double atSeconds, float gain) {
  const size_t start = Samples(atSeconds);
  // Grows dst with zeros, so a piece placed past the end, or into an empty buffer, still fits.
  if (dst.size() < start + src.size()) dst.resize(start + src.size(), 0.0f);
  for (size_t i = 0; i < src.size(); ++i) dst[start + i] += src[i] * gain;
}

namespace {
double Osc(Wave w, double phase) {
  // Only the fractional part of the phase counts, so the accumulated phase may grow without bound.
  const double f = phase - std::floor(phase);
  switch (w) {
    case Wave::Sine: return std::sin(2 * M_PI * f);
    case Wave::Triangle: return f < 0.5 ? 4 * f - 1 : 3 - 4 * f;
    case Wave::Square: return f < 0.5 ? 1 : -1;
    case Wave::Saw: return 2 * f - 1;
  }
  return 0;
}

double Envelope(double t, double seconds, double attack, double decay) {
  // Rises linearly over attack, then decays exponentially with time constant decay, counted from
  // the end of the attack.
  double e = attack > 0 ? std::min(1.0, t / attack) : 1.0;
  if (decay > 0) e *= std::exp(-std::max(0.0, t - attack) / decay);
  // The closing release is 20% of the note, capped at 20 ms: a 0.05 s note gets 10 ms. It ramps
  // the note to zero at its end.
  const double release = std::min(0.02, seconds * 0.2);
  if (t > seconds - release) e *= std::max(0.0, (seconds - t) / release);
  return e;
}
}  // namespace

Buffer Tone(double hz, double seconds, Wave wave, double attack, double decay, float gain) {
  Buffer b(Samples(seconds));
  double phase = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = double(i) / kRate;
    b[i] = float(Osc(wave, phase) * Envelope(t, seconds, attack, decay) * gain);
    // Phase is accumulated per sample instead of computed as hz·t, which lets Glide change pitch
    // without jumps.
    phase += hz / kRate;
  }
  return b;
}

Buffer Glide(double fromHz, double toHz, double seconds, Wave wave, double decay, float gain) {
  Buffer b(Samples(seconds));
  double phase = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = double(i) / kRate, k = t / seconds;
    // Pitch moves exponentially: halfway through a glide from 330 to 82 Hz it is near √(330·82) ≈
    // 164 Hz.
    const double hz = fromHz * std::pow(toHz / fromHz, k);
    b[i] = float(Osc(wave, phase) * Envelope(t, seconds, 0.005, decay) * gain);
    phase += hz / kRate;
  }
  return b;
}

Buffer Bell(double hz, double seconds, float gain) {
  Buffer b(Samples(seconds), 0.0f);
  const double ratios[] = {1.0, 2.0, 2.76, 5.4};
  const double amps[] = {1.0, 0.45, 0.3, 0.12};
  const double decays[] = {0.5, 0.25, 0.16, 0.08};
  // Higher partials are weaker and die sooner, and every decay scales with the bell's length.
  for (int k = 0; k < 4; ++k) MixInto(b, Tone(hz * ratios[k], seconds, Wave::Sine, 0.002, decays[k] * seconds, float(amps[k] * gain)), 0);
  return b;
}

Buffer Brass(double hz, double seconds, float gain) {
  Buffer b(Samples(seconds), 0.0f);
  // Three saws a fraction of a percent apart, each at a third of the gain, thicken the tone.
  for (double detune : {-0.004, 0.0, 0.005}) MixInto(b, Tone(hz * (1 + detune), seconds, Wave::Saw, 0.03, 0, gain / 3), 0);
  // A low-pass whose cutoff swells with the attack and settles: the brassy "blat".
  double y = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = double(i) / kRate;
    // For note 67 (about 392 Hz) the cutoff starts near 3440 Hz and settles toward about 1080 Hz,
    // with a 0.12 s time constant.
    const double cutoff = hz * (2.0 + 6.0 * std::exp(-t / 0.12)) + 300;
    const double a = 1 - std::exp(-2 * M_PI * cutoff / kRate);
    y += a * (b[i] - y);
    b[i] = float(y);
  }
  return b;
}

Buffer NoiseBurst(double seconds, double lowHz, double highHz, double decay, float gain, unsigned seed) {
  Noise n(seed);
  Buffer b(Samples(seconds));
  for (size_t i = 0; i < b.size(); ++i) b[i] = n.White();
  // The low-pass then the high-pass leave a band of noise; a bound of zero skips that side.
  if (highHz > 0) LowPass(b, highHz);
  if (lowHz > 0) HighPass(b, lowHz);
  for (size_t i = 0; i < b.size(); ++i) b[i] *= float(Envelope(double(i) / kRate, seconds, 0.002, decay) * gain);
  return b;
}

Buffer Thud(double hz, double seconds, float gain) {
  // Pitch drops from 1.6× to 0.7× hz, and a 40 ms noise burst below 800 Hz adds the impact.
  Buffer b = Glide(hz * 1.6, hz * 0.7, seconds, Wave::Sine, seconds * 0.35, gain);
  MixInto(b, NoiseBurst(0.04, 0, 800, 0.01, gain * 0.5f, unsigned(hz)), 0);
  return b;
}

Buffer PinHit(unsigned seed, float gain) {
  Noise n(seed);
  // The seed fixes everything: the base pitch between 650 and 1150 Hz, and each mode's slight
  // detune and decay.
  const double base = 650 + 500 * n.Unit();
  Buffer b(Samples(0.16), 0.0f);
  const double ratios[] = {1.0, 2.31, 3.87, 5.2};
  for (int k = 0; k < 4; ++k) {
    const double decay = (0.045 - 0.008 * k) * (0.8 + 0.4 * n.Unit());
    MixInto(b, Tone(base * ratios[k] * (0.97 + 0.06 * n.Unit()), 0.16, Wave::Sine, 0.0008, decay, float(gain / (1 + k * 0.7))), 0);
  }
  MixInto(b, NoiseBurst(0.02, 1500, 7000, 0.004, gain * 0.9f, seed + 99), 0);
  return b;
}

Buffer Timpani(double hz, double seconds, float gain) {
  Buffer b = Glide(hz * 1.08, hz, seconds, Wave::Sine, seconds * 0.4, gain);
  MixInto(b, Tone(hz * 1.5, seconds, Wave::Sine, 0.002, seconds * 0.2, gain * 0.3f), 0);
  MixInto(b, NoiseBurst(0.05, 100, 1500, 0.015, gain * 0.4f, unsigned(hz * 3)), 0);
  return b;
}

Buffer Snare(double seconds, float gain, unsigned seed) {
  Buffer b = NoiseBurst(seconds, 900, 8000, seconds * 0.3, gain, seed);
  MixInto(b, Tone(190, seconds, Wave::Triangle, 0.001, 0.03, gain * 0.5f), 0);
  return b;
}

void LowPass(Buffer& b, double cutoffHz) {
  // One-pole filter: each sample moves y the fraction a toward the input, and a higher cutoff
  // gives a larger a.
  const double a = 1 - std::exp(-2 * M_PI * cutoffHz / kRate);
  double y = 0;
  for (float& s : b) {
    y += a * (s - y);
    s = float(y);
  }
}

void HighPass(Buffer& b, double cutoffHz) {
  const double a = 1 - std::exp(-2 * M_PI * cutoffHz / kRate);
  double low = 0;
  for (float& s : b) {
    low += a * (s - low);
    // Subtracting the low-passed part leaves what lies above the cutoff.
    s = float(s - low);
  }
}

void Normalize(Buffer& b, float peak) {
  float m = 0;
  for (float s : b) m = std::max(m, std::abs(s));
  // An empty or all-zero buffer is left as it is, avoiding a division by zero.
  if (m <= 0) return;
  for (float& s : b) s *= peak / m;
}

void FadeOut(Buffer& b, double seconds) {
  const size_t n = std::min(b.size(), Samples(seconds));
  // The ramp scales the last sample by 0 and rises toward 1 at the n-th sample from the end.
  for (size_t i = 0; i < n; ++i) b[b.size() - 1 - i] *= float(double(i) / n);
}

void FadeIn(Buffer& b, double seconds) {
  const size_t n = std::min(b.size(), Samples(seconds));
  for (size_t i = 0; i < n; ++i) b[i] *= float(double(i) / n);
}

void TrimSilence(Buffer& b, float threshold) {
  size_t first = 0, last = b.size();
  while (first < b.size() && std::abs(b[first]) < threshold) ++first;
  while (last > first && std::abs(b[last - 1]) < threshold) --last;
  // Keeps 10 ms before and after the loud span, clamped to the buffer's ends.
  const size_t pad = Samples(0.01);
  first = first > pad ? first - pad : 0;
  last = std::min(b.size(), last + pad);
  b = Buffer(b.begin() + long(first), b.begin() + long(last));
}

}  // namespace snd
