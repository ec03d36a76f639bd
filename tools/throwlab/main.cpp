// throwlab: replays throws, score sheets and COM choices without a window.
//
// Reads one JSON object per line on standard input and answers each with one JSON
// object per line on standard output, in order:
//
//   {"op":"throw","ball_x":430,"ball_y":400,"aim_x":430,"aim_y":300,"hook":0,
//    "standing":[1,...,10],"ball":0}
//     -> {"end_x","end_y","hook_step","gutter","contact","column","pins_down",
//         "sliding_pin","standing","late_case","late_pins_down","late_standing"}
//     the roll, the pin action and the late falls of one ball on the given pins
//     (end_x is BallEndX before the ball runs out into the pit; ball_y defaults to
//     400, hook to 0, standing to a full rack, ball to 0).
//   {"op":"score","rolls":[10,10,7,3,...],"challenge":false}
//     -> {"totals":[frames 1..10],"total","marks":[frame indices 1..11],"words":[[...],...]}
//     the score sheet of one seat whose balls knock down those counts (for the
//     challenge, the pins each ball takes from its set-up); words lists the popup
//     words of each ball.
//   {"op":"com","ball_x":441,"ball":0,"roster":12,"frame":1,"standing":[...],
//    "habits":false,"seed":7}
//     -> {"aim_x","hook"}: the COM's release values, with the character's habits unless
//     habits is false (seed, optional, seeds the game's generator first).
//
// A line it cannot use is answered with {"error":"..."}; blank lines are skipped.
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "JsonLine.h"
#include "common/Arith.h"
#include "common/State.h"
#include "core/Score.h"
#include "platform/headless/HeadlessPlatform.h"
#include "throw/ComThrow.h"
#include "throw/Rack.h"
#include "throw/Throw.h"

namespace {

struct LineError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

const JsonValue& Need(const JsonValue& obj, const std::string& key) {
  const JsonValue* v = obj.Find(key);
  if (!v) throw LineError("missing \"" + key + "\"");
  return *v;
}

int IntOf(const JsonValue& v, const std::string& key, long long lo = -1000000000, long long hi = 1000000000) {
  if (v.kind != JsonValue::Kind::Number || v.number != std::floor(v.number))
    throw LineError("\"" + key + "\" must be a whole number");
  if (v.number < lo || v.number > hi)
    throw LineError("\"" + key + "\" must lie in " + std::to_string(lo) + ".." + std::to_string(hi));
  return static_cast<int>(v.number);
}

int IntField(const JsonValue& obj, const std::string& key, int fallback, bool required = false,
             long long lo = -1000000000, long long hi = 1000000000) {
  const JsonValue* v = obj.Find(key);
  if (!v) {
    if (required) throw LineError("missing \"" + key + "\"");
    return fallback;
  }
  return IntOf(*v, key, lo, hi);
}

bool BoolField(const JsonValue& obj, const std::string& key, bool fallback) {
  const JsonValue* v = obj.Find(key);
  if (!v) return fallback;
  if (v->kind != JsonValue::Kind::Bool) throw LineError("\"" + key + "\" must be true or false");
  return v->boolean;
}

// Pins 1..10 as a bit set; a full rack when the field is absent.
int StandingField(const JsonValue& obj) {
  const JsonValue* v = obj.Find("standing");
  if (!v) return kAllPins;
  if (v->kind != JsonValue::Kind::Array) throw LineError("\"standing\" must be a list of pins");
  int mask = 0;
  for (const JsonValue& pin : v->items) mask |= 1 << IntOf(pin, "standing", 1, 10);
  return mask;
}

std::string PinList(int mask) {
  std::string out = "[";
  for (int p = 1; p <= 10; ++p) {
    if (!(mask >> p & 1)) continue;
    if (out.size() > 1) out += ',';
    out += std::to_string(p);
  }
  return out + "]";
}

template <typename T, typename F>
std::string List(const std::vector<T>& items, F text) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += ',';
    out += text(items[i]);
  }
  return out + "]";
}

std::string Num(int v) { return std::to_string(v); }

