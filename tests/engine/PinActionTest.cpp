// Which pins the table fells, and what every throw must respect.
#include <bit>

#include "EngineFixture.h"
#include "throw/PinAction.h"
#include "throw/Rack.h"
#include "throw/Roll.h"
#include "throw/Throw.h"

namespace {

class PinActionTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SetUpRack();
  }
};

struct TableCase {
  const char* name;
  int column;
  double hookStep;
  int before;  // standing pins before the ball
  int after;   // standing pins after it
  int sliding;
};

constexpr int kAllBut(int p) { return kAllPins & ~(1 << p); }

TEST_F(PinActionTest, TableRowsAndTheirRules) {
  const TableCase cases[] = {
      {"pocket with a strong hook carries all", 128, 1.3, kAllPins, 0, 0},
      {"pocket with a hook of 1.2 leaves four", 128, 1.2, kAllPins, PinBits({3, 6, 9, 10}), 0},
      {"pocket hook needs pin 2 standing", 128, 1.3, kAllBut(2), PinBits({3, 6, 9, 10}), 0},
      {"133 takes pin 10 only with a hook", 133, 0.01, kAllPins, 0, 0},
      {"133 without a hook", 133, 0, kAllPins, PinBits({10}), 0},
      {"133 after the head pin went", 133, 0.5, kAllBut(1), PinBits({3, 6, 9, 10}), 0},
      {"169 leaves the head pin", 169, 0, kAllPins, PinBits({1, 2, 4, 7, 8}), 0},
      {"168 takes it", 168, 0, kAllPins, PinBits({2, 4, 7, 8}), 0},
      {"170 takes it", 170, 0, kAllPins, PinBits({2, 4, 7, 8}), 0},
      {"162 with a hook against the lane", 162, -1.01, kAllPins, 0, 0},
      {"162 without", 162, -1, kAllPins, PinBits({2, 4, 7}), 0},
      // The rules read the rack as it was: pin 4 falls to this ball but still counts
      // as standing, so pin 7 goes with it.
      {"146 with pin 4 falling now", 146, 0, kAllPins, 0, 0},
      {"146 with pin 4 down before", 146, 0, kAllBut(4), PinBits({7}), 0},
      // A later rule overrides an earlier one: pin 6 down spares pin 10, pin 9 standing
      // takes it again.
      {"150 pin 6 down, pin 9 standing", 150, 0, kAllBut(6), 0, 0},
      {"150 pins 6 and 9 down", 150, 0, kAllPins & ~PinBits({6, 9}), PinBits({10}), 0},
      {"150 pins 6 and 9 down, strong hook", 150, 1.1, kAllPins & ~PinBits({6, 9}), 0, 0},
      {"153 with pin 2 standing", 153, 0, kAllPins, PinBits({7}), 0},
      {"an already fallen pin is not counted again", 142, 0, kAllPins & ~PinBits({1, 2}), PinBits({6, 10}), 0},
      {"the left corner lies across the deck", 100, 0, kAllPins, kAllBut(7), 7},
      {"92 with pin 4 standing: no sliding pin", 93, 0, kAllPins, kAllPins & ~PinBits({4, 7, 8}), 0},
      {"92 with pin 4 down: sliding pin 7", 93, 0, kAllBut(4), kAllPins & ~PinBits({4, 7, 8}), 7},
      {"89 with pin 2 down keeps pin 8", 90, 0, kAllBut(2), kAllPins & ~PinBits({2, 4, 7}), 7},
      {"the right corner", 190, 0, kAllPins, kAllPins & ~PinBits({6, 10}), 10},
      {"right edge", 209, 0, kAllPins, kAllBut(10), 10},
      {"left edge", 85, 0, kAllPins, kAllPins, 0},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.name);
    RackAll();
    SetStanding(Rack, c.before);
    int pinsDown = ApplyPinTable(Rack, c.column - 10, c.hookStep, 0, true);
    EXPECT_EQ(StandingMask(Rack), c.after);
    EXPECT_EQ(pinsDown, std::popcount(static_cast<unsigned>(c.before & ~c.after)));
    EXPECT_EQ(Rack.SlidingPin, c.sliding);
  }
}

