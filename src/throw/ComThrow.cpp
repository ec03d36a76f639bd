/*
 * Decides where a computer-played character aims and how much it hooks. ComputeComThrow makes the
 * remark draws, then ComAim finds the kAim row that holds v = ballX - 270 and takes that row's
 * offset and hook for the style ComStyle gives. On a second ball, ComAim then corrects them for
 * the pins still standing, and ApplyComHabits can bend the result by roster index and frame.
 * ChooseComThrow runs this for a seat and writes the outcome into Ball.AimX and Ball.BallHook.
 * Every random choice is a RandInt draw, so the order of the draws fixes the result.
 */
#include "throw/ComThrow.h"

#include "common/Arith.h"
#include "screens/Panels.h"
#include "throw/Rack.h"

namespace {

// Chance words: "1 in n" fires when a draw 0..n-1 comes out 1; "n-1 in n" when it does not.
bool OneIn(int n) { return RandInt(n) == 1; }
bool AllButOneIn(int n) { return RandInt(n) != 1; }

// One band of v, both ends inclusive: aimX becomes ballX + offset[style - 1] and hook becomes
// hook[style - 1].
struct AimRow {
  int first, last;
  int offset[3], hook[3];  // per style 1, 2, 3
};

// Row v = BallX - 270. The ball places the game draws give v 80..239.
constexpr AimRow kAim[] = {
    {61, 70, {54, 84, 0}, {0, -12, 20}},
    {71, 80, {50, 48, 120}, {0, 1, -30}},
    {81, 84, {40, 40, 0}, {0, 4, 15}},
    {85, 90, {35, 40, -4}, {0, 3, 15}},
    {91, 99, {34, 0, 90}, {2, 12, -17}},
    {100, 110, {30, 15, -10}, {0, 3, 13}},
    {111, 120, {18, 15, -30}, {0, 1, 18}},
    {121, 123, {10, 12, -20}, {1, 0, 14}},
    {124, 130, {10, 12, -25}, {1, 0, 14}},
    {131, 134, {1, -4, 50}, {0, 4, -10}},
    {135, 140, {1, -4, 60}, {0, 4, -15}},
    {141, 144, {1, -4, 50}, {0, 4, -12}},
    {145, 150, {0, 20, 50}, {1, -4, -10}},
    {151, 156, {0, 10, -50}, {0, -2, 18}},
    {157, 163, {0, 10, -50}, {0, -2, 16}},
    {164, 170, {-2, 0, 50}, {0, -1, -18}},
    {171, 174, {-7, 0, -80}, {0, -2, 50}},
    {175, 180, {-7, 0, -70}, {0, -2, 20}},
    {181, 182, {-12, -8, 45}, {0, -1, -18}},
    {183, 190, {-12, -8, 45}, {0, -1, -20}},
    {191, 195, {-20, 4, 25}, {0, -9, -10}},
    {196, 200, {-21, 3, 24}, {0, -9, -15}},
    {201, 206, {-25, 0, -90}, {0, -8, 40}},
    {207, 210, {-27, 0, -80}, {0, -9, 20}},
    {211, 213, {-30, 0, -75}, {0, -12, 15}},
    {214, 219, {-32, 0, -65}, {0, -13, 10}},
    {220, 226, {-35, 0, -65}, {0, -15, 12}},
    {227, 230, {-40, 0, 0}, {0, -17, -12}},
    {231, 238, {-40, 0, -10}, {0, -17, -10}},
    {239, 250, {-40, 0, -14}, {0, -17, -10}},
};

// A random sideways shift of 6..14 pixels each way, each with its own chance.
void Shifts(ComThrow& t, int n) {
  // The two draws are independent, so both can fire and partly cancel; each shift is 6..14 because
  // RandInt(9) gives 0..8.
  if (OneIn(n)) t.aimX -= 6 + RandInt(9);
  if (OneIn(n)) t.aimX += 6 + RandInt(9);
}

}  // namespace

// Example: r = 8 gives style 3 on a full rack and style 2 on a leftover. Any r of 10 or more gives
// 3 or 1, and a negative r gives 1.
int ComStyle(int r, bool fullRack) {
  if (r <= 3) return 1;
  if (r <= 5) return 2;
  if (r <= 7) return fullRack ? 2 : 1;
  if (r <= 9) return fullRack ? 3 : 2;
  return fullRack ? 3 : 1;
}

ComThrow ComAim(int ballX, int k, const PinRack& rack, int r) {
  ComThrow t;
  int standing = StandingMask(rack);
  auto only = [&](std::initializer_list<int> pins) { return standing == PinBits(pins); };
  // Widened so that subtracting from an extreme ballX cannot overflow. Example: ballX 400 gives v
  // 130, row 124..130; style 1 then gives aimX 410 and hook 1.
  long long v = static_cast<long long>(ballX) - 270;
  int style = ComStyle(r, standing == kAllPins);

  // A ball outside every row (never placed so by the game) is rolled straight.
  t.aimX = ballX;
  t.hook = 0;
  for (const AimRow& row : kAim) {
    if (row.first <= v && v <= row.last) {
      t.aimX = ballX + row.offset[style - 1];
      t.hook = row.hook[style - 1];
      break;
    }
  }

  // On a second ball, standing pins among 2, 4, 7 count as left and among 3, 6, 10 as right.
  // Left-heavy ends up 15 left, right-heavy 7 right, and a tie 2 right. Each only() needs the
  // exact standing set, so at most one of the hook tweaks applies.
  if (k == 1) {
    int left = 0, right = 0;
    for (int p : {2, 4, 7}) left += (standing >> p) & 1;
    for (int p : {3, 6, 10}) right += (standing >> p) & 1;
    t.aimX += right < left ? -2 : 2;
    if (only({7, 10})) t.hook -= 5;
    if (only({10})) t.hook += v > 150 ? 2 : 4;
    if (only({7})) t.hook -= v > 150 ? 4 : 2;
    if (only({4, 6, 7, 10})) t.hook -= 5;
    if (only({6, 7, 10})) t.hook -= 5;
    if (only({4, 7, 10})) t.hook -= 5;
    if (right < left)
      t.aimX -= 13;
    else if (left < right)
      t.aimX += 5;
  }
  return t;
}

