/*
 * Builds Standard MIDI File bytes from events collected per track. Each Track call queues an event
 * with its absolute tick, a tie-break priority and its insertion index. Encode sorts a copy of the
 * events by those three keys, turns the ticks into variable-length deltas, opens with a track-name
 * event and closes with end-of-track. WriteSmf writes a format-1 header carrying the track count
 * and kDivision, then puts each encoded track in an MTrk chunk with a big-endian length.
 */
#include "MidiFile.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace mid {
namespace {

// Splits v into 7-bit groups, most significant first, with the top bit set on every group but the
// last: 480 becomes 0x83 0x60. Five slots cover any 32-bit value.
void PutVarLen(std::vector<unsigned char>& out, unsigned v) {
  unsigned char stack[5];
  int n = 0;
  do {
    stack[n++] = v & 0x7f;
    v >>= 7;
  } while (v);
  while (n > 1) out.push_back(stack[--n] | 0x80);
  out.push_back(stack[0]);
}

void Put32(std::vector<unsigned char>& out, unsigned v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back((v >> s) & 0xff);
}

std::vector<unsigned char> Meta(int type, const std::string& text) {
  std::vector<unsigned char> b = {0xff, static_cast<unsigned char>(type)};
  PutVarLen(b, unsigned(text.size()));
  b.insert(b.end(), text.begin(), text.end());
  return b;
}

}  // namespace

void Track::Add(int tick, int order, std::vector<unsigned char> bytes) {
  // Negative ticks become 0. seq is the insertion index, so events with equal tick and order keep
  // the order in which they were added.
  events_.push_back({std::max(0, tick), order, int(events_.size()), std::move(bytes)});
}

void Track::Program(int channel, int program, int tick) {
  Add(tick, 1, {static_cast<unsigned char>(0xc0 | channel), static_cast<unsigned char>(program)});
}

void Track::Controller(int channel, int controller, int value, int tick) {
  Add(tick, 1, {static_cast<unsigned char>(0xb0 | channel), static_cast<unsigned char>(controller),
                static_cast<unsigned char>(value)});
}

void Track::Note(int channel, int tick, int length, int key, int velocity) {
  key = std::clamp(key, 0, 127);
  // Velocity stays at 1 or more because a note-on with velocity 0 counts as a note-off. The off
  // event lands at least one tick after the on.
  velocity = std::clamp(velocity, 1, 127);
  Add(tick, 3, {static_cast<unsigned char>(0x90 | channel), static_cast<unsigned char>(key), static_cast<unsigned char>(velocity)});
  Add(tick + std::max(1, length), 2, {static_cast<unsigned char>(0x80 | channel), static_cast<unsigned char>(key), 0});
}

void Track::Tempo(int tick, double bpm) {
  // Microseconds per quarter note, sent as three big-endian bytes: 138 bpm gives 434783.
  const unsigned us = unsigned(std::lround(60000000.0 / bpm));
  Add(tick, 0, {0xff, 0x51, 0x03, static_cast<unsigned char>(us >> 16), static_cast<unsigned char>(us >> 8),
                static_cast<unsigned char>(us)});
}

void Track::TimeSignature(int tick, int numerator, int denominatorPower) {
  Add(tick, 0, {0xff, 0x58, 0x04, static_cast<unsigned char>(numerator), static_cast<unsigned char>(denominatorPower), 24, 8});
}

void Track::Marker(int tick, const std::string& text) { Add(tick, 0, Meta(0x06, text)); }

std::vector<unsigned char> Track::Encode() const {
  std::vector<Event> sorted = events_;
  std::stable_sort(sorted.begin(), sorted.end(), [](const Event& a, const Event& b) {
    if (a.tick != b.tick) return a.tick < b.tick;
    if (a.order != b.order) return a.order < b.order;
    return a.seq < b.seq;
  });
  std::vector<unsigned char> out;
  // The track name sits at delta 0, ahead of every queued event.
  PutVarLen(out, 0);
  const std::vector<unsigned char> name = Meta(0x03, name_);
  out.insert(out.end(), name.begin(), name.end());
  int last = 0;
  for (const Event& e : sorted) {
    // Deltas never go negative because the copy is sorted by tick.
    PutVarLen(out, unsigned(e.tick - last));
    last = e.tick;
    out.insert(out.end(), e.bytes.begin(), e.bytes.end());
  }
  PutVarLen(out, 0);
  out.insert(out.end(), {0xff, 0x2f, 0x00});
  return out;
}

bool WriteSmf(const std::string& path, const std::vector<Track>& tracks) {
  std::vector<unsigned char> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
  out.push_back(static_cast<unsigned char>(tracks.size() >> 8));
  out.push_back(static_cast<unsigned char>(tracks.size() & 0xff));
  out.push_back(kDivision >> 8);
  out.push_back(kDivision & 0xff);
  for (const Track& t : tracks) {
    const std::vector<unsigned char> body = t.Encode();
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    Put32(out, unsigned(body.size()));
    out.insert(out.end(), body.begin(), body.end());
  }
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
  return bool(f);
}

}  // namespace mid
