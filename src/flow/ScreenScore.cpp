/*
 * Score events from the rules reach the screen through one shared sink, which hands marks, popups,
 * sounds and waits to the drawing, sound and clock calls.
 */
#include "flow/ScreenScore.h"

#include "common/Clock.h"
#include "media/Sound.h"
#include "screens/Panels.h"

namespace {

struct ScreenSink final : ScoreSink {
  void Mark(int seat, int column, int kind, int value) override { DrawSheetMark(seat, column, kind, value); }
  void Popup(int word) override { ShowPopup(word); }
  void Sound(int effect) override { PlayEffect(effect); }
  void Wait(int ms) override { WaitMs(ms); }
};

}  // namespace

ScoreSink& ScreenScore() {
  // Built on first call and returned to every caller, so all on-screen score keeping shares one
  // object.
  static ScreenSink sink;
  return sink;
}

void ShowThrowPopup(int word, int frame, int seat) { ThrowPopup(word, frame, seat, ScreenScore()); }