// Roster indices 0..3 damp the hook and add random shifts, a smaller n firing more often.
// Frame-based cases replace aim or hook outright, and indices with no case leave the throw
// unchanged.
void ApplyComHabits(ComThrow& t, int ballX, int k, int r, int f) {
  switch (r) {
    case 0: t.hook = CLng(t.hook / 2.0); Shifts(t, 5); break;
    case 1: t.hook = CLng(t.hook / 2.0); Shifts(t, 7); break;
    case 2: t.hook = CLng(t.hook / 2.0); Shifts(t, 9); break;
    case 3: t.hook = CLng(t.hook / 3.0); Shifts(t, 10); break;
    case 4:
      // With a draw of 0..2 this fires two times in three, before the 1.2 and 1.5 scalings below.
      if (f < 4 && AllButOneIn(3)) t.hook = -20;
      if (OneIn(10)) {
        t.aimX -= 5;
        t.hook = CLng(t.hook * 1.2);
      }
      if (OneIn(10)) {
        t.aimX += 5;
        t.hook = CLng(t.hook * 1.2);
      }
      if (k == 1) {
        t.hook = CLng(t.hook * 1.5);
        // A zero hook on a second ball becomes 1..3.
        if (t.hook == 0) t.hook = 1 + RandInt(3);
      }
      break;
    case 5:
      if (OneIn(10)) t.aimX -= 5;
      if (OneIn(10)) t.aimX += 15;
      if (f % 2 == 0) t.aimX += 5;
      if (OneIn(20)) {
        int a = RandInt(4);
        // a is 0..3 and RandInt(10) 0..9, so the net shift is -9..3.
        t.aimX += a - RandInt(10);
      }
      break;
    case 6:
      if ((f == 7 || f == 9) && AllButOneIn(3)) t.hook = 0;
      if (OneIn(6)) t.aimX -= 4;
      if (OneIn(6)) {
        t.aimX += 4;
        t.hook = CLng(t.hook * 1.2);
      }
      // In frame 1 this overrides every draw above: a straight release with hook 30.
      if (f == 1) {
        t.aimX = ballX;
        t.hook = 30;
      }
      break;
    case 7:
      if (f < 6 && OneIn(2)) t.aimX += 5;
      if (OneIn(5)) t.aimX -= 3;
      if (OneIn(4)) t.aimX += 2;
      break;
    case 8:
      if ((f == 1 || f == 2) && AllButOneIn(5)) t.hook = 0;
      if (OneIn(3)) t.aimX -= 10;
      if (OneIn(4)) t.aimX += 10;
      break;
    case 9:
      if ((f == 4 || f == 9) && RandInt(3) == 2) t.hook = 0;
      if (f < 3 && OneIn(2)) t.aimX += 7;
      if (OneIn(5)) t.aimX -= 4;
      if (OneIn(4)) t.aimX += 4;
      break;
    case 10:
      if (f == 1 || f == 2 || f == 9) {
        t.aimX = ballX;
        t.hook = -30;
      } else {
        if (OneIn(85)) t.aimX -= 2;
        if (OneIn(85)) t.aimX += 2;
      }
      break;
    case 11:
      if (f == 1 || f == 2) {
        t.aimX = ballX;
        t.hook = -30;
      }
      break;
    case 12:
    case 13:
    case 14: {
      // Characters 12 to 14 have habits only on a first ball.
      if (k != 0) break;
      bool calm = r == 12 ? (f == 7 || f == 9) : r == 13 ? (f == 5 || f == 7 || f == 9) : (f == 8 || f == 9);
      int n = r == 12 ? 3 : r == 13 ? 5 : 8;
      if (calm && AllButOneIn(3)) t.hook = 0;
      if (OneIn(n)) t.aimX -= 4;
      if (OneIn(n)) t.aimX += 4;
      break;
    }
    default:
      break;
  }
}

// Both OneIn(2) draws are made whatever k is, so the generator always advances twice before the
// aim outside the challenge and before frame 10. At most the draw that matches k sets the remark,
// and a k other than 0 or 1 gets none.
ComThrow ComputeComThrow(int ballX, int k, int r, int f, const PinRack& rack, GameMode gameKind, bool habits) {
  int remark = -1;
  if (gameKind != GameMode::Challenge && f < 10) {
    if (OneIn(2) && k == 0) remark = 0;
    if (OneIn(2) && k == 1) remark = 1;
  }
  ComThrow t = ComAim(ballX, k, rack, r);
  if (habits) ApplyComHabits(t, ballX, k, r, f);
  t.remark = remark;
  return t;
}

void ChooseComThrow(int k, int s, int f) {
  // An out-of-range seat does nothing; an out-of-range roster index falls back to character 0.
  if (s < 0 || s >= kSeatSlots) return;
  int r = Seats.SeatCharacter[s];
  if (r < 0 || r >= kRosterSize) r = 0;
  ComThrow t = ComputeComThrow(Ball.BallX, k, r, f, Rack, Flow.GameKind);
  if (t.remark >= 0) ShowSpeech(Roster.RosterLines[r][t.remark], s);
  Ball.BallHook = 0;
  Ball.AimX = t.aimX;
  Ball.BallHook = t.hook;
}
