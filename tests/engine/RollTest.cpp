// The path of the ball: where it touches, where it ends, and where it is drawn.
#include <cmath>
#include <filesystem>
#include <fstream>

#include "EngineFixture.h"
#include "flow/PopupMenu.h"
#include "screens/Canvas.h"
#include "screens/LanePicture.h"
#include "screens/Sheets.h"
#include "support/Headless.h"
#include "throw/PinAction.h"
#include "throw/Rack.h"
#include "throw/Roll.h"

namespace {

class RollTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SetUpRack();
  }
};

struct RollCase {
  const char* name;
  int ballX, aimX, hook;
  int standing;  // pins standing before the ball
  bool contact;
  int gutter;
  int endX, endY;
};

TEST_F(RollTest, EndsWhereTheLaneNumbersSay) {
  const RollCase cases[] = {
      {"straight into the head pin", 430, 430, 0, kAllPins, true, 0, 132, 60},
      {"hook +10 into the right side", 430, 430, 10, kAllPins, true, 0, 188, 53},
      {"drift into the right gutter", 430, 480, 0, kAllPins, false, 1, 197, -31},
      {"leftmost place rolled straight", 350, 350, 0, kAllPins, false, 1, 74, -31},
      {"rightmost place rolled straight", 509, 509, 0, kAllPins, false, 1, 196, -31},
      {"past the deck with only pin 10 left", 430, 430, 0, PinBits({10}), false, 0, 132, -31},
      {"empty deck", 430, 430, 0, 0, false, 0, 132, -31},
  };
  for (const RollCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetStanding(Rack, c.standing);
    RollResult r = ComputeRoll(c.ballX, 400, c.aimX, c.hook, Rack);
    EXPECT_EQ(r.contact, c.contact);
    EXPECT_EQ(r.gutter, c.gutter);
    EXPECT_EQ(r.endX, c.endX);
    EXPECT_EQ(r.endY, c.endY);
    if (r.gutter) {
      EXPECT_EQ(r.hookStep, 0.0);
    }
  }
}

TEST_F(RollTest, ExactValuesAtContact) {
  RollResult straight = ComputeRoll(430, 400, 430, 0, Rack);
  EXPECT_NEAR(straight.laneX, 131.71, 1e-9);
  EXPECT_EQ(straight.endX + 10, 142);  // the pin-action column
  EXPECT_EQ(straight.hookStep, 0.0);

  RollResult hooked = ComputeRoll(430, 400, 430, 10, Rack);
  EXPECT_NEAR(hooked.hookStep, 1.424, 0.001);
  EXPECT_EQ(hooked.endX + 10, 198);
}

TEST_F(RollTest, HookAndDriftAreLimited) {
  // Any hook beyond 25 units starts at 0.25 per step.
  for (int hook : {25, 40, 1000}) {
    RollResult a = ComputeRoll(430, 400, 430, hook, Rack), b = ComputeRoll(430, 400, 430, 25, Rack);
    EXPECT_EQ(a.laneX, b.laneX) << hook;
    RollResult c = ComputeRoll(430, 400, 430, -hook, Rack), d = ComputeRoll(430, 400, 430, -25, Rack);
    EXPECT_EQ(c.laneX, d.laneX) << -hook;
  }
  // Release points beyond 200 pixels to either side roll like 200, even off the canvas.
  for (int aim : {631, 900, -5, -100000}) {
    int limit = aim > 430 ? 630 : 230;
    RollResult a = ComputeRoll(430, 400, aim, 0, Rack), b = ComputeRoll(430, 400, limit, 0, Rack);
    EXPECT_EQ(a.laneX, b.laneX) << aim;
    EXPECT_EQ(a.gutterY, b.gutterY) << aim;
  }
}

