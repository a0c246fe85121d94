// The cost of one tick of a running game (60 missiles, 100 stars, the hit
// tests, the near-miss pass and the ship step) and of a new game.
#include <benchmark/benchmark.h>

#include <ctime>

#include "game/game.h"
#include "game/random.h"
#include "res/embedded.h"
#include "tests/support/null_host.h"

namespace {

void StartGame(CGame& game) {
  game_random::SetCalendarTimeSource([] { return std::time_t{42}; });
  game.InitGame(RECT{0, 0, 327, 277});
  game.EnterCommand();
}

void BM_Tick(benchmark::State& state) {
  NullGameHost host;
  CGame game(host);
  StartGame(game);
  long n = 0;
  for (auto _ : state) {
    // Keys change now and then so that the ship moves about and banks.
    host.keys.left = (n & 64) != 0;
    host.keys.right = (n & 128) != 0;
    host.keys.up = (n & 256) != 0;
    host.keys.down = (n & 512) != 0;
    game.Tick();
    // Every tick measured is a full running tick: a hit is forgiven.
    if (game.m_nState != STATE_RUNNING) game.m_nState = STATE_RUNNING;
    ++n;
  }
  benchmark::DoNotOptimize(game.m_nMissileCount);
}
BENCHMARK(BM_Tick);

void BM_NewGame(benchmark::State& state) {
  NullGameHost host;
  CGame game(host);
  StartGame(game);  // the first game builds the masks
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
