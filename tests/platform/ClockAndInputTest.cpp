// The virtual clock, timers, scripted input and the idle hook of the headless
// platform: every game test depends on these behaving like a patient player.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Headless.h"

namespace {

using plat::InputHandlers;

TEST(HeadlessClock, SleepMovesTimeButRunsNoTimer) {
  int ticks = 0;
  // A 100 ms timer that a 350 ms Sleep leaves due three times over.
  HP().StartTimer(100, [&] { ++ticks; });
  HP().Sleep(350);
  EXPECT_EQ(HP().NowMs(), 350);
  EXPECT_EQ(ticks, 0);
  // A timer that fell behind ticks once, then keeps its interval from now.
  HP().DoEvents();
  EXPECT_EQ(ticks, 1);
  // The single catch-up tick schedules the next one 100 ms after 350, at 450. The second DoEvents
  // therefore finds nothing due, and the wait below stops at 450 rather than at its 1000 limit.
  HP().DoEvents();
  EXPECT_EQ(ticks, 1);
  HP().WaitForEvents(1000);
  EXPECT_EQ(HP().NowMs(), 450);
  EXPECT_EQ(ticks, 2);
}

TEST(HeadlessClock, WaitStopsAtTheNextTimerOrItsLimit) {
  std::vector<std::int64_t> at;
  int fast = HP().StartTimer(300, [&] { at.push_back(HP().NowMs()); });
  HP().WaitForEvents(1000);  // stops at the first tick, not at the limit
  HP().WaitForEvents(1000);
  // Two ticks, at 300 and 600; after the timer stops, waiting 250 ends at 850, and the zero wait
  // then adds 1 ms.
  EXPECT_EQ(at, (std::vector<std::int64_t>{300, 600}));
  HP().StopTimer(fast);
  HP().WaitForEvents(250);  // nothing due: waits its whole limit
  EXPECT_EQ(HP().NowMs(), 850);
  EXPECT_EQ(at.size(), 2u);
  HP().WaitForEvents(0);  // even a zero wait moves the clock, so waiting loops cannot stall
  EXPECT_EQ(HP().NowMs(), 851);
}

TEST(HeadlessClock, TimerMayStopItselfAndStartAnother) {
  std::vector<std::string> log;
  int first = 0;
  // first is captured by reference and assigned before the timer can fire, so the callback stops
  // its own id. It runs at 50, and the new 20 ms timer fires at 70, 90 and 110, one tick per wait.
  first = HP().StartTimer(50, [&] {
    log.push_back("first");
    HP().StopTimer(first);
    HP().StartTimer(20, [&] { log.push_back("second"); });
  });
  for (int i = 0; i < 4; ++i) HP().WaitForEvents(1000);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "second", "second"}));
  EXPECT_EQ(HP().NowMs(), 110);
}

TEST(HeadlessClock, DeadlineEndsAWaitThatNeverEnds) {
  // When waiting would pass 5000 ms, the wait throws HeadlessTimeout and leaves the clock at
  // exactly 5000.
  HP().SetDeadlineMs(5000);
  EXPECT_THROW(
      {
        for (;;) HP().WaitForEvents(1000);
      },
      plat::HeadlessTimeout);
  EXPECT_EQ(HP().NowMs(), 5000);
}

// Turns each handler call into a log line, so tests compare the order and arguments of events as
// strings. The handlers capture this, so the Recorder must outlive any call that can fire them.
struct Recorder {
  std::vector<std::string> log;
  InputHandlers Handlers() {
    // Makes a handler that logs its label and its four arguments as given, the last two joined by
    // a comma, as in "down 1 1 11,21".
    auto mouse = [this](const char* what) {
      return [this, what](int b, int s, int x, int y) {
        log.push_back(std::string(what) + " " + std::to_string(b) + " " + std::to_string(s) + " " +
                      std::to_string(x) + "," + std::to_string(y));
      };
    };
    InputHandlers h;
    h.canvasMouseMove = mouse("move");
    h.canvasMouseDown = mouse("down");
    h.windowMouseDown = mouse("window");
    h.windowKeyDown = [this](int k) { log.push_back("key " + std::to_string(k)); };
    // The key arrives by reference, and setting it to 0 keeps it out of the chat box, which is why
    // Enter never shows in the chat text below.
    h.chatKeyDown = [this](int& k, int) {
      log.push_back("chat " + std::to_string(k));
      if (k == 13) k = 0;  // the game takes Enter itself
    };
    h.windowClosed = [this] { log.push_back("closed"); };
    return h;
  }
};