std::string DoThrow(const JsonValue& in) {
  int ballX = IntField(in, "ball_x", 0, true);
  int ballY = IntField(in, "ball_y", 400);
  int aimX = IntField(in, "aim_x", 0, true);
  int aimY = IntField(in, "aim_y", 0);
  int hook = IntField(in, "hook", 0);
  int k = IntField(in, "ball", 0, false, 0, 1);
  int standing = StandingField(in);

  ResetAllState();
  SetUpRack();
  SetStanding(Rack, standing);
  for (int p = 1; p <= 10; ++p) Rack.PinFallCode[p] = 1;
  Ball.BallX = ballX;
  Ball.BallY = ballY;
  Ball.AimX = aimX;
  Ball.AimY = aimY;
  Ball.BallHook = hook;
  ThrowOutcome out = ThrowHeadless(k);

  return "{\"end_x\":" + Num(out.endX) + ",\"end_y\":" + Num(out.endY) + ",\"hook_step\":" + JsonReal(out.hookStep) +
         ",\"gutter\":" + Num(out.gutter) + ",\"contact\":" + Num(out.contact ? 1 : 0) +
         ",\"column\":" + std::to_string(static_cast<long long>(out.endX) + 10) + ",\"pins_down\":" + Num(out.pinsDown) +
         ",\"sliding_pin\":" + Num(out.slidingPin) + ",\"standing\":" + PinList(out.standing) +
         ",\"late_case\":" + Num(out.lateCase) + ",\"late_pins_down\":" + Num(out.latePinsDown) +
         ",\"late_standing\":" + PinList(out.lateStanding) + "}";
}

// Collects the popup words of each ball.
struct WordSheet : ScoreSink {
  std::vector<std::vector<int>> words;
  void Mark(int, int, int, int) override {}
  void Popup(int word) override {
    if (!words.empty()) words.back().push_back(word);
  }
  void Sound(int) override {}
  void Wait(int) override {}
  void BallStarts(int, int, int) override { words.emplace_back(); }
};

std::string DoScore(const JsonValue& in) {
  const JsonValue& rolls = Need(in, "rolls");
  if (rolls.kind != JsonValue::Kind::Array) throw LineError("\"rolls\" must be a list of counts");
  std::vector<int> counts;
  for (const JsonValue& r : rolls.items) counts.push_back(IntOf(r, "rolls", 0, 10));
  bool challenge = BoolField(in, "challenge", false);

  ResetAllState();
  WordSheet sheet;
  std::string problem = ScoreCounts(counts, challenge, sheet);
  if (!problem.empty()) throw LineError(problem);
  // A ball the counts did not reach was announced but not thrown.
  if (sheet.words.size() > counts.size()) sheet.words.resize(counts.size());

  std::vector<int> totals, marks;
  for (int f = 1; f <= 10; ++f) totals.push_back(Frames.FrameRunningTotal[0][f]);
  for (int f = 1; f <= 11; ++f) marks.push_back(Frames.FrameMark[0][f]);
  return "{\"totals\":" + List(totals, Num) + ",\"total\":" + Num(Seats.SeatTotal[0]) + ",\"marks\":" +
         List(marks, Num) + ",\"words\":" + List(sheet.words, [](const std::vector<int>& w) { return List(w, Num); }) +
         "}";
}

std::string DoCom(const JsonValue& in) {
  int ballX = IntField(in, "ball_x", 0, true);
  int k = IntField(in, "ball", 0, false, 0, 1);
  int roster = IntField(in, "roster", 0, true, 0, kRosterSize - 1);
  int frame = IntField(in, "frame", 1);
  int standing = StandingField(in);
  bool habits = BoolField(in, "habits", true);
  if (const JsonValue* seed = in.Find("seed")) SeedRandom(static_cast<std::uint64_t>(IntOf(*seed, "seed", 0)));

  ResetAllState();
  SetUpRack();
  SetStanding(Rack, standing);
  ComThrow t = ComputeComThrow(ballX, k, roster, frame, Rack, GameMode::Money, habits);
  return "{\"aim_x\":" + Num(t.aimX) + ",\"hook\":" + Num(t.hook) + "}";
}

std::string Answer(const std::string& line) {
  try {
    JsonValue in = ParseJson(line);
    if (in.kind != JsonValue::Kind::Object) throw LineError("a line must hold one JSON object");
    const JsonValue* op = in.Find("op");
    if (!op || op->kind != JsonValue::Kind::String) throw LineError("missing \"op\"");
    if (op->text == "throw") return DoThrow(in);
    if (op->text == "score") return DoScore(in);
    if (op->text == "com") return DoCom(in);
    throw LineError("unknown op \"" + op->text + "\"");
  } catch (const std::exception& e) {
    return "{\"error\":" + JsonQuote(e.what()) + "}";
  }
}

}  // namespace

int main() {
  plat::HeadlessPlatform platform;
  plat::SetPlatform(&platform);
  SeedRandom(1);
  std::ios::sync_with_stdio(false);
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    std::cout << Answer(line) << '\n' << std::flush;
  }
  return 0;
}
