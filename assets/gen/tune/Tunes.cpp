// The game's two tunes, written note by note: TAV_M01, the in-game groove (an
// upbeat loop in C), and TAV_M02, the title theme (a bright march in D). Melodies
// are written as note:length tokens (lengths in eighth notes), harmony as one or
// two chord symbols per bar; the parts are arranged from those.
#include "Tunes.h"

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

namespace mid {
namespace {

// In ticks, an eighth is 240 and a 4/4 bar is 1920. Channel index 9 is the General MIDI percussion
// channel.
constexpr int kEighth = kDivision / 2;
constexpr int kBar = kDivision * 4;
constexpr int kDrums = 9;

// The letter gives the pitch class, each # or b moves it a semitone, and the octave follows, with
// C4 as 60. "G#5" is 12*6+8 = 80 and "Bb3" is 58. The letter must be A to G, in either case.
int NoteNumber(const std::string& name) {
  static const int base[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  size_t i = 0;
  int n = base[std::toupper(name[i++]) - 'A'];
  while (i < name.size() && (name[i] == '#' || name[i] == 'b')) n += name[i++] == '#' ? 1 : -1;
  const int octave = std::stoi(name.substr(i));
  return 12 * (octave + 1) + n;
}

struct Played {
  int key;  // -1 rest
  int tick, length;
};

// "E5:2 G5:1 | r:2" -> notes from the given tick.
std::vector<Played> Melody(std::string text, int start) {
  // Bar lines are only separators: times add up token by token, so a bar that does not fill eight
  // eighths shifts everything after it. From tick 0, "E5:2 G5:1" gives E5 at 0 for 480 ticks and
  // G5 at 480 for 240.
  for (char& ch : text)
    if (ch == '|') ch = ' ';
  std::vector<Played> out;
  std::istringstream in(text);
  std::string tok;
  int t = start;
  while (in >> tok) {
    if (tok == "|") continue;
    const size_t colon = tok.find(':');
    const int len = std::stoi(tok.substr(colon + 1)) * kEighth;
    const std::string name = tok.substr(0, colon);
    out.push_back({name == "r" ? -1 : NoteNumber(name), t, len});
    t += len;
  }
  return out;
}

struct Chord {
  int root;  // pitch class
  int bass;  // pitch class of the bass
  std::vector<int> tones;  // intervals above the root
};

// Takes an uppercase root with optional accidentals, then the quality. Any suffix starting with m
// but not maj makes a minor triad, exactly 7, m7 or maj7 adds a seventh, and anything else stays a
// major triad. After a slash, one letter and at most one accidental set the bass: "A/C#" gives
// root 9 with bass 1, and "Dm7" gives tones 0, 3, 7, 10.
Chord ParseChord(const std::string& sym) {
  static const int base[7] = {9, 11, 0, 2, 4, 5, 7};
  size_t i = 0;
  int root = base[sym[i++] - 'A'];
  while (i < sym.size() && (sym[i] == '#' || sym[i] == 'b')) root += sym[i++] == '#' ? 1 : -1;
  // Wraps a flattened C (-1) round to 11.
  root = (root + 12) % 12;
  std::string rest = sym.substr(i), slash;
  const size_t s = rest.find('/');
  if (s != std::string::npos) {
    slash = rest.substr(s + 1);
    rest = rest.substr(0, s);
  }
  Chord c{root, root, {0, 4, 7}};
  if (rest.rfind("m", 0) == 0 && rest.rfind("maj", 0) != 0) c.tones = {0, 3, 7};
  if (rest == "7") c.tones = {0, 4, 7, 10};
  if (rest == "m7") c.tones = {0, 3, 7, 10};
  if (rest == "maj7") c.tones = {0, 4, 7, 11};
  if (!slash.empty()) {
    int b = base[slash[0] - 'A'];
    if (slash.size() > 1) b += slash[1] == '#' ? 1 : -1;
    c.bass = (b + 12) % 12;
  }
  return c;
}

// One chord symbol per half bar ("C . Am ." style is not needed: "Dm7 G7" splits a bar).
std::vector<std::pair<int, Chord>> Harmony(const std::string& text, int start) {
  std::vector<std::pair<int, Chord>> out;
  std::istringstream bars(text);
  std::string bar;
  int t = start;
  while (std::getline(bars, bar, '|')) {
    std::istringstream in(bar);
    std::vector<std::string> syms;
    std::string s;
    while (in >> s) syms.push_back(s);
    if (syms.empty()) continue;
    const int each = kBar / int(syms.size());
    for (size_t k = 0; k < syms.size(); ++k) out.push_back({t + int(k) * each, ParseChord(syms[k])});
    t += kBar;
  }
  return out;
}

// Returns the key of the given pitch class closest to around, within around-6 to around+5. It
// first takes the highest such key not above around, then raises it an octave when that key lies
// more than 6 below. Near(7, 40) first finds 31, which is 9 below, so it returns 43; Near(0, 64)
// returns 60.
int Near(int pitchClass, int around) {
  int k = around - ((around - pitchClass) % 12 + 12) % 12;
  if (around - k > 6) k += 12;
  return k;
}

struct Song {
  Track conductor{"Tempo"};
  std::vector<Track> parts;
};

// Rests are skipped, and each note is cut to legato times its length (an eighth of 240 plays 220
// at 0.92) and shifted by transpose semitones. Notes starting within an odd quarter of the song,
// which are beats 2 and 4 because sections begin on bar lines, play 8 softer.
void PlayMelody(Track& t, int ch, const std::vector<Played>& notes, int velocity, int transpose = 0, double legato = 0.92) {
  for (const Played& p : notes)
    if (p.key >= 0) t.Note(ch, p.tick, int(p.length * legato), p.key + transpose, velocity + ((p.tick / kDivision) % 2 ? -8 : 0));
}

// --- the in-game groove -------------------------------------------------------------------------

void FunkBass(Track& t, int ch, int tick, int span, const Chord& c) {
  // The bass sits near key 40 on the chord's bass note and follows an eight-eighth pattern that
  // restarts at each chord, with -1 as a rest. The last step leads in from two semitones below the
  // root for a minor chord and from one below otherwise. For C the pattern is 36, rest, rest, 48,
  // 43, rest, 36, 35; a half-bar chord reaches only the first four steps.
  const int root = Near(c.bass, 40), fifth = root + 7, octave = root + 12;
  const int pattern[8] = {root, -1, -1, octave, fifth, -1, root, root - 2 + (c.tones[1] == 3 ? 0 : 1)};
  for (int e = 0; e < span / kEighth; ++e) {
    const int k = pattern[e % 8];
    if (k < 0) continue;
    // The pattern's first note holds for two eighths less 20 ticks and is accented.
    t.Note(ch, tick + e * kEighth, e % 8 == 0 ? kEighth * 2 - 20 : kEighth - 30, k, e % 8 == 0 ? 104 : 88);
  }
}

void Stabs(Track& t, int ch, int tick, int span, const Chord& c, int velocity) {
  const int offsets[] = {1, 3, 4, 6};  // eighths of a bar that carry the off-beat stabs
  for (int o : offsets) {
    // Offsets count from the chord start, so a half-bar span of 960 keeps only offsets 1 and 3.
    if (o * kEighth >= span) continue;
    for (int iv : c.tones) t.Note(ch, tick + o * kEighth, kEighth - 40, Near((c.root + iv) % 12, 64), velocity);
  }
}

// Keys follow the General MIDI drum map. A closed hi-hat plays on every eighth, louder on the
// beat, and turns into an open hi-hat on the last eighth of every fourth bar of the song. The kick
// plays on eighths 0, 3 and 4, and the snare on beats 2 and 4. A fill puts four sixteenths of toms
// on beat 4, rising in velocity from 90 to 108.
void GrooveDrums(Track& t, int bar, int bars, bool fill, bool crash) {
  const int b0 = bar * kBar;
  for (int e = 0; e < 8; ++e) {
    const int tick = b0 + e * kEighth;
    t.Note(kDrums, tick, 60, (e == 7 && bar % 4 == 3) ? 46 : 42, e % 2 ? 62 : 84);
    if (e == 0 || e == 3 || e == 4) t.Note(kDrums, tick, 60, 36, 108);
    if (e == 2 || e == 6) t.Note(kDrums, tick, 60, 38, 104);
  }
  if (crash) t.Note(kDrums, b0, 240, 49, 100);
  if (fill) {
    for (int s = 0; s < 4; ++s) t.Note(kDrums, b0 + 3 * kDivision + s * kDivision / 4, 60, s < 2 ? 45 : 41, 90 + 6 * s);
  }
  (void)bars;
}

Song GameTune() {
  Song song;
  song.conductor.Tempo(0, 138);
  song.conductor.TimeSignature(0, 4, 2);
  Track lead("Sax"), keys("E.Piano"), bass("Bass"), pad("Strings"), drums("Drums");
  lead.Program(0, 65);   // alto sax
  keys.Program(1, 4);    // electric piano
  bass.Program(2, 33);   // finger bass
  pad.Program(3, 48);    // strings
  // Controller 91, reverb depth, goes to each melodic track on that track's own channel.
  for (Track* t : {&lead, &keys, &bass, &pad}) t->Controller(t == &lead ? 0 : t == &keys ? 1 : t == &bass ? 2 : 3, 91, 40);
  lead.Controller(0, 7, 110);
  pad.Controller(3, 7, 70);

  const std::string intro = "C | Am | F | G7 |";
  const std::string verse = "C | Am | F | G | C | Am | Dm7 G7 | C |";
  const std::string chorus = "F | G | Em | Am | F | G | E7 | Am |";
  const std::string bridge = "Dm | G | C | Am | Dm | G | E | G7 |";
  const std::string verseTune =
      "E5:2 G5:1 A5:1 G5:2 E5:2 | C5:2 E5:1 D5:1 C5:2 A4:2 | F5:2 A5:1 G5:1 F5:2 C5:2 | D5:3 E5:1 D5:2 B4:2 |"
      "E5:2 G5:1 A5:1 C6:2 A5:2 | G5:2 E5:1 D5:1 C5:2 E5:2 | F5:2 D5:2 G5:2 B4:2 | C5:6 r:2 |";
  const std::string chorusTune =
      "A5:3 G5:1 F5:2 C5:2 | B4:2 D5:2 G5:3 r:1 | G5:2 B5:1 G5:1 E5:2 B4:2 | C5:2 E5:2 A5:4 |"
      "A5:2 G5:1 F5:1 E5:2 F5:2 | G5:2 F5:1 E5:1 D5:4 | E5:2 G#5:2 B5:2 D6:2 | C6:4 A5:2 E5:2 |";
  const std::string bridgeTune =
      "F5:1 E5:1 D5:2 A5:2 F5:2 | G5:1 F5:1 E5:2 D5:2 B4:2 | C5:2 E5:2 G5:2 C6:2 | B5:2 A5:2 E5:4 |"
      "D5:2 F5:2 A5:2 D6:2 | B5:2 G5:2 D5:4 | E5:2 G#5:2 B5:2 E6:2 | D6:2 B5:2 G5:2 F5:2 |";
  const std::string introRiff = "r:4 C5:1 D5:1 E5:1 G5:1 | r:4 A4:1 C5:1 E5:1 A5:1 | r:4 F5:1 E5:1 C5:1 A4:1 | B4:2 D5:2 F5:2 G5:2 |";

  struct Section {
    const std::string* chords;
    const std::string* tune;
    int bars;
  };
  // The form runs 44 bars in all. Sections are told apart by which string their chords pointer
  // names, so both verse entries share one pointer.
  const Section form[] = {{&intro, &introRiff, 4}, {&verse, &verseTune, 8}, {&chorus, &chorusTune, 8},
                          {&verse, &verseTune, 8}, {&bridge, &bridgeTune, 8}, {&chorus, &chorusTune, 8}};
  int bar = 0;
  for (const Section& s : form) {
    const int start = bar * kBar;
    PlayMelody(lead, 0, Melody(*s.tune, start), s.chords == &intro ? 80 : 100);
    const auto harmony = Harmony(*s.chords, start);
    for (size_t i = 0; i < harmony.size(); ++i) {
      const int tick = harmony[i].first;
      // The last chord of a section runs to the section's end, so if the chord text holds fewer
      // bars than bars, that chord stretches to fill the gap.
      const int span = (i + 1 < harmony.size() ? harmony[i + 1].first : start + s.bars * kBar) - tick;
      FunkBass(bass, 2, tick, span, harmony[i].second);
      Stabs(keys, 1, tick, span, harmony[i].second, 76);
      // Sustained pad chords near middle C, 10 ticks short of the span, play only in the chorus
      // and bridge.
      if (s.chords == &chorus || s.chords == &bridge)
        for (int iv : harmony[i].second.tones) pad.Note(3, tick, span - 10, Near((harmony[i].second.root + iv) % 12, 60), 60);
    }
    for (int b = 0; b < s.bars; ++b) GrooveDrums(drums, bar + b, s.bars, b == s.bars - 1, b == 0);
    song.conductor.Marker(start, s.chords == &intro ? "intro" : "section");
    bar += s.bars;
  }
  song.parts = {lead, keys, bass, pad, drums};
  return song;
}

// --- the title theme --------------------------------------------------------------------------------

void MarchBass(Track& t, int ch, int tick, int span, const Chord& c) {
  // Quarter notes from the chord start alternate between the root near key 40 and its fifth, and
  // every fourth quarter takes the octave instead. For D this gives 38, 45, 38, 50, with the even
  // quarters louder.
  const int root = Near(c.bass, 40);
  for (int q = 0; q < span / kDivision; ++q) {
    const int k = q % 2 == 0 ? root : root + 7;
    t.Note(ch, tick + q * kDivision, kDivision - 40, q % 4 == 3 ? root + 12 : k, q % 2 ? 84 : 100);
  }
}

// Sixteenths run up and down the chord near key 62 and are played an octave higher. The index goes
// 0, 1, 2, 3, 3, 2, 1, 0 over eight steps, so only the first four keys are used: the root an
// octave up tops a triad, and the seventh tops a seventh chord. The first sixteenth of each beat
// is accented.
void Arpeggio(Track& t, int ch, int tick, int span, const Chord& c) {
  std::vector<int> keys;
  for (int iv : c.tones) keys.push_back(Near((c.root + iv) % 12, 62));
  keys.push_back(keys[0] + 12);
  const int step = kDivision / 4;
  for (int s = 0; s < span / step; ++s) {
    const int k = keys[(s % 8 < 4) ? s % 4 : 3 - s % 4];
    t.Note(ch, tick + s * step, step - 10, k + 12, s % 4 == 0 ? 78 : 60);
  }
}

// A hi-hat plays on every eighth, the kick on eighths 0, 4 and 5, and the snare on beats 2 and 4.
// The fill is eight snare sixteenths from beat 3, growing in velocity from 70 to 105.
void MarchDrums(Track& t, int bar, bool fill, bool crash) {
  const int b0 = bar * kBar;
  for (int e = 0; e < 8; ++e) {
    const int tick = b0 + e * kEighth;
    t.Note(kDrums, tick, 60, 42, e % 2 ? 60 : 80);
    if (e == 0 || e == 4 || e == 5) t.Note(kDrums, tick, 60, 36, 104);
    if (e == 2 || e == 6) t.Note(kDrums, tick, 60, 38, 100);
  }
  if (crash) t.Note(kDrums, b0, 240, 49, 104);
  if (fill)
    for (int s = 0; s < 8; ++s) t.Note(kDrums, b0 + 2 * kDivision + s * kDivision / 4, 60, 38, 70 + 5 * s);
}

Song TitleTune() {
  Song song;
  song.conductor.Tempo(0, 116);
  song.conductor.TimeSignature(0, 4, 2);
  Track trumpet("Trumpet"), flute("Flute"), piano("Piano"), bass("Bass"), strings("Strings"), brass("Brass"),
      drums("Drums");
  trumpet.Program(0, 56);
  flute.Program(4, 73);
  piano.Program(1, 0);
  bass.Program(2, 33);
  strings.Program(3, 48);
  brass.Program(5, 61);
  trumpet.Controller(0, 7, 112);
  flute.Controller(4, 7, 90);
  strings.Controller(3, 7, 80);
  brass.Controller(5, 7, 90);

  const std::string intro = "D | G | A | A7 |";
  const std::string verse = "D | A/C# | Bm | G | D | G | Em A | D |";
  const std::string verse2 = "D | A/C# | Bm | G | D | G | Em A | D |";
  const std::string chorus = "G | A | F#m | Bm | G | A | Bm | A7 |";
  const std::string outro = "G | A | D | D |";
  const std::string introTune = "A4:1 D5:1 F#5:1 A5:5 | B5:1 A5:1 G5:1 B5:5 | C#6:1 B5:1 A5:1 E6:5 | C#6:4 A5:4 |";
  const std::string verseTune =
      "F#5:2 A5:2 D6:3 C#6:1 | B5:2 A5:2 E5:4 | F#5:2 G5:1 A5:1 B5:2 D6:2 | D6:3 C#6:1 B5:2 G5:2 |"
      "A5:2 F#5:2 D5:3 E5:1 | F#5:2 G5:2 B5:4 | A5:2 G5:2 E5:2 C#6:2 | D6:6 r:2 |";
  const std::string verse2Tune =
      "F#5:2 A5:2 D6:3 C#6:1 | B5:2 A5:2 E5:4 | F#5:2 G5:1 A5:1 B5:2 D6:2 | D6:3 C#6:1 B5:2 G5:2 |"
      "A5:2 F#5:2 D5:3 E5:1 | F#5:2 G5:2 B5:4 | A5:2 B5:2 C#6:2 E6:2 | D6:8 |";
  const std::string chorusTune =
      "B5:3 A5:1 G5:2 D5:2 | C#5:2 E5:2 A5:4 | A5:3 G#5:1 F#5:2 C#6:2 | B5:6 r:2 |"
      "D6:3 C#6:1 B5:2 G5:2 | E6:3 D6:1 C#6:2 A5:2 | B5:2 D6:2 F#6:2 D6:2 | C#6:4 A5:2 G5:2 |";
  const std::string outroTune = "B5:2 D6:2 G6:4 | A5:2 C#6:2 E6:4 | D6:8 | r:8 |";

  struct Section {
    const std::string* chords;
    const std::string* tune;
    int bars;
    bool flute;
  };
  // The form runs 40 bars; the fifth entry plays the first verse's chords under the second verse's
  // tune.
  const Section form[] = {{&intro, &introTune, 4, false},  {&verse, &verseTune, 8, false},
                          {&verse2, &verse2Tune, 8, true}, {&chorus, &chorusTune, 8, true},
                          {&verse, &verse2Tune, 8, true},  {&outro, &outroTune, 4, false}};
  int bar = 0;
  for (const Section& s : form) {
    const int start = bar * kBar;
    const auto tune = Melody(*s.tune, start);
    PlayMelody(trumpet, 0, tune, 104);
    // The flute doubles the trumpet an octave up, softer and more detached.
    if (s.flute) PlayMelody(flute, 4, tune, 84, 12, 0.85);
    const auto harmony = Harmony(*s.chords, start);
    for (size_t i = 0; i < harmony.size(); ++i) {
      const int tick = harmony[i].first;
      const int span = (i + 1 < harmony.size() ? harmony[i + 1].first : start + s.bars * kBar) - tick;
      const Chord& c = harmony[i].second;
      MarchBass(bass, 2, tick, span, c);
      Arpeggio(piano, 1, tick, span, c);
      for (int iv : c.tones) strings.Note(3, tick, span - 10, Near((c.root + iv) % 12, 57), 64);
      // Brass hits a dotted quarter on each chord, in the intro and outro only.
      if (s.chords == &intro || s.chords == &outro)
        for (int iv : c.tones) brass.Note(5, tick, kDivision * 3 / 2, Near((c.root + iv) % 12, 62), 96);
    }
    for (int b = 0; b < s.bars; ++b) {
      // The outro's last two bars have no groove, so the outro never gets its fill.
      const bool last = s.chords == &outro && b >= 2;
      if (!last) MarchDrums(drums, bar + b, b == s.bars - 1, b == 0);
    }
    bar += s.bars;
  }
  // The closing chord rings out with a cymbal.
  drums.Note(kDrums, (bar - 2) * kBar, 960, 49, 110);
  // With 40 bars, (bar - 2) is bar 38, where the outro's closing D chord begins; a kick joins the
  // long crash there.
  drums.Note(kDrums, (bar - 2) * kBar, 240, 36, 110);
  song.parts = {trumpet, flute, piano, bass, strings, brass, drums};
  return song;
}

std::vector<Track> Tracks(Song s) {
  // The conductor comes first, ahead of the parts, as format 1 expects of the tempo track.
  std::vector<Track> all = {s.conductor};
  all.insert(all.end(), s.parts.begin(), s.parts.end());
  return all;
}

}  // namespace

bool WriteTunes(const std::string& dir) {
  // Both files are written even when the first one fails, and the result is true only if both
  // succeeded.
  const bool a = WriteSmf(dir + "/TAV_M01.mid", Tracks(GameTune()));
  const bool b = WriteSmf(dir + "/TAV_M02.mid", Tracks(TitleTune()));
  return a && b;
}

}  // namespace mid
