#include "core/Challenge.h"

#include "common/State.h"
#include "throw/Rack.h"

namespace {

constexpr int kSetups[11] = {
    0,
    PinBits({1}),              // 1: the head pin alone
    PinBits({5, 8, 9}),        // 2
    PinBits({1, 2, 4, 7}),     // 3: the left fence
    PinBits({1, 3, 6, 10}),    // 4: the right fence
    PinBits({7, 10}),          // 5
    PinBits({4, 7, 10}),       // 6
    PinBits({6, 7, 10}),       // 7
    PinBits({4, 6, 7, 10}),    // 8
    PinBits({7, 10}),          // 9
    kAllPins,                  // 10: a full rack, to be cleared with one ball
};

}  // namespace

int ChallengeSetup(int j) { return j >= 1 && j <= 10 ? kSetups[j] : 0; }

void SetChallengePins(int j, int s) {
  if (j >= 1 && j <= 10) SetStanding(Rack, kSetups[j]);
  if (s < 0 || s >= kSeatSlots || j < 0 || j >= kFrameSlots) return;
  Frames.FirstBallPins[s][j] = 10 - CountStanding(Rack);
}
