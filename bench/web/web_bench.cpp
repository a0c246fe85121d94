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
#include <vector>

#include "bench/support/scenes.h"
#include "render/renderer.h"

namespace {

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
  NullGameHost host;
  CGame game(host);
  StartBenchGame(game);
  long n = 0;
  return MedianNanos(iterations, [&](int) { RunningTick(host, game, n++); });
}

// A whole frame, as bench/render's: 100 stars, 60 missiles, the ship and
// both status texts, or the results screen.
double FrameNanos(int iterations, int state) {
  FrameScene scene(state);
  CDC& buffer = scene.buffer;
  RenderFrame(buffer, scene.explode, scene.game, FrameScene::kClient);  // the glyph caches filled
  COLORREF seen = 0;
  const double ns = MedianNanos(iterations, [&](int) {
    RenderFrame(buffer, scene.explode, scene.game, FrameScene::kClient);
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