TEST_F(PinActionTest, FallenPinsLieInTheirRowsPoses) {
  RackAll();
  ApplyPinTable(Rack, 132, 0, 0, true);  // column 142
  const int poses[11] = {0, 5, 5, 9, 14, 12, 1, 14, 5, 10, 1};
  for (int p = 1; p <= 10; ++p) EXPECT_EQ(Rack.PinState[p], poses[p]) << p;

  RackAll();
  ApplyPinTable(Rack, 132, -2.01, 0, true);  // a strong hook against the lane turns pins 4 and 7
  EXPECT_EQ(Rack.PinState[4], 5);
  EXPECT_EQ(Rack.PinState[7], 15);

  // On an odd column of row 150-152 pin 9 is knocked apart instead of lying down.
  for (int column : {150, 151}) {
    RackAll();
    ApplyPinTable(Rack, column - 10, 0, 0, true);
    EXPECT_EQ(Rack.PinState[9], column % 2 ? 18 : 9) << column;
  }
}

TEST_F(PinActionTest, CornerPinsPushedBackLieDeeper) {
  RackAll();
  ApplyPinTable(Rack, 80, 0, 0, true);  // column 90, pin 4 standing
  EXPECT_EQ(Rack.PinDepth[7], 0);
  EXPECT_EQ(Rack.PinState[7], 10);
  RackAll();
  ApplyPinTable(Rack, 175, 0, 0, true);  // column 185, pin 6 standing
  EXPECT_EQ(Rack.PinDepth[10], 0);
  EXPECT_EQ(Rack.PinState[10], 12);
  PutPinsHome();
  EXPECT_EQ(Rack.PinDepth[7], 4);
  EXPECT_EQ(Rack.PinDepth[10], 4);
}

TEST_F(PinActionTest, GutterAndMissFellNothing) {
  for (int gutter : {1, 0}) {
    RackAll();
    for (int p = 1; p <= 10; ++p) Rack.PinFallCode[p] = 9;  // left over from an earlier ball
    Rack.SlidingPin = 7;
    EXPECT_EQ(ApplyPinTable(Rack, 132, 0.3, gutter, gutter == 1), 0);
    EXPECT_EQ(StandingMask(Rack), kAllPins);
    EXPECT_EQ(Rack.SlidingPin, 0);
  }
}

TEST_F(PinActionTest, PinSoundsByCount) {
  const int sounds[11] = {-1, 2, 2, 3, 3, 3, 3, 3, 3, 3, 0};
  for (int n = 0; n <= 10; ++n) EXPECT_EQ(PinSoundFor(n), sounds[n]) << n;
}

TEST_F(PinActionTest, RunOutFollowsTheHook) {
  EXPECT_EQ(RunOut(132, 60, 0), 132);
  // 14 steps from y 60 down to 8, each moving CLng(x + 1.5 / 1.5) = x + 1.
  EXPECT_EQ(RunOut(132, 60, 1.5), 146);
  EXPECT_EQ(RunOut(197, -31, 1.0), 197);  // after a gutter there is nothing to run out
  std::vector<RollFrame> frames;
  RunOut(132, 60, 0, &frames, 1);
  ASSERT_FALSE(frames.empty());
  for (const RollFrame& f : frames) {
    EXPECT_EQ(f.y % 3, 0);
    EXPECT_GT(f.y, 4);
  }
}

// Whatever the release values and the rack, a ball only fells pins, and counts each
// pin it fells once.
TEST_F(PinActionTest, RandomThrowsKeepTheRackHonest) {
  for (int i = 0; i < 20000; ++i) {
    RackAll();
    int before = RandInt(2048) & kAllPins;
    SetStanding(Rack, before);
    int k = RandInt(2);
    Ball.BallX = 350 + RandInt(160);
    Ball.BallY = 400;
    Ball.AimX = Ball.BallX + RandInt(501) - 250;
    Ball.BallHook = RandInt(61) - 30;
    ThrowOutcome out = ThrowHeadless(k);
    int after = StandingMask(Rack);
    ASSERT_EQ(after & ~before, 0) << "a pin stood up again";
    ASSERT_EQ(out.latePinsDown, std::popcount(static_cast<unsigned>(before & ~after)));
    ASSERT_EQ(Frames.PinsDown, out.latePinsDown);
    if (out.gutter) {
      ASSERT_EQ(out.pinsDown, 0);
    }
    if (out.contact) {
      ASSERT_GE(out.endX + 10, 99);
      ASSERT_LE(out.endX + 10, 203);
    }
    if (k == 0) {
      ASSERT_EQ(out.lateCase, -1);
    }
  }
}

}  // namespace