TEST_F(RollTest, GutterEdgesMatchTheirCorners) {
  // The edges are made of corners (k, 6.78 (69 - k)) on the left and (199 + k, 6.78 k)
  // on the right; the quick test must agree with trying every corner.
  auto left = [](double x, int y) {
    for (int k = 0; k <= 69; ++k)
      if (x <= k && y < 6.78 * (69 - k)) return true;
    return false;
  };
  auto right = [](double x, int y) {
    for (int k = 0; k <= 64; ++k)
      if (x >= 199 + k && y < 6.78 * k) return true;
    return false;
  };
  for (int y = -40; y <= 480; y += 1) {
    for (double x = -3; x <= 275; x += 0.25) {
      ASSERT_EQ(InLeftGutter(x, y), left(x, y)) << x << "," << y;
      ASSERT_EQ(InRightGutter(x, y), right(x, y)) << x << "," << y;
    }
  }
  // The lane's width at the foul line, at the deck and beyond it.
  EXPECT_TRUE(InLeftGutter(10, 400));
  EXPECT_FALSE(InLeftGutter(10.01, 400));
  EXPECT_TRUE(InRightGutter(258, 400));
  EXPECT_FALSE(InRightGutter(257.99, 400));
  EXPECT_TRUE(InLeftGutter(68, 0));
  EXPECT_TRUE(InRightGutter(200, 0));
  EXPECT_FALSE(InRightGutter(199.5, 0));
  EXPECT_TRUE(InLeftGutter(69, -1));
  EXPECT_TRUE(InRightGutter(199, -1));
}

TEST_F(RollTest, DrawnStepsFollowTheSpeedSetting) {
  struct Speed {
    int setting, lane, gutter;
  } speeds[] = {{0, 21, 13}, {1, 13, 8}, {2, 3, 3}};
  for (const Speed& sp : speeds) {
    SCOPED_TRACE(sp.setting);
    RollResult r = ComputeRoll(430, 400, 430, 0, Rack, true, sp.setting);
    ASSERT_FALSE(r.frames.empty());
    for (const RollFrame& f : r.frames) EXPECT_EQ(f.y % sp.lane, 0);
    EXPECT_EQ(r.frames.front().y, 400 - 400 % sp.lane);
    EXPECT_EQ(r.frames.front().size, 47);

    RollResult g = ComputeRoll(430, 400, 480, 0, Rack, true, sp.setting);
    ASSERT_EQ(g.gutter, 1);
    ASSERT_LT(g.gutterFrame, static_cast<int>(g.frames.size()));
    for (size_t i = g.gutterFrame; i < g.frames.size(); ++i) {
      EXPECT_EQ(g.frames[i].y % sp.gutter, 0);
      EXPECT_LE(g.frames[i].y, g.gutterY + 2);
      EXPECT_GE(g.frames[i].size, 18);
    }
  }
  // The speed changes only what is drawn, never the path.
  EXPECT_EQ(ComputeRoll(430, 400, 470, -7, Rack, true, 0).laneX, ComputeRoll(430, 400, 470, -7, Rack).laneX);
}

TEST_F(RollTest, BallSizesShrinkWithDistance) {
  EXPECT_EQ(RollBallSize(400), 47);
  EXPECT_EQ(RollBallSize(0), 27);
  EXPECT_EQ(RollBallSize(-31), 26);
  EXPECT_EQ(GutterBallSize(400), 39);
  EXPECT_EQ(GutterBallSize(-31), 18);
  EXPECT_EQ(RunOutBallSize(60), 23);
  EXPECT_EQ(RunOutBallSize(5), 21);
}

TEST_F(RollTest, WireValuesFarOutsideTheLaneStillEnd) {
  // Release values from the wire can be anything; the roll must still end.
  EXPECT_EQ(ComputeRoll(2147483647, 400, 2147483647, 0, Rack).gutter, 1);
  EXPECT_EQ(ComputeRoll(-2147483647 - 1, 400, 0, 2147483647, Rack).gutter, 1);
  RollResult behind = ComputeRoll(430, -2147483647 - 1, 430, 0, Rack);
  EXPECT_FALSE(behind.contact);
  EXPECT_EQ(behind.endY, -31);
  RollResult far = ComputeRoll(430, 2147483647, 430, -2147483647 - 1, Rack);
  EXPECT_TRUE(far.contact || far.gutter == 1 || far.endY == -31);
}

