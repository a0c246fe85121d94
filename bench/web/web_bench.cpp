// The browser build's speed beside the native build's: one program, built by
// both (Google Benchmark is not built for WebAssembly), that times a tick of
// a running game and a whole frame (a running game, and the results screen)
// on the steady clock and prints the medians of seven runs:
//
//   tick_ns 812.3
//   frame_running_ns 41234.5
//   frame_results_ns 52345.6
//
//   bench_web [--quick]      (--quick: a few iterations, for the smoke test)
// bench/web/compare.sh runs both builds and sets the figures side by side.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "game/game.h"
#include "game/random.h"
#include "platform/gdi/gdi.h"
#include "render/renderer.h"
#include "res/embedded.h"
#include "res/resource.h"

namespace {

constexpr RECT kClient{0, 0, 327, 277};

// The window reduced to what running a game needs.
class BenchHost : public IGameHost {
 public:
  RECT GetArena() override { return kClient; }
  void StartTimer(UINT, UINT) override {}
  void StopTimer(UINT) override {}
  void RequestRepaint() override {}
  ArrowKeys GetArrowKeys() override { return keys; }
  std::unique_ptr<CDC> OpenClientDC() override {
    auto dc = std::make_unique<CDC>();
    dc->CreateCompatibleDC(nullptr);
    return dc;
  }
  ArrowKeys keys;
};

template <typename Body>
double MedianNanos(int iterations, Body body) {
  std::vector<double> runs;
  for (int run = 0; run < 7; ++run) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < iterations; ++i) body(i);
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    runs.push_back(took.count() / iterations);
  }
  std::sort(runs.begin(), runs.end());
  return runs[runs.size() / 2];
}

// A running game's tick, as bench/game's BM_Tick: the keys change now and
// then so that the ship moves and banks, and a hit is forgiven.
double TickNanos(int iterations) {
  BenchHost host;
  CGame game(host);
  game_random::SetCalendarTimeSource([] { return std::time_t{42}; });
  game.InitGame(kClient);
  game.EnterCommand();
  long n = 0;
  return MedianNanos(iterations, [&](int) {
    host.keys.left = (n & 64) != 0;
    host.keys.right = (n & 128) != 0;
    host.keys.up = (n & 256) != 0;
    host.keys.down = (n & 512) != 0;
    game.Tick();
    if (game.m_nState != STATE_RUNNING) game.m_nState = STATE_RUNNING;
    ++n;
  });
}

// A whole frame, as bench/render's: 100 stars, 60 missiles, the ship and
// both status texts, or the results screen.
double FrameNanos(int iterations, int state) {
  BenchHost host;
  CGame game(host);
  CBitmap bufferBitmap, explodeBitmap;
  CDC buffer, explode;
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
  RenderFrame(buffer, explode, game, kClient);  // the glyph caches filled
  COLORREF seen = 0;
  const double ns = MedianNanos(iterations, [&](int) {
    RenderFrame(buffer, explode, game, kClient);
    seen ^= buffer.GetPixel(0, 0);
  });
  if (seen == 0xFFFFFFFF) std::puts("");  // keeps the frames from being optimised away
  return ns;
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  DrovaneInstallResources();
  std::printf("tick_ns %.1f\n", TickNanos(quick ? 10 : 200000));
  std::printf("frame_running_ns %.1f\n", FrameNanos(quick ? 2 : 3000, STATE_RUNNING));
  std::printf("frame_results_ns %.1f\n", FrameNanos(quick ? 2 : 3000, STATE_RESULT));
  return 0;
}