TEST(HeadlessInput, ArrivesInOrderAFewPerCall) {
  Recorder r;
  HP().SetInputHandlers(r.Handlers());
  HP().QueueCanvasMove(2, 0, 10, 20);
  HP().QueueCanvasDown(1, 1, 11, 21);
  HP().QueueWindowDown(2, 0, 5, 470);
  HP().QueueKey(27);
  HP().QueueWindowClose();
  // At two inputs per call, the five queued inputs take three DoEvents calls (2, 2 and 1), leaving
  // 3 pending after the first.
  HP().SetInputsPerCall(2);
  HP().DoEvents();
  EXPECT_EQ(r.log, (std::vector<std::string>{"move 2 0 10,20", "down 1 1 11,21"}));
  EXPECT_EQ(HP().PendingInputs(), 3u);
  HP().DoEvents();
  HP().DoEvents();
  EXPECT_EQ(r.log, (std::vector<std::string>{"move 2 0 10,20", "down 1 1 11,21", "window 2 0 5,470", "key 27",
                                             "closed"}));
  // A close input both calls windowClosed and marks the main window closed.
  EXPECT_TRUE(HP().MainWindowClosed());
  EXPECT_EQ(HP().NowMs(), 0);  // input alone takes no time
}

TEST(HeadlessInput, TimedInputWaitsForItsMoment) {
  Recorder r;
  HP().SetInputHandlers(r.Handlers());
  plat::HeadlessPlatform::Input late;
  late.kind = plat::HeadlessPlatform::Input::Kind::Key;
  late.key = 27;
  // The key is due at 700 ms. DoEvents at time 0 holds it back, and the 5000 ms wait stops at 700
  // to deliver it.
  late.atMs = 700;
  HP().QueueInput(late);
  HP().DoEvents();
  EXPECT_TRUE(r.log.empty());
  HP().WaitForEvents(5000);
  EXPECT_EQ(HP().NowMs(), 700);
  EXPECT_EQ(r.log, std::vector<std::string>{"key 27"});
}

TEST(HeadlessInput, ChatTypingGoesThroughWindowThenBox) {
  Recorder r;
  HP().SetInputHandlers(r.Handlers());
  HP().QueueChatTyping("a");  // hidden box: the window alone sees the key
  HP().DoEvents();
  EXPECT_EQ(r.log, std::vector<std::string>{"key 65"});
  EXPECT_EQ(HP().ChatText(), "");

  r.log.clear();
  HP().ChatSetVisible(true);
  HP().SetInputsPerCall(100);
  // Each typed character reaches the window handler first, then the chat handler, and 名 is
  // reported as 229 in both. Backspace then removes 名 from the box, and Enter is consumed by the
  // handler, leaving abc.
  HP().QueueChatTyping("ab名");
  HP().QueueChatKey(8);
  HP().QueueChatTyping("c\r");
  HP().DoEvents();
  EXPECT_EQ(HP().ChatText(), "abc");  // Enter was swallowed, Backspace took the last character
  EXPECT_EQ(r.log, (std::vector<std::string>{"key 65", "chat 65", "key 66", "chat 66", "key 229", "chat 229",
                                             "key 8", "chat 8", "key 67", "chat 67", "key 13", "chat 13"}));
}

TEST(HeadlessInput, IdleHookActsLikeAPlayerWhenNothingIsPending) {
  Recorder r;
  HP().SetInputHandlers(r.Handlers());
  int idleCalls = 0;
  // The hook runs only while nothing is pending. Once the clock reaches 2000 it queues a click,
  // which that same wait delivers; five hook calls have been counted by then.
  HP().onIdle = [&] {
    ++idleCalls;
    if (HP().NowMs() >= 2000) HP().QueueCanvasDown(1, 0, 300, 200);
  };
  while (r.log.empty()) HP().WaitForEvents(500);
  EXPECT_EQ(r.log, std::vector<std::string>{"down 1 0 300,200"});
  EXPECT_EQ(HP().NowMs(), 2000);  // the click came at once, without another wait
  EXPECT_EQ(idleCalls, 5);
}

TEST(HeadlessChat, ListStaysSorted) {
  // Order is by byte value, not ignoring case: digits first, "Bob" before "alice", the multibyte
  // item last, and duplicates kept.
  for (const char* item : {"まる", "Bob", "alice", "Bob", "123"}) HP().ChatAddItem(item);
  EXPECT_EQ(HP().ChatItems(), (std::vector<std::string>{"123", "Bob", "Bob", "alice", "まる"}));
  HP().ChatClearList();
  EXPECT_TRUE(HP().ChatItems().empty());
}

TEST(HeadlessGlyph, SpacesAreBlankAndCharactersDiffer) {
  // Each glyph is 256 pixels, a 16-by-16 cell, so index 17 is row 1, column 1.
  std::uint32_t a[256], b[256], blank[256];
  for (char32_t space : {U' ', U'\u3000'}) {
    HP().RasterizeGlyph(space, blank);
    for (auto p : blank) ASSERT_EQ(p, 0u);
  }
  HP().RasterizeGlyph(U'Ａ', a);
  HP().RasterizeGlyph(U'Ｂ', b);
  EXPECT_NE(std::vector<std::uint32_t>(a, a + 256), std::vector<std::uint32_t>(b, b + 256));
  // A pixel is either 0 or 0xFFFFFF, with no shades between.
  for (auto p : a) ASSERT_TRUE(p == 0u || p == 0xFFFFFFu);
  EXPECT_EQ(a[0], 0u);        // the cell's edge stays black
  EXPECT_EQ(a[17], 0xFFFFFFu);  // (1,1): the outline
}

}  // namespace