// A ball cell painted white over a black mask shows where DrawBall puts the ball.
class DrawBallTest : public RollTest {
 protected:
  void SetUp() override {
    RollTest::SetUp();
    ResetCanvas();
    SizeSheetsBlank();
    Cells.BallCellX[3] = 100;
    Cells.BallCellY[3] = 350;
    for (int y = 350; y < 397; ++y)
      for (int x = 100; x < 147; ++x) Pics.Pic_Etc.At(x, y) = kWhite;
    Pics.Pic_ETC_M.Fill(kWhite);
    for (int y = 350; y < 397; ++y)
      for (int x = 100; x < 147; ++x) Pics.Pic_ETC_M.At(x, y) = kBlack;
  }
  static bool LitAt(int laneX, int laneY) { return BackImage().At(laneX + 300, laneY + 3) == kWhite; }
};

TEST_F(DrawBallTest, PlacesTheBallOnTheLaneOnly) {
  SetBackPersistent(true);
  DrawBall(100, 399, 47, 47, 3);  // below the lane's end: drawn at y 370
  EXPECT_TRUE(LitAt(100, 370));
  EXPECT_TRUE(LitAt(146, 416));
  EXPECT_FALSE(LitAt(100, 369));

  DrawBall(100, 19, 27, 27, 3);  // behind the deck: the lane alone
  EXPECT_FALSE(LitAt(100, 370));
  EXPECT_FALSE(LitAt(110, 25));

  DrawBall(9, 200, 40, 40, 3);  // off the lane
  EXPECT_FALSE(LitAt(20, 210));

  // A held ball's top-left corner is 20 pixels left of and 27 above the given point.
  Cells.BallCell = 3;
  DrawHeldBall(450, 400);
  EXPECT_TRUE(BackImage().At(430, 373) == kWhite);
  EXPECT_FALSE(BackImage().At(429, 373) == kWhite);
}

// The roll on screen, with every effect file present so each request is heard.
class RollBallTest : public RollTest {
 protected:
  void SetUp() override {
    RollTest::SetUp();
    ResetCanvas();
    SizeSheetsBlank();
    std::filesystem::create_directories(Program.ProgramFolder + "Tav_Wave");
    for (int n = 0; n < 50; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "Tav_Wave/TAV_W%02d.wav", n);
      std::ofstream(Program.ProgramFolder + name) << "RIFF";
    }
    HP().ClearSounds();
  }
  static std::vector<int> Effects() {
    std::vector<int> out;
    for (const auto& e : HP().Sounds()) out.push_back(std::stoi(e.path.substr(e.path.size() - 6, 2)));
    return out;
  }
};

TEST_F(RollBallTest, SoundsAndEndValues) {
  struct Case {
    int aimX, hook;
    std::vector<int> effects;
    int pinsDown, endX, endY;
  } cases[] = {
      {430, 0, {15, 1, 3}, 8, 132, 60},   // column 142 fells eight pins
      {480, 0, {15, 1, 2}, 0, 197, -31},  // into the right gutter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.aimX);
    HP().ClearSounds();
    RackAll();
    Ball.BallX = 430;
    Ball.BallY = 400;
    Ball.AimX = c.aimX;
    Ball.BallHook = c.hook;
    Ball.DragCounter = 7;
    RollBall();
    EXPECT_EQ(Effects(), c.effects);
    EXPECT_EQ(Frames.PinsDown, c.pinsDown);
    EXPECT_EQ(Ball.BallEndX, c.endX);
    EXPECT_EQ(Ball.BallEndY, c.endY);
    EXPECT_EQ(Ball.DragCounter, 0);
    EXPECT_EQ(Ball.AimX, 0);
    EXPECT_EQ(Ball.BallY, 0);
    EXPECT_EQ(Ball.BallHook, 0);
    EXPECT_TRUE(BackPersistent());
  }
}

