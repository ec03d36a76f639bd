// Shared helpers of the engine tests: forced chances, a score sheet that remembers what
// it was shown, and the ordinary ten-pin count to check the game's totals against.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <tuple>
#include <vector>

#include "common/Arith.h"
#include "common/State.h"
#include "core/Score.h"

// Every draw of the game's generator comes from here while a test has queued some.
// Draw(v, n) makes the next RandInt(n) come out v; an empty queue draws 0.
struct ForcedDraws {
  ForcedDraws() { SetRandomSource(&Next); }
  ~ForcedDraws() { SetRandomSource(nullptr); queue().clear(); }
  static void Draw(int value, int n) { queue().push_back((value + 0.5) / n); }
  static std::deque<double>& queue() {
    static std::deque<double> q;
    return q;
  }
  static double Next() {
    if (queue().empty()) return 0.0;
    double v = queue().front();
    queue().pop_front();
    return v;
  }
};

// What the score sheet and the announcer received, grouped by ball when the game loop
// says where balls start.
struct SheetLog : ScoreSink {
  struct MarkCall {
    int seat, column, kind, value, scoringFrame;
    bool operator==(const MarkCall&) const = default;
  };
  std::vector<MarkCall> marks;
  std::vector<int> words, sounds;
  std::vector<std::vector<int>> wordsByBall;
  int waited = 0;

  void Mark(int seat, int column, int kind, int value) override {
    marks.push_back({seat, column, kind, value, Frames.ScoringFrame});
  }
  void Popup(int word) override {
    words.push_back(word);
    if (!wordsByBall.empty()) wordsByBall.back().push_back(word);
  }
  void Sound(int effect) override { sounds.push_back(effect); }
  void Wait(int ms) override { waited += ms; }
  void BallStarts(int, int, int) override { wordsByBall.emplace_back(); }
};

// The usual count of a ten-pin game from its balls in order.
inline int TenPinScore(const std::vector<int>& rolls) {
  int total = 0;
  size_t i = 0;
  for (int frame = 1; frame <= 10 && i < rolls.size(); ++frame) {
    auto at = [&](size_t n) { return n < rolls.size() ? rolls[n] : 0; };
    if (at(i) == 10) {
      total += 10 + at(i + 1) + at(i + 2);
      i += 1;
    } else if (at(i) + at(i + 1) == 10) {
      total += 10 + at(i + 2);
      i += 2;
    } else {
      total += at(i) + at(i + 1);
      i += 2;
    }
  }
  return total;
}

// The balls seat s threw, in order, read back from the frame table.
inline std::vector<int> BallsOfSeat(int s) {
  std::vector<int> rolls;
  for (int f = 1; f <= 10; ++f) {
    rolls.push_back(Frames.FirstBallPins[s][f]);
    if (Frames.FirstBallPins[s][f] != 10) rolls.push_back(Frames.SecondBallPins[s][f]);
  }
  if (Frames.FrameMark[s][10] != 0) {
    rolls.push_back(Frames.FirstBallPins[s][11]);
    if (Frames.FrameMark[s][10] == 2) rolls.push_back(Frames.SecondBallPins[s][11]);
  }
  return rolls;
}

// Every test starts from the program's initial state with a fresh rack.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    Flow.ScreenState = Screen::Playing;
    SeedRandom(20240601);
  }
  void TearDown() override { SetRandomSource(nullptr); }
};
