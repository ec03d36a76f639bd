// Cost of the glyph renderer per letter (plain text: no talking waits or blips).
#include <benchmark/benchmark.h>

#include <string>

#include "common/State.h"
#include "common/TextCodec.h"
#include "platform/headless/HeadlessPlatform.h"
#include "screens/Canvas.h"
#include "screens/Sheets.h"
#include "screens/Text.h"

namespace {

// Builds the headless platform once and installs it. It then sizes the sheets blank, resets the
// canvas and puts the screen state in Playing before anything is drawn. The static lambda makes
// this setup happen only on the first call.
plat::HeadlessPlatform& Platform() {
  static plat::HeadlessPlatform platform;
  static bool ready = [] {
    plat::SetPlatform(&platform);
    SizeSheetsBlank();
    ResetCanvas();
    Flow.ScreenState = Screen::Playing;
    return true;
  }();
  (void)ready;
  return platform;
}

void BM_GlyphTextPerLetter(benchmark::State& state, const std::string& style) {
  Platform();
  const std::string line = "ストライク！Score 245";
  // Counts UTF-8 characters rather than bytes, so each Japanese letter and the full-width
  // exclamation mark counts once.
  const int letters = Utf8Length(line);
  for (auto _ : state) {
    // Draws the same line at the same place and size on every iteration; only the style differs
    // between the three cases.
    DrawGlyphText(line, 144, 101, 25, "M", style);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * letters);
  // Seconds per letter.
  state.counters["per_letter"] = benchmark::Counter(static_cast<double>(state.iterations() * letters),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The captured style string is passed straight to DrawGlyphText: empty here, then "24", then
// "BUTTON".
BENCHMARK_CAPTURE(BM_GlyphTextPerLetter, size15, std::string(""));
BENCHMARK_CAPTURE(BM_GlyphTextPerLetter, size24, std::string("24"));
BENCHMARK_CAPTURE(BM_GlyphTextPerLetter, button, std::string("BUTTON"));

}  // namespace

BENCHMARK_MAIN();