// What the player types while the ball rolls goes into the chat box as it is typed (it
// used to wait for the ball to stop, and could be lost); a press on the window meanwhile
// is ignored, since the popup menu would stop the ball in mid-lane. The pictures keep
// their pace.
TEST_F(RollBallTest, TypingIsTakenWhileTheBallRolls) {
  using Input = plat::HeadlessPlatform::Input;
  std::vector<std::int64_t> typedAt;
  plat::InputHandlers handlers;
  handlers.chatKeyDown = [&](int&, int) { typedAt.push_back(HP().NowMs()); };
  handlers.windowMouseDown = WindowMouseDown;
  HP().SetInputHandlers(handlers);
  HP().ChatSetVisible(true);
  HP().ChatSetEnabled(true);
  RackAll();
  Ball.BallX = 430;
  Ball.BallY = 400;
  Ball.AimX = 430;
  Ball.BallHook = 0;
  const std::int64_t start = HP().NowMs();
  // The roll's pictures start 500 ms after the release; these come while it rolls.
  for (int i = 0; i < 3; ++i) {
    Input key;
    key.kind = Input::Kind::ChatKey;
    key.key = 'A' + i;
    key.typed = std::string(1, static_cast<char>('a' + i));
    key.atMs = start + 700 + 40 * i;
    HP().QueueInput(key);
  }
  Input press;
  press.kind = Input::Kind::WindowDown;
  press.button = 2;
  press.atMs = start + 800;
  HP().QueueInput(press);
  HP().KeepPresentTimes(true);
  const auto before = HP().PresentTimes().size();
  RollBall();
  const std::int64_t end = HP().NowMs();
  HP().SetInputHandlers({});

  ASSERT_EQ(typedAt.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_GE(typedAt[i], start + 700 + 40 * i);
    EXPECT_LT(typedAt[i], start + 700 + 40 * i + kRollFrameMs) << "key " << i << " waited";
  }
  EXPECT_LT(typedAt.back(), end);
  EXPECT_EQ(HP().ChatText(), "abc");
  EXPECT_TRUE(HP().Menus().empty());
  EXPECT_FALSE(Ball.Rolling);
  const std::vector<std::int64_t> t(HP().PresentTimes().begin() + static_cast<long>(before),
                                    HP().PresentTimes().end());
  for (std::size_t i = 2; i + 1 < t.size() && i < 20; ++i) EXPECT_EQ(t[i] - t[i - 1], kRollFrameMs) << i;
}

// Each picture of the roll and the run-out stays up for its frame time counted from the
// start of the frame, so a screen that takes its time to show a picture does not slow
// the roll down: the same pictures, at the same pace as on a screen that takes none.
TEST_F(RollBallTest, FramesKeepTheirPaceWhateverTheScreenCosts) {
  RackAll();
  const RollResult plan = ComputeRoll(430, 400, 430, 0, Rack, true, User.SpeedSetting);
  std::vector<RollFrame> runOut;
  RunOut(plan.endX, plan.endY, plan.hookStep, &runOut, User.SpeedSetting);
  ASSERT_GT(plan.frames.size(), 20u);
  ASSERT_GE(runOut.size(), 4u);
  for (int cost : {0, 3, 30}) {
    SCOPED_TRACE(cost);
    RackAll();
    Ball.BallX = 430;
    Ball.BallY = 400;
    Ball.AimX = 430;
    Ball.BallHook = 0;
    HP().KeepPresentTimes(true);
    HP().SetPresentCostMs(cost);
    const auto before = HP().PresentTimes().size();
    RollBall();
    const std::vector<std::int64_t> t(HP().PresentTimes().begin() + static_cast<long>(before),
                                      HP().PresentTimes().end());
    // The canvas first, then the roll's pictures, the lane with its fallen pins, and the run-out's.
    const std::size_t n = plan.frames.size(), m = runOut.size();
    ASSERT_GE(t.size(), 1 + n + m);
    for (std::size_t i = 2; i < 1 + n; ++i) EXPECT_EQ(t[i] - t[i - 1], kRollFrameMs) << "roll picture " << i;
    for (std::size_t i = t.size() - m + 1; i < t.size(); ++i)
      EXPECT_EQ(t[i] - t[i - 1], kRollFrameMs) << "run-out picture " << i;
    HP().SetPresentCostMs(0);
  }
}

}  // namespace
