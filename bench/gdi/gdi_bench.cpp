// The drawing layer's per-frame operations.
#include <benchmark/benchmark.h>

#include "platform/gdi/gdi.h"
#include "tests/support/canvas.h"

namespace {

using test_support::Canvas;

BOOL MakeFont(CFont& font, int height, int weight) {
  return font.CreateFont(height, 0, 0, 0, weight, FALSE, FALSE, 0, DEFAULT_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                         DEFAULT_PITCH | FF_DONTCARE, "\xBA\xDA\xCC\xE5" /* 黑体 */);
}

// Clearing the game's back buffer.
void BM_ClearBackBuffer(benchmark::State& state) {
  Canvas back(327, 277);
  const RECT rc{0, 0, 327, 277};
  for (auto _ : state) {
    back.dc.FillSolidRect(&rc, RGB(0, 0, 0));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ClearBackBuffer);

// One ship frame: 14 x 13, black transparent.
void BM_TransparentBlitShipFrame(benchmark::State& state) {
  Canvas back(327, 277);
  Canvas sheet(42, 13);
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 42; ++x)
      if ((x * 7 + y * 3) % 5 != 0) sheet.dc.SetPixel(x, y, RGB(255, 255, 255));
  for (auto _ : state) {
    back.dc.TransparentBlt(150, 200, 14, 13, &sheet.dc, 14, 0, 14, 13, RGB(0, 0, 0));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TransparentBlitShipFrame);

// One value line of the results screen (glyphs cached after the first).
void BM_TextOutResultLine(benchmark::State& state) {
  Canvas back(327, 277);
  CFont medium;
  if (!MakeFont(medium, 16, FW_NORMAL)) {
    state.SkipWithError("no font");
    return;
  }
  back.dc.SelectObject(&medium);
  back.dc.SetBkMode(TRANSPARENT);
  back.dc.SetTextColor(RGB(255, 255, 255));
  const CString text("\xC9\xFA\xB4\xE6\xCA\xB1\xBC\xE4 123.456 \xC3\xEB" /* 生存时间 123.456 秒 */);
  for (auto _ : state) {
    back.dc.TextOut(95, 140, text);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TextOutResultLine);

// What every frame does with its fonts: create the three, release them.
void BM_CreateDeleteGameFonts(benchmark::State& state) {
  {
    CFont warm;  // the first creation opens the face; that is paid once per run
    MakeFont(warm, 64, FW_BOLD);
  }
  for (auto _ : state) {
    CFont large, medium, small;
    benchmark::DoNotOptimize(MakeFont(large, 64, FW_BOLD));
    benchmark::DoNotOptimize(MakeFont(medium, 16, FW_NORMAL));
    benchmark::DoNotOptimize(MakeFont(small, 12, FW_NORMAL));
    small.DeleteObject();
    medium.DeleteObject();
    large.DeleteObject();
  }
}
BENCHMARK(BM_CreateDeleteGameFonts);

}  // namespace

BENCHMARK_MAIN();
