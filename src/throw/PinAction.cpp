/*
 * Turns where a ball ended into the pins it fells. ApplyPinTable finds the kTable row for the
 * contact column, copies its fall codes and sliding pin into the rack, and lets the row's rules
 * overwrite codes from the pins already down and from the hook. It then lays down every standing
 * pin whose code is above 1 and counts them. PinAction does this on the shared rack, plays the
 * sound PinSoundFor picks and draws the ball's RunOut into the pit. No rule draws a random number,
 * so equal inputs always give equal racks.
 */
#include "throw/PinAction.h"

#include <algorithm>

#include "common/Arith.h"
#include "common/Clock.h"
#include "media/Sound.h"
#include "screens/Canvas.h"
#include "screens/LanePicture.h"
#include "throw/Lane.h"

namespace {

// The rows cover columns 80..209 in contiguous, non-overlapping bands, so at most one row matches
// a column. rules 0 means no refinement, and several rows share one rules value.
struct TableRow {
  int first, last;   // ContactColumn range
  int base[10];      // fall codes of pins 1..10: 1 stays, 2..19 falls into that pose
  int sliding;       // corner pin laid across the deck
  int rules;         // which refinements follow (the row's own first column)
};

// Columns 166-168 and 170 share one row; 169 differs only in the head pin.
constexpr TableRow kTable[] = {
    {80, 85, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 0, 0},
    {86, 88, {1, 1, 1, 1, 1, 1, 9, 1, 1, 1}, 7, 0},
    {89, 91, {1, 1, 1, 9, 1, 1, 9, 14, 1, 1}, 7, 89},
    {92, 95, {1, 1, 1, 9, 1, 1, 9, 14, 1, 1}, 0, 92},
    {96, 107, {1, 1, 1, 1, 1, 1, 9, 1, 1, 1}, 7, 0},
    {108, 111, {1, 5, 1, 9, 1, 1, 9, 1, 1, 1}, 7, 0},
    {112, 113, {1, 5, 1, 9, 1, 1, 9, 1, 1, 1}, 0, 0},
    {114, 119, {1, 1, 1, 9, 1, 1, 9, 1, 1, 1}, 7, 0},
    {120, 121, {1, 12, 5, 9, 5, 1, 12, 13, 1, 1}, 0, 120},
    {122, 127, {1, 12, 5, 10, 5, 1, 12, 13, 1, 1}, 0, 120},
    {128, 132, {9, 5, 1, 5, 11, 1, 10, 15, 1, 1}, 0, 128},
    {133, 137, {18, 5, 18, 5, 9, 9, 17, 10, 9, 1}, 0, 133},
    {138, 139, {18, 17, 16, 5, 16, 9, 10, 15, 10, 1}, 0, 138},
    {140, 141, {9, 5, 13, 5, 13, 9, 1, 10, 16, 1}, 0, 140},
    {142, 142, {5, 5, 9, 14, 12, 1, 14, 5, 10, 1}, 0, 142},
    {143, 145, {5, 5, 9, 5, 12, 9, 1, 5, 10, 9}, 0, 143},
    {146, 149, {13, 5, 9, 12, 5, 16, 10, 10, 9, 9}, 0, 146},
    {150, 152, {18, 5, 13, 10, 12, 9, 15, 10, 9, 18}, 0, 150},
    {153, 155, {5, 5, 9, 1, 15, 10, 1, 5, 10, 9}, 0, 153},
    {156, 157, {5, 12, 5, 1, 5, 9, 1, 5, 10, 1}, 0, 0},
    {158, 161, {5, 1, 10, 1, 5, 9, 1, 1, 5, 9}, 0, 158},
    {162, 165, {5, 1, 16, 1, 5, 9, 1, 10, 16, 9}, 0, 162},
    {166, 168, {5, 1, 5, 1, 5, 5, 1, 1, 5, 9}, 0, 166},
    {169, 169, {1, 1, 5, 1, 5, 5, 1, 1, 5, 9}, 0, 166},
    {170, 170, {5, 1, 5, 1, 5, 5, 1, 1, 5, 9}, 0, 166},
    {171, 173, {1, 1, 5, 1, 1, 5, 1, 1, 5, 9}, 0, 171},
    {174, 176, {1, 1, 5, 1, 5, 5, 1, 1, 14, 15}, 0, 171},
    {177, 180, {1, 1, 5, 1, 1, 5, 1, 1, 14, 15}, 0, 0},
    {181, 182, {1, 1, 1, 1, 1, 5, 1, 1, 14, 15}, 10, 181},
    {183, 188, {1, 1, 1, 1, 1, 5, 1, 1, 5, 12}, 10, 183},
    {189, 207, {1, 1, 1, 1, 1, 5, 1, 1, 1, 12}, 10, 183},
    {208, 209, {1, 1, 1, 1, 1, 1, 1, 1, 1, 12}, 10, 0},
};

// Linear scan; nullptr for a column outside 80..209.
const TableRow* FindRow(long long column) {
  for (const TableRow& row : kTable)
    if (row.first <= column && column <= row.last) return &row;
  return nullptr;
}

// The row's refinements. The states are read before any pin of this ball falls, so a
// pin this same ball knocks over still counts as standing here.
void ApplyRules(PinRack& rack, int rules, long long column, double hookStep) {
  // Codes are indexed by pin number 1..10, like PinState.
  int* code = rack.PinFallCode;
  auto up = [&](int p) { return rack.PinState[p] == 1; };
  auto down = [&](int p) { return rack.PinState[p] != 1; };
  // A corner pin pushed back lies 16 pixels deeper on the deck until the re-rack.
  auto pushBack7 = [&] {
    rack.PinDepth[7] -= 4;
    code[7] = 10;
  };
  auto pushBack10 = [&] { rack.PinDepth[10] -= 4; };
  auto wrongSideHook = [&] {
    if (hookStep < -1) {
      code[2] = 16;
      code[4] = 15;
      code[7] = 12;
      code[8] = 12;
    }
  };

  // Inside a case, later lines win. Example in case 150: down(6) sets pin 10's code to 1, but a
  // standing pin 9 then sets it to 18.
  switch (rules) {
    case 89:
      if (up(4)) pushBack7();
      if (down(2)) code[8] = 1;
      break;
    case 92:
      if (up(4))
        pushBack7();
      else
        rack.SlidingPin = 7;
      // Case 92 can set SlidingPin to 7 even though its row's own sliding pin is 0.
      if (down(2)) code[8] = 1;
      break;
    case 120:
      if (down(4)) code[7] = 5;
      if (down(2)) code[3] = 1, code[5] = 1;
      break;
    case 128:
      // A strong hook into the pocket carries the whole rack.
      if (hookStep > 1.2 && up(1) && up(2)) code[10] = 16, code[9] = 15, code[6] = 10, code[3] = 9;
      if (down(4)) code[7] = 1;
      if (down(1)) code[5] = 1;
      break;
    case 133:
      if (hookStep > 0) code[10] = 16;
      if (down(1)) code[10] = 1, code[3] = 1, code[9] = 1, code[6] = 1;
      if (down(5)) code[9] = 1;
      break;
    case 138:
      if (down(1)) code[3] = 1, code[10] = 1, code[6] = 1;
      if (down(3)) code[6] = 1;
      if (down(6)) code[10] = 1;
      if (down(5)) code[9] = 1;
      break;
    case 140:
      if (down(1)) code[3] = 1, code[9] = 1, code[6] = 1;
      if (down(3)) code[6] = 1;
      if (down(5)) code[9] = 1;
      break;
    case 142:
      if (hookStep < -2) code[4] = 5, code[7] = 15;
      break;
    case 143:
      if (hookStep < -1) code[7] = 15;
      break;
    case 146:
      if (down(4)) code[7] = 1;
      if (down(6)) code[10] = 1;
      if (down(5)) code[7] = 1, code[4] = 1;
      break;
    case 150:
      if (down(4)) code[7] = 1;
      if (down(6)) code[10] = 1;
      if (up(9)) code[10] = 18;
      if (down(2)) code[7] = 1, code[4] = 1;
      // Parity of the contact column: 151 lays pin 9 in pose 18, while 150 and 152 keep the row's
      // code.
      if (column % 2 != 0) code[9] = 18;
      if (hookStep > 1 && up(1)) code[10] = 18;
      break;
    case 153:
      if (down(6)) code[10] = 1;
      if (up(2)) code[1] = 4, code[4] = 8;
      break;
    case 158:
      if (down(6)) code[10] = 1;
      break;
    case 162:
      if (down(5)) code[8] = 1;
      if (down(6)) code[10] = 1;
      wrongSideHook();
      break;
    case 166:
      wrongSideHook();
      break;
    case 171:
      if (down(6)) code[9] = 1;
      if (down(3)) code[9] = 1;
      break;
    case 181:
      if (down(6)) code[9] = 1;
      if (up(6)) pushBack10();
      break;
    case 183:
      if (up(6)) pushBack10();
      break;
    default:
      break;
  }
}

}  // namespace

