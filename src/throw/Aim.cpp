#include "throw/Aim.h"

#include "common/Arith.h"
#include "common/Clock.h"
#include "common/State.h"
#include "media/Sound.h"
#include "platform/Platform.h"
#include "screens/LanePicture.h"
#include "screens/Panels.h"
#include "throw/Roll.h"

namespace {

// The grab box: the pointer must be strictly within 20 pixels of the ball's place.
bool InGrabBox(int x, int y) {
  return Ball.BallX - 20 < x && x < Ball.BallX + 20 && Ball.BallY - 20 < y && y < Ball.BallY + 20;
}

// The face of the thrower holding the ball, shown while a drag has just begun.
constexpr int kHoldingFace = 2;
// Longest a wait step blocks; nothing in the wait depends on time, only on input.
constexpr int kWaitStepMs = 250;

}  // namespace

void AimMouseMove(int button, int /*shift*/, int x, int y) {
  if (Ball.ThrowReleased) return;
  int b = button;

  // Near the pins the ball leaves the hand whatever the buttons say.
  if (Ball.DragCounter > 0 && y < 300) {
    Ball.Dragging = true;
    b = 0;
    Ball.DragCounter = 16;
  }

  if (InGrabBox(x, y) && b != 0 && Ball.DragCounter == 0) {
    Ball.DragCounter = 1;
    Ball.Dragging = true;
    Ball.BallHook = 0;
  }

  if (Ball.Dragging) {
    // A drag adds at most 20 hook units; the move that would add more lets go.
    if (Ball.DragCounter > 20) {
      Ball.DragCounter = 20;
      b = 0;
    }
    // Off the lane (canvas x below 330 or beyond 620) the lane is drawn without the ball.
    DrawHeldBall(x, y);
    if (Ball.DragCounter < 1) return;
    Ball.DragCounter += 1;
    if (b == 1) Ball.BallHook -= 1;
    if (b == 2) Ball.BallHook += 1;
    if (b != 0) return;

    if (Ball.DragCounter > 4) {
      Ball.AimX = x;
      Ball.AimY = y;
      Ball.ThrowReleased = true;
      LetEventsRun();
      return;
    }
    // Too short a drag is no throw: the ball goes back to rest for a new grab.
    Ball.DragCounter = 0;
    Ball.Dragging = false;
  }
  DrawHeldBall(Ball.BallX, Ball.BallY);
}

bool AimHumanBall(int seat) {
  const int character = Seats.SeatCharacter[seat];
  PlayEffect(kSfxReady);
  Ball.BallHook = 0;
  DrawHeldBall(Ball.BallX, Ball.BallY);
  plat::P().SetCursorOnCanvas(Ball.BallX + 7, Ball.BallY + 10);
  Flow.ScreenState = Screen::Aiming;
  Ball.Dragging = false;
  Ball.ThrowReleased = false;
  // A drag left half-done by an abandoned game must not stop this ball being grabbed.
  Ball.DragCounter = 0;

  while (!Ball.ThrowReleased) {
    // Anything but aiming means the user left the game (the title, or a new game
    // started from there while this one waited).
    if (Flow.ScreenState != Screen::Aiming) return false;
    if (Ball.DragCounter > 0 && Ball.DragCounter < 4) ShowFaceRight(character, kHoldingFace);
    plat::P().WaitForEvents(kWaitStepMs);
  }
  if (Flow.ScreenState != Screen::Aiming) return false;

  const double limit = Roster.RosterHookLimit[character];
  if (Ball.BallHook > limit) Ball.BallHook = CLng(limit);
  if (Ball.BallHook < -limit) Ball.BallHook = CLng(-limit);
  Flow.ScreenState = Screen::Playing;
  return true;
}
