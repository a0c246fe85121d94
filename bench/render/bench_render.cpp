// One whole frame, fonts created and released included: a running game
// (100 stars, 60 missiles, the ship, both status texts) and the results
// screen, on the game's 327 x 277 client area.
#include <benchmark/benchmark.h>

#include "bench/support/scenes.h"
#include "render/renderer.h"

namespace {

void RunFrame(benchmark::State& state, int gameState) {
  FrameScene scene(gameState);
  RenderFrame(scene.buffer, scene.explode, scene.game, FrameScene::kClient);  // warm the caches
  for (auto _ : state) {
    RenderFrame(scene.buffer, scene.explode, scene.game, FrameScene::kClient);
    benchmark::DoNotOptimize(scene.buffer.GetPixel(0, 0));
  }
}

void BM_FrameRunning(benchmark::State& state) { RunFrame(state, STATE_RUNNING); }
void BM_FrameResults(benchmark::State& state) { RunFrame(state, STATE_RESULT); }

BENCHMARK(BM_FrameRunning)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_FrameResults)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
