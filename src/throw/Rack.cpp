#include "throw/Rack.h"

#include <bit>

namespace {

struct PinHome {
  int x, depth, row;
};
// The usual triangle seen from the foul line: head pin nearest, back row farthest.
constexpr PinHome kHome[11] = {
    {0, 0, 0},                                             // unused
    {155, 11, 0},                                          // 1 head pin
    {143, 8, 1},   {167, 8, 1},                            // 2, 3
    {131, 6, 2},   {155, 6, 2},   {179, 6, 2},             // 4, 5, 6
    {119, 4, 3},   {143, 4, 3},   {167, 4, 3}, {191, 4, 3}  // 7 .. 10
};

}  // namespace

void SetUpRack() {
  // Twenty 80 x 50 pose cells, four to a row, in the main sprite sheet.
  for (int j = 0; j < 5; ++j) {
    for (int k = 0; k < 4; ++k) {
      Rack.PinCellX[4 * j + k] = 80 * k + 1;
      Rack.PinCellY[4 * j + k] = 50 * j + 1;
    }
  }
  RackAll();
}

void PutPinsHome(PinRack& rack) {
  for (int p = 1; p <= 10; ++p) {
    rack.PinX[p] = kHome[p].x;
    rack.PinDepth[p] = kHome[p].depth;
    rack.PinRow[p] = kHome[p].row;
  }
}

void PutPinsHome() { PutPinsHome(Rack); }

void RackAll() {
  PutPinsHome(Rack);
  for (int p = 1; p <= 10; ++p) Rack.PinState[p] = 1;
}

int StandingMask(const PinRack& rack) {
  int m = 0;
  for (int p = 1; p <= 10; ++p)
    if (rack.PinState[p] == 1) m |= 1 << p;
  return m;
}

int CountStanding(const PinRack& rack) { return std::popcount(static_cast<unsigned>(StandingMask(rack))); }

void SetStanding(PinRack& rack, int mask) {
  for (int p = 1; p <= 10; ++p) rack.PinState[p] = (mask >> p) & 1;
}