int ApplyPinTable(PinRack& rack, int ballEndX, double hookStep, int gutter, bool contact) {
  rack.SlidingPin = 0;
  // Widened so that adding 10 to an extreme ballEndX cannot overflow.
  long long column = static_cast<long long>(ballEndX) + 10;
  // A gutter ball or one that touched nothing leaves SlidingPin 0 and fells no pin.
  if (gutter == 0 && contact) {
    // A touching ball always ends in columns 99..203; outside the table the codes stay.
    if (const TableRow* row = FindRow(column)) {
      std::copy(row->base, row->base + 10, rack.PinFallCode + 1);
      rack.SlidingPin = row->sliding;
      ApplyRules(rack, row->rules, column, hookStep);
    }
  } else {
    for (int p = 1; p <= 10; ++p) rack.PinFallCode[p] = 1;
  }

  int pinsDown = 0;
  for (int p = 1; p <= 10; ++p) {
    // Only a pin still standing can fall; a pin already down keeps its pose whatever its code.
    // Example: column 87 with pin 7 standing puts pin 7 in pose 9, returns 1 and leaves SlidingPin
    // 7.
    if (rack.PinState[p] == 1 && rack.PinFallCode[p] > 1) {
      ++pinsDown;
      rack.PinState[p] = rack.PinFallCode[p];
    }
  }
  return pinsDown;
}

