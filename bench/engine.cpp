// How fast the engine computes throws and whole games with nothing drawn: desync hunts,
// COM tuning and the tests replay many thousands of them.
#include <benchmark/benchmark.h>

#include "common/Arith.h"
#include "common/State.h"
#include "core/Score.h"
#include "platform/headless/HeadlessPlatform.h"
#include "throw/Rack.h"
#include "throw/Roll.h"
#include "throw/Throw.h"

namespace {

// Release values spread over every ball place, drift and hook a player can give.
void SetRandomRelease() {
  Ball.BallX = 350 + RandInt(160);
  Ball.BallY = 400;
  Ball.AimX = Ball.BallX + RandInt(301) - 150;
  Ball.BallHook = RandInt(41) - 20;
}

void BM_Roll(benchmark::State& state) {
  ResetAllState();
  SetUpRack();
  SeedRandom(7);
  for (auto _ : state) {
    SetRandomRelease();
    RollResult r = ComputeRoll(Ball.BallX, Ball.BallY, Ball.AimX, Ball.BallHook, Rack);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Roll);

// A whole ball: roll, pin table and late falls, on a fresh rack each time.
void BM_Throw(benchmark::State& state) {
  ResetAllState();
  SetUpRack();
  SeedRandom(7);
  for (auto _ : state) {
    RackAll();
    SetRandomRelease();
    ThrowOutcome out = ThrowHeadless(0);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Throw);

// A whole game of three COM seats, score sheet and all.
void BM_ComGame(benchmark::State& state) {
  ResetAllState();
  for (int s = 0; s < 3; ++s) {
    Seats.SeatActive[s] = SeatKind::Com;
    Seats.SeatCharacter[s] = 5 * s + 2;
  }
  SeedRandom(7);
  auto com = [](int s, int j, int k) {
    ThrowComBall(s, j, k, GameMode::Money);
    return true;
  };
  for (auto _ : state) {
    PlayScoredGame(GameMode::Money, com, SilentScore());
    benchmark::DoNotOptimize(Seats.SeatTotal[0]);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ComGame);

}  // namespace

int main(int argc, char** argv) {
  plat::HeadlessPlatform platform;
  plat::SetPlatform(&platform);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
