// How the computer's characters aim, correct and err.
#include "EngineFixture.h"
#include "throw/ComThrow.h"
#include "throw/Rack.h"
#include "throw/Roll.h"

namespace {

class ComThrowTest : public EngineTest {
 protected:
  // The base SetUp resets all state, switches to the playing screen and seeds the generator; the
  // rack is prepared only after that.
  void SetUp() override {
    EngineTest::SetUp();
    SetUpRack();
  }
};

// One ComAim call and its expected result: k is 0 for a first ball and 1 for a second ball,
// standing is the pin mask left on the deck, and aimX and hook are the wanted outputs.
struct AimCase {
  const char* name;
  int ballX, k, roster, standing;
  int aimX, hook;
};

// A case such as roster 12 with pins 1 and 2 left expects 441 - 7 - 2 - 13 = 419 and hook 0; the v
// 150 and v 151 pairs pin down where the hook for a lone corner pin changes, from 5 to 2 on pin 10
// and from -1 to -4 on pin 7.
TEST_F(ComThrowTest, AimingTableAndSecondBallCorrections) {
  const AimCase cases[] = {
      {"roster 0, full rack, v 160", 430, 0, 0, kAllPins, 430, 0},
      {"roster 12, full rack, v 171", 441, 0, 12, kAllPins, 361, 50},
      {"roster 12, leftovers use style 1", 441, 1, 12, PinBits({1, 2}), 441 - 7 - 2 - 13, 0},
      {"roster 4, v 80", 350, 0, 4, kAllPins, 398, 1},
      {"roster 9, v 239", 509, 0, 9, kAllPins, 495, -10},
      {"7-10 split: +2, no side shift, hook -5", 430, 1, 0, PinBits({7, 10}), 432, -5},
      {"pin 10 alone, v 150", 420, 1, 0, PinBits({10}), 427, 5},
      {"pin 10 alone, v 151", 421, 1, 0, PinBits({10}), 428, 2},
      {"pin 7 alone, v 150", 420, 1, 0, PinBits({7}), 405, -1},
      {"pin 7 alone, v 151", 421, 1, 0, PinBits({7}), 406, -4},
      {"4-6-7-10", 430, 1, 0, PinBits({4, 6, 7, 10}), 432, -5},
      {"6-7-10 leans right", 430, 1, 0, PinBits({6, 7, 10}), 437, -5},
      {"4-7-10 leans left", 430, 1, 0, PinBits({4, 7, 10}), 415, -5},
      {"a full rack on a second ball still gets +2", 430, 1, 0, kAllPins, 432, 0},
  };
  for (const AimCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The standing pins are set again for every case, so no case depends on the rack an earlier
    // one left.
    SetStanding(Rack, c.standing);
    ComThrow t = ComAim(c.ballX, c.k, Rack, c.roster);
    EXPECT_EQ(t.aimX, c.aimX);
    EXPECT_EQ(t.hook, c.hook);
  }
}

// true asks for the full-rack style and false for the leftovers style; from roster 6 on the two
// tables differ.
TEST_F(ComThrowTest, StylesByRoster) {
  const int full[15] = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3};
  const int leftovers[15] = {1, 1, 1, 1, 2, 2, 1, 1, 2, 2, 1, 1, 1, 1, 1};
  for (int r = 0; r < 15; ++r) {
    EXPECT_EQ(ComStyle(r, true), full[r]) << r;
    EXPECT_EQ(ComStyle(r, false), leftovers[r]) << r;
  }
}

// draws are queued in order, and each pair makes the next RandInt(n) return value, so a case's
// list must match the draws the habit code makes, one for one.
struct HabitCase {
  const char* name;
  int roster, frame, k;
  int aimX, hook;                         // before the habits (ball at 430)
  std::vector<std::pair<int, int>> draws;  // forced draws (value, out of n), in order
  int wantAim, wantHook;
};

