// Short names for the waits and yields the game's loops are written with.
#pragma once

#include <cstdint>

#include "platform/Platform.h"

// Blocks for ms milliseconds; no events are handled meanwhile.
inline void WaitMs(int ms) { plat::P().Sleep(ms); }
// Lets whatever is pending run once; never blocks.
inline void LetEventsRun() { plat::P().DoEvents(); }

// Holds each picture of an animation on screen for a fixed time counted from the
// animation's start, so that the time the drawing itself takes does not add to every
// frame. A frame drawn late is made up for by the next frame's shorter wait; after a
// stall of more than a whole frame the count starts again from then, so the frames
// that follow are not rushed out to catch up.
class FramePacer {
 public:
  explicit FramePacer(int frameMs) : frameMs_(frameMs), next_(plat::P().NowMs() + frameMs) {}

  // Blocks until the next frame is due. With eventsRun the wait lets events run (and
  // blocks on them) instead of sleeping, so what arrives meanwhile is handled at once;
  // the deadline stays the same either way.
  void WaitForNextFrame(bool eventsRun = false) {
    std::int64_t now = plat::P().NowMs();
    if (next_ > now) {
      if (!eventsRun) {
        plat::P().Sleep(static_cast<int>(next_ - now));
      } else {
        for (; now < next_; now = plat::P().NowMs()) {
          plat::P().DoEvents();
          now = plat::P().NowMs();
          if (now >= next_) break;
          plat::P().WaitForEvents(static_cast<int>(next_ - now));
        }
      }
    } else if (now - next_ > frameMs_) {
      next_ = now;
    }
    next_ += frameMs_;
  }

 private:
  int frameMs_;
  std::int64_t next_;
};