int PinSoundFor(int pinsDown) {
  if (pinsDown == 10) return 0;
  if (pinsDown >= 3) return 3;
  if (pinsDown >= 1) return 2;
  return -1;
}

int RunOut(int ballEndX, int ballEndY, double hookStep, std::vector<RollFrame>* frames, int speed) {
  // y drops by 4 while it is above 4; from ballEndY 20 that is four steps, at 20, 16, 12 and 8.
  // Each step moves x by hookStep / 1.5 and rounds it back to a whole pixel.
  for (int n = ballEndY; n > 4; n -= 4) {
    ballEndX = CLng(ballEndX + hookStep / 1.5);
    // Speeds outside 0..2 draw nothing, and a null frames only yields the end x.
    bool drawn = speed == 2 || (speed == 0 && ModSigned(n, 4) == 0) || (speed == 1 && ModSigned(n, 3) == 0);
    if (frames && drawn) frames->push_back({ballEndX, n, RunOutBallSize(n)});
  }
  return ballEndX;
}

void PinAction(int ballEndX, double hookStep, int gutter) {
  SetBackPersistent(true);
  Frames.PinsDown = ApplyPinTable(Rack, ballEndX, hookStep, gutter, Ball.PinContact);
  if (int effect = PinSoundFor(Frames.PinsDown); effect >= 0) PlayEffect(effect);
  RedrawLane();

  std::vector<RollFrame> frames;
  // BallEndX is overwritten with the end of the run-out, not the contact point.
  Ball.BallEndX = RunOut(ballEndX, Ball.BallEndY, hookStep, &frames, User.SpeedSetting);
  FramePacer pace(kRollFrameMs);
  for (const RollFrame& f : frames) {
    DrawBall(f.x, f.y, f.size, f.size, Cells.BallCell);
    // Ball.Rolling is still true here when PinAction is called from RollBall, which clears it only
    // after this returns.
    pace.WaitForNextFrame(Ball.Rolling);
  }
}
