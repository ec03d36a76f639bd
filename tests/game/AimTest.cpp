// The drag that throws, fed as mouse moves through the headless input queue while the
// game waits for the release.
#include <vector>

#include "GameFixture.h"
#include "throw/Aim.h"

namespace {

// One queued canvas move: the button value handed to QueueCanvasMove (0 for none; the cases treat
// 1 as left, 2 as right and 4 as middle) and the canvas point.
struct Move {
  int button, x, y;
};

struct GestureCase {
  const char* name;
  int character;              // sets the hook limit
  std::vector<Move> moves;    // the ball rests at (430, 400)
  int hook, aimX, aimY;       // after the release and the limit
};

class AimTest : public GameTest {
 protected:
  // Puts a human in seat 0 on the playing screen with the ball at rest, which AimHumanBall(0) then
  // waits on. The 600 s deadline replaces the base fixture's six hours, so a drag that never
  // releases fails quickly.
  void SetUp() override {
    GameTest::SetUp();
    Flow.ScreenState = Screen::Playing;
    Seats.SeatActive[0] = SeatKind::Human;
    Ball.BallX = 430;
    Ball.BallY = 400;
    HP().SetDeadlineMs(600 * 1000);
  }
};

// A run of n moves with one button held, rising 4 pixels each time. For example, Held(2, 3, 437,
// 410) gives y 410, 406 and 402, starting just beside the ball at (430, 400).
std::vector<Move> Held(int button, int n, int x, int fromY) {
  std::vector<Move> moves;
  for (int i = 0; i < n; ++i) moves.push_back({button, x, fromY - 4 * i});
  return moves;
}

// Joins two move lists; a is taken by value, so the caller's list is left as it was.
std::vector<Move> Then(std::vector<Move> a, const std::vector<Move>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// From the cases, each held left or right move adds one hook unit, the grab included, while a
// middle move adds none. Three left moves give -3, but nine left moves with roster 1 stop at -4. A
// release point becomes the aim, and so does the point of a 21st held move or of a move that
// crosses y 300.
TEST_F(AimTest, GestureCases) {
  // Roster 12 reaches 30 hook units, roster 1 only 4.
  const GestureCase cases[] = {
      {"grab, two held moves, let go: three left units", 12,
       {{1, 437, 410}, {1, 437, 400}, {1, 437, 390}, {0, 400, 380}}, -3, 400, 380},
      {"the right button hooks right; the middle button grabs but does not hook", 12,
       {{2, 437, 410}, {4, 437, 400}, {2, 437, 390}, {0, 460, 380}}, 2, 460, 380},
      {"too short a drag is put back; the next grab starts the hook afresh", 12,
       Then({{2, 437, 410}, {2, 437, 400}, {0, 437, 395}},
            {{1, 431, 401}, {1, 431, 391}, {1, 431, 381}, {0, 425, 370}}),
       -3, 425, 370},
      {"a move exactly 20 pixels from the ball does not grab", 12,
       Then({{1, 450, 400}, {1, 430, 420}, {1, 410, 400}, {1, 430, 380}, {0, 430, 370}},
            {{1, 449, 419}, {1, 440, 400}, {1, 440, 390}, {0, 300, 380}}),
       -3, 300, 380},
      {"25 held moves: the 21st lets go with twenty units", 12,
       Then(Held(2, 20, 437, 410), Then({{2, 333, 330}}, Held(2, 4, 437, 320))), 20, 333, 330},
      {"crossing y 300 with the button held lets go there, without a unit for that move", 12,
       {{2, 437, 410}, {2, 437, 350}, {2, 455, 299}, {2, 437, 290}}, 2, 455, 299},
      {"the character's reach limits the hook", 1, Then(Held(1, 9, 437, 410), {{0, 420, 360}}), -4, 420, 360},
  };
  for (const GestureCase& c : cases) {
    SCOPED_TRACE(c.name);
    HP().Reset();
    HP().SetDeadlineMs(600 * 1000);
    Seats.SeatCharacter[0] = c.character;
    Ball.BallX = 430;
    Ball.BallY = 400;
    Ball.DragCounter = 0;
    for (const Move& m : c.moves) HP().QueueCanvasMove(m.button, 0, m.x, m.y);
    // True here means the wait ended at a release; GoingBackToTheTitleEndsTheWait shows it false
    // when the wait ends at the title.
    ASSERT_TRUE(AimHumanBall(0));
    EXPECT_EQ(Ball.BallHook, c.hook);
    EXPECT_EQ(Ball.AimX, c.aimX);
    EXPECT_EQ(Ball.AimY, c.aimY);
    EXPECT_EQ(Flow.ScreenState, Screen::Playing);
  }
}

// With one input handed over per call, the wrapper reads DragCounter after every move: it is 2
// after the grab and gains one per move, up to 5 at the release.
TEST_F(AimTest, DragCounterStepsAndTheWaitEndsAtTheRelease) {
  Seats.SeatCharacter[0] = 12;
  std::vector<int> counts;
  const Move moves[] = {{1, 437, 410}, {1, 437, 400}, {1, 437, 390}, {0, 400, 380}};
  for (const Move& m : moves) HP().QueueCanvasMove(m.button, 0, m.x, m.y);
  HP().SetInputsPerCall(1);
  plat::InputHandlers handlers;
  handlers.canvasMouseMove = [&counts](int b, int s, int x, int y) {
    BackMouseMove(b, s, x, y);
    counts.push_back(Ball.DragCounter);
  };
  HP().SetInputHandlers(handlers);
  ASSERT_TRUE(AimHumanBall(0));
  EXPECT_EQ(counts, (std::vector<int>{2, 3, 4, 5}));
  // The pointer was put on the ball, inside the grab box.
  EXPECT_TRUE(HP().Cursor().set);
  EXPECT_EQ(HP().Cursor().x, 437);
  EXPECT_EQ(HP().Cursor().y, 410);
}

// Only a grab is queued, so no release ever comes. The idle hook returns to the title once aiming
// starts, and the wait ends false with no throw released.
TEST_F(AimTest, GoingBackToTheTitleEndsTheWait) {
  HP().QueueCanvasMove(1, 0, 437, 410);
  HP().onIdle = [] {
    if (Flow.ScreenState == Screen::Aiming) ShowTitle();
  };
  EXPECT_FALSE(AimHumanBall(0));
  EXPECT_EQ(Flow.ScreenState, Screen::Title);
  EXPECT_FALSE(Ball.ThrowReleased);
}

// A stale counter and Dragging flag are left set, yet the three right-button moves still give hook
// 3 and the release sets the aim.
TEST_F(AimTest, ADragLeftOverFromALeftGameDoesNotBlockTheNextGrab) {
  Ball.DragCounter = 3;   // the user left the last game in the middle of a drag
  Ball.Dragging = true;
  Seats.SeatCharacter[0] = 12;
  const Move moves[] = {{2, 437, 410}, {2, 437, 400}, {2, 437, 390}, {0, 440, 380}};
  for (const Move& m : moves) HP().QueueCanvasMove(m.button, 0, m.x, m.y);
  ASSERT_TRUE(AimHumanBall(0));
  EXPECT_EQ(Ball.BallHook, 3);
  EXPECT_EQ(Ball.AimX, 440);
}

}  // namespace
