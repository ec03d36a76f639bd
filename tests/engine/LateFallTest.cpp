// A corner pin lying across the deck knocks over the pins across the lane.
#include "EngineFixture.h"
#include "screens/Sheets.h"
#include "throw/Lane.h"
#include "throw/Rack.h"
#include "throw/Throw.h"

namespace {

class LateFallTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SetUpRack();
  }
};

// One row of the late-fall table: the standing mask, the pins already down, the sliding pin and k,
// the ball of the frame, where 0 is the first ball and never fires.
struct LateCase {
  const char* name;
  int standing, pinsDown, sliding, k;
  int fired;      // case played, -1 none
  int raisedTo;   // PinsDown afterwards
  int standingAfter;
};

// In the first row only pin 10 stands, one pin is down and pin 7 slides on the second ball, so
// case 0 fires, the count goes from 1 to 2 and nothing stands. Each row that fires nothing keeps
// its count and mask.
TEST_F(LateFallTest, SixChecksInTheirOrder) {
  const LateCase cases[] = {
      {"pin 7 slides into pin 10", PinBits({10}), 1, 7, 1, 0, 2, 0},
      {"pin 10 slides into pin 7", PinBits({7}), 1, 10, 1, 1, 2, 0},
      {"into pins 6 and 10", PinBits({6, 10}), 2, 7, 1, 2, 4, 0},
      {"into pins 4 and 7", PinBits({4, 7}), 2, 10, 1, 3, 4, 0},
      {"two down and only pin 10 left plays case 4", PinBits({10}), 2, 7, 1, 4, 3, 0},
      {"two down and only pin 7 left", PinBits({7}), 2, 10, 1, 5, 3, 0},
      {"never after a first ball", PinBits({10}), 1, 7, 0, -1, 1, PinBits({10})},
      {"the sliding pin must be the far corner's partner", PinBits({10}), 1, 10, 1, -1, 1, PinBits({10})},
      {"a third pin standing stops it", PinBits({9, 10}), 1, 7, 1, -1, 1, PinBits({9, 10})},
      {"three down is too many", PinBits({10}), 3, 7, 1, -1, 3, PinBits({10})},
      {"no sliding pin", PinBits({7}), 1, 0, 1, -1, 1, PinBits({7})},
  };
  for (const LateCase& c : cases) {
    SCOPED_TRACE(c.name);
    RackAll();
    SetStanding(Rack, c.standing);
    Rack.SlidingPin = c.sliding;
    // RunLateFalls raises the count through this reference, so a copy leaves the table row intact.
    int pinsDown = c.pinsDown;
    EXPECT_EQ(RunLateFalls(Rack, pinsDown, c.k), c.fired);
    EXPECT_EQ(pinsDown, c.raisedTo);
    EXPECT_EQ(StandingMask(Rack), c.standingAfter);
  }
}

TEST_F(LateFallTest, EndStatesOfEachAnimation) {
  // The animation on the lane must leave what the quick check leaves.
  const int standing[6] = {PinBits({10}), PinBits({7}), PinBits({6, 10}),
                           PinBits({4, 7}), PinBits({10}), PinBits({7})};
  const int pinsDown[6] = {1, 1, 2, 2, 2, 2};
  const int sliding[6] = {7, 10, 7, 10, 7, 10};
  SizeSheetsBlank();
  for (int c = 0; c < 6; ++c) {
    SCOPED_TRACE(c);
    RackAll();
    SetStanding(Rack, standing[c]);
    Rack.SlidingPin = sliding[c];
    // The copy is taken before CheckLateFalls, so the quick check and the animation start from the
    // same rack.
    PinRack quick = Rack;
    int n = pinsDown[c];
    RunLateFalls(quick, n, 1);

    Frames.PinsDown = pinsDown[c];
    CheckLateFalls(1);
    EXPECT_EQ(Frames.PinsDown, n);
    for (int p = 1; p <= 10; ++p) EXPECT_EQ(Rack.PinState[p], quick.PinState[p]) << "pin " << p;
  }
}

}  // namespace

namespace {

// A 7-10 split after eight pins: the first ball is recorded and swept, then PrepareBall must
// return 1 for the second ball with both corners still up.
TEST_F(LateFallTest, SevenTenConvertedByTheSlidingPinIsASpare) {
  ClearFrameTable();
  RackAll();
  SetStanding(Rack, PinBits({7, 10}));
  Frames.PinsDown = 8;
  SheetLog log;
  RecordBall(0, 1, 0, false, log);
  SweepDeck(0, 1, 0, GameMode::Money);
  ASSERT_EQ(PrepareBall(0, 1, 1, GameMode::Money), 1);
  ASSERT_EQ(StandingMask(Rack), PinBits({7, 10}));

  // Only pin 7 is touched; it slides across the back row into pin 10.
  Ball.BallX = 430;
  Ball.BallY = 400;
  Ball.AimX = 406;
  Ball.BallHook = 0;
  // The ball touches only pin 7, one pin. Pin 7 is the sliding pin and takes pin 10 through case
  // 0, which raises Frames.PinsDown to 2.
  ThrowOutcome out = ThrowHeadless(1);
  EXPECT_EQ(out.pinsDown, 1);
  EXPECT_EQ(out.slidingPin, 7);
  EXPECT_EQ(out.lateCase, 0);
  EXPECT_EQ(Frames.PinsDown, 2);

  SheetLog second;
  RecordBall(0, 1, 1, false, second);
  EXPECT_EQ(second.words, (std::vector<int>{5, 6}));  // good fortune, SPARE
  EXPECT_EQ(second.sounds, std::vector<int>{25});
  EXPECT_EQ(Frames.FrameMark[0][1], 1);
}

}  // namespace
