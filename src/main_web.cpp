// tarvelo in a web page: the program's entry in the browser.
#include <emscripten.h>

#include <string>

#include "flow/Startup.h"
#include "common/State.h"
#include "platform/web/WebPlatform.h"

namespace {

// Appends ,"name":[v0,v1,...] to out, so it must follow a field already written; values {3,0,7}
// give ,"seatTotal":[3,0,7]. Each value is cast to int, so enum values appear as their numbers.
template <typename T>
void AppendArray(std::string& out, const char* name, const T* values, int n) {
  out += ",\"";
  out += name;
  out += "\":[";
  for (int i = 0; i < n; ++i) {
    if (i) out += ',';
    out += std::to_string(static_cast<int>(values[i]));
  }
  out += ']';
}

// Appends ,"name":"text" with quotes and backslashes escaped; bytes from 0x80 up pass through, so
// UTF-8 names stay whole.
void AppendString(std::string& out, const char* name, const std::string& text) {
  out += ",\"";
  out += name;
  out += "\":\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    // Control bytes are dropped rather than escaped, which keeps the JSON string valid.
    if (c < 0x20) continue;
    out += static_cast<char>(c);
  }
  out += '"';
}

}  // namespace

// What the page's tests read back from the game: the screen, the seats, the score sheet
// and the user's record, as JSON. Reading only; it never waits.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tarvelo_probe() {
  // Static, so the pointer returned by c_str stays valid after return, until the next call
  // rebuilds the text.
  static std::string out;
  out = "{\"screen\":" + std::to_string(static_cast<int>(Flow.ScreenState)) + ",\"turnSeat\":" + std::to_string(Flow.TurnSeat) +
        ",\"ownSlot\":" + std::to_string(Flow.OwnSlot) +
        ",\"purse\":" + std::to_string(User.Purse) + ",\"gamesPlayed\":" + std::to_string(User.GamesPlayed) +
        ",\"speed\":" + std::to_string(User.SpeedSetting) + ",\"ballX\":" + std::to_string(Ball.BallX) +
        ",\"ballY\":" + std::to_string(Ball.BallY) + ",\"released\":" + (Ball.ThrowReleased ? "true" : "false") +
        ",\"hook\":" + std::to_string(Ball.BallHook);
  AppendString(out, "playerName", User.PlayerName);
  AppendArray(out, "seatActive", Seats.SeatActive, kSeatSlots);
  AppendArray(out, "seatTotal", Seats.SeatTotal, kSeatSlots);
  out += ",\"frames\":[";
  // One object per seat, each with four arrays of kFrameSlots entries.
  for (int s = 0; s < kSeatSlots; ++s) {
    if (s) out += ',';
    out += '{';
    out += "\"seat\":" + std::to_string(s);
    AppendArray(out, "first", Frames.FirstBallPins[s], kFrameSlots);
    AppendArray(out, "second", Frames.SecondBallPins[s], kFrameSlots);
    AppendArray(out, "mark", Frames.FrameMark[s], kFrameSlots);
    AppendArray(out, "total", Frames.FrameRunningTotal[s], kFrameSlots);
    out += '}';
  }
  out += "]}";
  return out.c_str();
}

int main() {
  // Static, so it is never destroyed while SetPlatform still points at it; unlike the desktop
  // entry, the pointer is not reset afterwards.
  static plat::WebPlatform platform;
  plat::SetPlatform(&platform);
  return RunProgram();
}
