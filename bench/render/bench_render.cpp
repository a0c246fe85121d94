// One whole frame, fonts created and released included: a running game
// (100 stars, 60 missiles, the ship, both status texts) and the results
// screen, on the game's 327 x 277 client area.
#include <benchmark/benchmark.h>

#include <memory>

#include "game/game.h"
#include "platform/gdi/gdi.h"
#include "render/renderer.h"
#include "res/embedded.h"
#include "res/resource.h"
#include "tests/support/null_host.h"

namespace {

struct Scene {
  static constexpr RECT kClient{0, 0, 327, 277};
  NullGameHost host;
  CGame game{host};
  CBitmap bufferBitmap, explodeBitmap;
  CDC buffer, explode;

  explicit Scene(int state) {
    DrovaneInstallResources();
    buffer.CreateCompatibleDC(nullptr);
    bufferBitmap.CreateCompatibleBitmap(&buffer, kClient.right, kClient.bottom);
    buffer.SelectObject(&bufferBitmap);
    explode.CreateCompatibleDC(&buffer);
    explodeBitmap.LoadBitmap(IDB_EXPLOSION);
    explode.SelectObject(&explodeBitmap);
    game.m_ship.LoadSheet(&buffer);
    for (int i = 0; i < STAR_COUNT; ++i) {
      game.m_stars[i].x = (i * 37) % 327 + 0.5;
      game.m_stars[i].y = (i * 53) % 277 + 0.25;
      game.m_stars[i].color = RGB(i * 2, 255 - i, 128);
    }
    for (int i = 0; i < MISSILE_COUNT; ++i) {
      game.m_missiles[i].x = (i * 71) % 340 - 6.5;
      game.m_missiles[i].y = (i * 29) % 290 - 6.5;
      game.m_missiles[i].kind = i % 3;
    }
    game.m_ship.x = 156.0;
    game.m_ship.y = 132.0;
    game.m_ship.vx = 1.5;
    game.m_strLeftMsg = "\xBE\xF8\xC3\xEE\xA3\xA1" /* 绝妙！ */;
    game.m_strRightMsg = "\xB8\xDF\xCB\xD9\xB5\xAF\xB7\xC5\xCF\xC2" /* 高速弹放下 */;
    game.m_dLiveTime = 123.456;
    game.m_dActiveTime = 98.765;
    game.m_nMissileCount = 1234;
    game.m_nDodgeCount = 42;
    game.m_nState = state;
  }
};

void RunFrame(benchmark::State& state, int gameState) {
  Scene scene(gameState);
  RenderFrame(scene.buffer, scene.explode, scene.game, Scene::kClient);  // warm the caches
  for (auto _ : state) {
    RenderFrame(scene.buffer, scene.explode, scene.game, Scene::kClient);
    benchmark::DoNotOptimize(scene.buffer.GetPixel(0, 0));
  }
}

void BM_FrameRunning(benchmark::State& state) { RunFrame(state, STATE_RUNNING); }
void BM_FrameResults(benchmark::State& state) { RunFrame(state, STATE_RESULT); }

BENCHMARK(BM_FrameRunning)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_FrameResults)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