TEST_F(ComThrowTest, HabitsWithForcedChances) {
  const HabitCase cases[] = {
      {"0: half the hook, halves to even", 0, 3, 0, 430, -17, {{0, 5}, {0, 5}}, 430, -8},
      {"0: both shifts", 0, 3, 0, 430, 3, {{1, 5}, {8, 9}, {1, 5}, {0, 9}}, 422, 2},
      {"1: shifts at 1 in 7", 1, 3, 0, 430, 0, {{1, 7}, {2, 9}, {3, 7}}, 422, 0},
      {"3: a third of the hook", 3, 3, 0, 430, 50, {{0, 10}, {1, 10}, {0, 9}}, 436, 17},
      {"4: early frames hook hard", 4, 2, 0, 430, 4, {{0, 3}, {1, 10}, {0, 10}}, 425, -24},
      {"4: 2 in 3 means the draw is not 1", 4, 2, 0, 430, 4, {{1, 3}, {0, 10}, {0, 10}}, 430, 4},
      {"4: a second ball adds half again", 4, 5, 1, 430, 5, {{0, 10}, {0, 10}}, 430, 8},
      {"4: never a straight second ball", 4, 5, 1, 430, 0, {{0, 10}, {0, 10}, {2, 3}}, 430, 3},
      {"5: even frame and a wild shift", 5, 4, 0, 430, 1, {{1, 10}, {0, 10}, {1, 20}, {3, 4}, {9, 10}}, 424, 1},
      {"6: first frame straight with hook 30", 6, 1, 0, 440, -3, {{1, 6}, {1, 6}}, 430, 30},
      {"6: calm in frame 7", 6, 7, 0, 430, 9, {{0, 3}, {0, 6}, {1, 6}}, 434, 0},
      {"7: early push", 7, 2, 0, 430, 0, {{1, 2}, {1, 5}, {1, 4}}, 434, 0},
      {"8: no hook in the first frames", 8, 1, 0, 430, 7, {{0, 5}, {1, 3}, {1, 4}}, 430, 0},
      {"9: the calm draw is the 2 of 3", 9, 4, 0, 430, 7, {{2, 3}, {0, 5}, {0, 4}}, 430, 0},
      {"9: a 1 of 3 keeps the hook", 9, 4, 0, 430, 7, {{1, 3}, {0, 5}, {0, 4}}, 430, 7},
      {"10: frame 9 straight and hooked left", 10, 9, 0, 445, 3, {}, 430, -30},
      {"10: other frames rarely shift", 10, 5, 0, 445, 3, {{1, 85}, {0, 85}}, 443, 3},
      {"11: frame 2", 11, 2, 1, 445, 3, {}, 430, -30},
      {"11: later frames keep the table", 11, 3, 0, 445, 3, {}, 445, 3},
      {"12: only first balls", 12, 7, 1, 430, 9, {}, 430, 9},
      {"12: calm in frame 9", 12, 9, 0, 430, 9, {{0, 3}, {1, 3}, {0, 3}}, 426, 0},
      {"13: frame 5", 13, 5, 0, 430, 9, {{2, 3}, {0, 5}, {1, 5}}, 434, 0},
      {"14: frame 8 keeps it on a 1", 14, 8, 0, 430, 9, {{1, 3}, {1, 8}, {1, 8}}, 430, 9},
  };
  // An empty draws list means the case expects no draw at all, since the leftover check below
  // would catch any extra draw and an unqueued draw returns 0.
  for (const HabitCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The ForcedDraws object installs the forced source before anything is queued, and its
    // destructor clears the queue and drops the source at the end of each case.
    ForcedDraws forced;
    // Draw stores (value + 0.5) / n; for example Draw(1, 5) queues 0.3.
    for (auto [v, n] : c.draws) ForcedDraws::Draw(v, n);
    ComThrow t;
    t.aimX = c.aimX;
    t.hook = c.hook;
    ApplyComHabits(t, 430, c.k, c.roster, c.frame);
    EXPECT_EQ(t.aimX, c.wantAim);
    EXPECT_EQ(t.hook, c.wantHook);
    EXPECT_TRUE(ForcedDraws::queue().empty()) << "draws left over";
  }
}

// Twelve draws of 1 in 2, each 0.75, make every chance fire; the expected remark is then k in
// ordinary frames and -1 in frames 10 and 11 or in a challenge game.
TEST_F(ComThrowTest, RemarksOnlyOutsideTheChallengeAndTheTenth) {
  struct RemarkCase {
    int k, f;
    GameMode gameKind;
    int remark;
  } cases[] = {{0, 1, GameMode::Money, 0},      {1, 1, GameMode::Money, 1},  {0, 9, GameMode::Free, 0},
               {0, 10, GameMode::Money, -1},    {1, 11, GameMode::Money, -1}, {0, 3, GameMode::Challenge, -1}};
  for (const RemarkCase& c : cases) {
    ForcedDraws forced;
    for (int i = 0; i < 12; ++i) ForcedDraws::Draw(1, 2);  // every chance fires
    ComThrow t = ComputeComThrow(430, c.k, 7, c.f, Rack, c.gameKind);
    EXPECT_EQ(t.remark, c.remark) << c.k << " " << c.f << " " << static_cast<int>(c.gameKind);
  }
}

// The seat's character 11 gives hook -30 in this throw, and only the aim and the hook are written
// back, so BallX and AimY keep the values set here.
TEST_F(ComThrowTest, ChosenValuesLandInTheSharedThrow) {
  Seats.SeatCharacter[1] = 11;
  Ball.BallX = 441;
  Ball.BallY = 400;
  Ball.AimY = 123;
  ChooseComThrow(0, 1, 1);
  EXPECT_EQ(Ball.AimX, 441);
  EXPECT_EQ(Ball.BallHook, -30);
  EXPECT_EQ(Ball.BallX, 441);
  EXPECT_EQ(Ball.AimY, 123);
}

// With aim 430 and hook 0 from the table's first case, the roll's end column plus 10 must come to
// 142.
TEST_F(ComThrowTest, CharacterZeroOnAFullRackHitsColumn142) {
  ComThrow t = ComAim(430, 0, Rack, 0);
  RollResult r = ComputeRoll(430, 400, t.aimX, t.hook, Rack);
  EXPECT_EQ(r.endX + 10, 142);
}

}  // namespace
