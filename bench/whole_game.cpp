// Whole games on the headless platform as the program plays them: the real sheets,
// every picture and letter drawn, the score sheet, the talking, every wait passed on
// the virtual clock. Three COM seats in a free game.
//
// The runnable folder is taken from $TARVELO_GAME_DIR (default build/game). Besides
// the games per second, bench/memory.sh runs the one-game and the hundred-game cases
// under /usr/bin/time to compare their peak resident memory: a game must not leave
// anything behind that grows with the number of games.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/Arith.h"
#include "common/State.h"
#include "core/GameData.h"
#include "flow/GameLoop.h"
#include "platform/PictureFiles.h"
#include "platform/headless/HeadlessPlatform.h"
#include "screens/Canvas.h"
#include "screens/Sheets.h"
#include "throw/Rack.h"

namespace {

plat::HeadlessPlatform& Platform() {
  static plat::HeadlessPlatform platform;
  static const bool set = (plat::SetPlatform(&platform), platform.SetPictureReader(plat::LoadPictureFile), true);
  (void)set;
  return platform;
}

// Loads the sheets from the runnable folder once; the games themselves run in an
// empty folder of their own, so nothing is written beside the real program.
bool Prepare() {
  static const bool ready = [] {
    const char* dir = std::getenv("TARVELO_GAME_DIR");
    plat::HeadlessPlatform& p = Platform();
    p.SetProgramFolder(dir != nullptr ? dir : "build/game");
    ResetAllState();
    Program.ProgramFolder = p.ProgramFolder();
    ApplyDefaults();
    if (!LoadSheets()) return false;
    const std::string scratch = (std::filesystem::temp_directory_path() / "tarvelo-bench-game").string();
    std::filesystem::create_directories(scratch);
    p.SetProgramFolder(scratch);
    Program.ProgramFolder = p.ProgramFolder();
    ResetCanvas();
    SetUpRack();
    return true;
  }();
  return ready;
}

void PlayOneGame() {
  Platform().Reset();   // forget the sounds the last game recorded
  Flow.GameKind = GameMode::Free;
  Flow.NetRole = Role::Local;
  const int characters[3] = {3, 5, 13};
  for (int s = 0; s < 3; ++s) {
    Seats.SeatPick[s] = characters[s];
    Seats.SeatActive[s] = SeatKind::Com;
    Roster.RosterPicked[characters[s]] = 1;
  }
  StartGame();
}

void BM_WholeGame(benchmark::State& state) {
  if (!Prepare()) {
    state.SkipWithError("no sheets: set TARVELO_GAME_DIR to the runnable folder");
    return;
  }
  SeedRandom(7);
  for (auto _ : state) {
    PlayOneGame();
    if (Flow.ScreenState != Screen::Results) {
      state.SkipWithError("the game did not reach the results");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WholeGame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeGame)->Name("BM_WholeGame/one")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeGame)->Name("BM_WholeGame/hundred")->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
