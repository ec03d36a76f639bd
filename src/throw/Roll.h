// The roll of the ball down the lane, and the two ways of drawing a ball.
//
// A throw is made of five release values only (BallX, BallY, AimX, AimY, BallHook);
// every copy of a network game replays it from them, so the path is computed with
// plain doubles in a fixed order of operations and draws no random numbers.
// ComputeRoll is that computation on its own, with nothing drawn; RollBall plays it
// on the lane and hands the end of the path to the pin action.
#pragma once

#include <vector>

#include "common/State.h"

// One ball picture the roll shows: lane x and y of its top-left corner and its side.
struct RollFrame {
  int x = 0, y = 0, size = 0;
};

struct RollResult {
  double laneX = 0;      // the ball's left edge where the roll ended
  int endX = 0;          // BallEndX: laneX rounded (halves to even)
  int endY = -31;        // BallEndY: the step that touched a pin, else -31
  double hookStep = 0;   // HookStep after its growth; 0 after a gutter
  bool contact = false;  // PinContact
  int gutter = 0;        // 1 once the ball fell into a gutter
  int gutterY = 0;       // the lane y at which it fell in
  // With frames requested: the pictures drawn for the speed setting, in order. The
  // first gutterFrame of them come before the fall into the gutter (effect 2), the
  // rest slide along the gutter.
  std::vector<RollFrame> frames;
  int gutterFrame = 0;
};

// The ball's start and aim as the roll sees them: BallX, BallY, AimX in canvas pixels,
// the hook count BallHook. The contact test reads which pins of rack stand and where.
// With wantFrames, frames lists the pictures drawn at SpeedSetting speed (0 fast,
// 1 normal, 2 slow).
RollResult ComputeRoll(int ballX, int ballY, int aimX, int ballHook, const PinRack& rack, bool wantFrames = false,
                       int speed = 1);

// True when the ball at lane x, lane y has run over a gutter edge. The edges slant:
// at y 400 the lane spans 10 < x < 258, at y 0 68 < x < 200, beyond the deck 69 < x < 199.
bool InLeftGutter(double laneX, int y);
bool InRightGutter(double laneX, int y);

// Side of the ball picture at lane y on the lane, in the gutter, and on the run-out
// into the pit (perspective: the ball shrinks as it goes away).
int RollBallSize(int y);
int GutterBallSize(int y);
int RunOutBallSize(int y);

// Leaves the end of a roll in Ball (HookStep, PinContact, GutterFlag, BallEndX, BallEndY),
// where the pin action and the late falls read it.
void StoreRollEnd(const RollResult& r);
// After a throw the release values are spent: BallHook, AimX and BallY go back to 0
// until the game loop sets fresh ones for the next ball.
void ClearReleaseValues();

// Plays the throw of the shared release values on the lane: sounds, the ball drawn at
// the thinned steps of SpeedSetting, then PinAction. Leaves BallEndX, BallEndY,
// HookStep, PinContact and GutterFlag in Ball; on return BallHook, AimX and BallY are 0.
void RollBall();

// Time one drawn picture of the roll and run-out stays on screen, counted from one
// frame's start to the next (the drawing included), so the roll looks the same on every
// machine: at normal speed a roll from the foul line to the pins takes about a second.
inline constexpr int kRollFrameMs = 38;
