// A Standard MIDI File writer (type 1: a conductor track and one track per part).
#pragma once

#include <string>
#include <vector>

namespace mid {

constexpr int kDivision = 480;  // ticks per quarter note

class Track {
 public:
  explicit Track(std::string name) : name_(std::move(name)) {}
  void Program(int channel, int program, int tick = 0);
  void Controller(int channel, int controller, int value, int tick = 0);
  void Note(int channel, int tick, int length, int key, int velocity);
  void Tempo(int tick, double bpm);
  void TimeSignature(int tick, int numerator, int denominatorPower);
  void Marker(int tick, const std::string& text);
  // The track's bytes (without the MTrk header).
  std::vector<unsigned char> Encode() const;

 private:
  struct Event {
    int tick;
    int order;  // at one tick: meta and program first, note-offs before note-ons
    int seq;
    std::vector<unsigned char> bytes;
  };
  void Add(int tick, int order, std::vector<unsigned char> bytes);
  std::string name_;
  std::vector<Event> events_;
};

bool WriteSmf(const std::string& path, const std::vector<Track>& tracks);

}  // namespace mid
