// What the lane costs to draw: one full redraw with all ten pins, and one picture of
// the rolling ball, each against a plain memcpy of a lane's worth of pixels. The roll
// and the late falls draw a few dozen of these per ball, paced to a fixed frame time,
// so each has to stay far below that time.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "common/State.h"
#include "platform/headless/HeadlessPlatform.h"
#include "screens/Canvas.h"
#include "screens/LanePicture.h"
#include "screens/Sheets.h"
#include "throw/Lane.h"
#include "throw/Rack.h"
#include "throw/Roll.h"

namespace {

constexpr int kLaneW = 295, kLaneH = 422;
constexpr std::int64_t kLaneBytes = std::int64_t{kLaneW} * kLaneH * sizeof(Pixel);

void Prepare() {
  static plat::HeadlessPlatform platform;
  static bool ready = [] {
    plat::SetPlatform(&platform);
    ResetAllState();
    SizeSheetsBlank();
    ResetCanvas();
    SetUpRack();
    Flow.ScreenState = Screen::Playing;
    return true;
  }();
  (void)ready;
  RackAll();
}

void BM_MemcpyLane(benchmark::State& state) {
  std::vector<Pixel> from(static_cast<size_t>(kLaneW) * kLaneH, 0x123456), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), static_cast<size_t>(kLaneBytes));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kLaneBytes);
}
BENCHMARK(BM_MemcpyLane);

// The lane composed with ten standing pins and shown on the canvas.
void BM_RedrawLane(benchmark::State& state) {
  Prepare();
  for (auto _ : state) {
    RedrawLane();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kLaneBytes);
}
BENCHMARK(BM_RedrawLane);

// One picture of the roll: the lane behind the ball, the ball scaled to its size,
// drawn straight to the screen as the roll does.
void BM_RollFrame(benchmark::State& state) {
  Prepare();
  DrawPins();
  SetBackPersistent(false);
  for (auto _ : state) {
    DrawBall(130, 200, 37, 37, 5);
    benchmark::ClobberMemory();
  }
  SetBackPersistent(true);
  state.SetBytesProcessed(state.iterations() * kLaneBytes);
}
BENCHMARK(BM_RollFrame);

}  // namespace

BENCHMARK_MAIN();
