// The cost of one tick of a running game (60 missiles, 100 stars, the hit
// tests, the near-miss pass and the ship step) and of a new game.
#include <benchmark/benchmark.h>

#include "bench/support/scenes.h"

namespace {

void BM_Tick(benchmark::State& state) {
  NullGameHost host;
  CGame game(host);
  StartBenchGame(game);
  long n = 0;
  for (auto _ : state) {
    RunningTick(host, game, n);
    ++n;
  }
  benchmark::DoNotOptimize(game.m_nMissileCount);
}
BENCHMARK(BM_Tick);

void BM_NewGame(benchmark::State& state) {
  NullGameHost host;
  CGame game(host);
  StartBenchGame(game);  // the first game builds the masks
  for (auto _ : state) {
    game.m_nState = STATE_TITLE;
    game.EnterCommand();
    benchmark::DoNotOptimize(game.m_missiles[59].vx);
  }
}
BENCHMARK(BM_NewGame);

}  // namespace

int main(int argc, char** argv) {
  DrovaneInstallResources();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
