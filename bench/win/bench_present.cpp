// Presenting one finished 327 x 277 frame, from the back buffer's pixels to
// the screen's buffer, at whole-number scale k:
//   Presenter/k     the layer's way (winlayer::Presenter on SDL's software
//                   renderer: the blocks written into the window's surface);
//   RenderCopy/k    SDL's software renderer on its own: a streaming texture,
//                   the logical size, SDL_RenderCopy;
//   Surface/k       the window's own surface without a renderer:
//                   SDL_ConvertPixels at 1x, a nearest-neighbour blit of our
//                   own at k > 1, then SDL_UpdateWindowSurface;
//   SameFormat/k    the anchor: a picture already in the surface's format,
//                   copied row by row at 1x, the same nearest-neighbour blit
//                   at k > 1, then SDL_UpdateWindowSurface.  Presenter/k
//                   over SameFormat/k is the figure the README gives.
// SDL's dummy driver unless SDL_VIDEODRIVER says otherwise (x11 under a
// running X server includes sending the picture to it).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win/app.h"
#include "platform/win/sdl/presenter.h"

namespace {

constexpr int kW = 327, kH = 277;

bool StartSdl() {
  static const bool ok = [] {
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    if (!winlayer::StartVideo(error)) {
      std::fprintf(stderr, "bench_present: %s\n", error.c_str());
      return false;
    }
    return true;
  }();
  return ok;
}

std::vector<COLORREF> Frame() {
  std::vector<COLORREF> px(static_cast<std::size_t>(kW) * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) px[y * kW + x] = ((x * 7) ^ (y * 13)) * 0x010203u & 0xFFFFFF;
  return px;
}

void Presenter(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  if (!StartSdl()) return state.SkipWithError("no video");
  SDL_Window* win = SDL_CreateWindow("bench", 0, 0, kW * k, kH * k, SDL_WINDOW_HIDDEN);
  const std::vector<COLORREF> frame = Frame();
  {
    winlayer::Presenter p;
    std::string error;
    if (!win || !p.Open(win, kW, kH, error)) return state.SkipWithError(error.c_str());
    for (auto _ : state) {
      if (!p.Present(frame.data(), kW, error)) return state.SkipWithError(error.c_str());
    }
  }
  SDL_DestroyWindow(win);
}

void RenderCopy(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  if (!StartSdl()) return state.SkipWithError("no video");
  SDL_Window* win = SDL_CreateWindow("bench", 0, 0, kW * k, kH * k, SDL_WINDOW_HIDDEN);
  SDL_Renderer* r = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  SDL_Surface* surface = win ? SDL_GetWindowSurface(win) : nullptr;
  SDL_Texture* t = r && surface ? SDL_CreateTexture(r, surface->format->format,
                                                    SDL_TEXTUREACCESS_STREAMING, kW, kH)
                                : nullptr;
  if (!t) return state.SkipWithError("no software renderer");
  SDL_RenderSetLogicalSize(r, kW, kH);
  SDL_RenderSetIntegerScale(r, SDL_TRUE);
  const std::vector<COLORREF> frame = Frame();
  for (auto _ : state) {
    void* dst = nullptr;
    int pitch = 0;
    SDL_LockTexture(t, nullptr, &dst, &pitch);
    SDL_ConvertPixels(kW, kH, SDL_PIXELFORMAT_XBGR8888, frame.data(), kW * 4,
                      surface->format->format, dst, pitch);
    SDL_UnlockTexture(t);
    SDL_RenderClear(r);
    SDL_RenderCopy(r, t, nullptr, nullptr);
    SDL_RenderPresent(r);
  }
  SDL_DestroyTexture(t);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(win);
}

// Each logical pixel into a k x k block of a 32-bit surface.
void BlitScaled(const std::uint32_t* src, int w, int h, int k, std::uint8_t* dst, int pitch) {
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(dst + static_cast<std::ptrdiff_t>(y) * k * pitch);
    const std::uint32_t* s = src + static_cast<std::ptrdiff_t>(y) * w;
    for (int x = 0; x < w; ++x)
      for (int i = 0; i < k; ++i) row[x * k + i] = s[x];
    for (int i = 1; i < k; ++i)
      std::memcpy(reinterpret_cast<std::uint8_t*>(row) + static_cast<std::ptrdiff_t>(i) * pitch,
                  row, static_cast<std::size_t>(w) * k * 4);
  }
}

// Surface/k, or with `sameFormat` SameFormat/k.
void WindowSurface(benchmark::State& state, bool sameFormat) {
  const int k = static_cast<int>(state.range(0));
  if (!StartSdl()) return state.SkipWithError("no video");
  SDL_Window* win = SDL_CreateWindow("bench", 0, 0, kW * k, kH * k, SDL_WINDOW_HIDDEN);
  SDL_Surface* surface = win ? SDL_GetWindowSurface(win) : nullptr;
  if (!surface || surface->format->BytesPerPixel != 4)
    return state.SkipWithError("no 32-bit window surface");
  const std::vector<COLORREF> frame = Frame();
  std::vector<std::uint32_t> converted(frame.size());
  const auto convert = [&](void* dst, int pitch) {
    SDL_ConvertPixels(kW, kH, SDL_PIXELFORMAT_XBGR8888, frame.data(), kW * 4,
                      surface->format->format, dst, pitch);
  };
  if (sameFormat) convert(converted.data(), kW * 4);
  for (auto _ : state) {
    auto* dst = static_cast<std::uint8_t*>(surface->pixels);
    if (k == 1 && sameFormat) {
      for (int y = 0; y < kH; ++y)
        std::memcpy(dst + static_cast<std::ptrdiff_t>(y) * surface->pitch, &converted[y * kW],
                    kW * 4);
    } else if (k == 1) {
      convert(dst, surface->pitch);
    } else {
      if (!sameFormat) convert(converted.data(), kW * 4);
      BlitScaled(converted.data(), kW, kH, k, dst, surface->pitch);
    }
    SDL_UpdateWindowSurface(win);
  }
  SDL_DestroyWindow(win);
}

void Surface(benchmark::State& state) { WindowSurface(state, false); }
void SameFormat(benchmark::State& state) { WindowSurface(state, true); }

}  // namespace

BENCHMARK(Presenter)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(RenderCopy)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(Surface)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(SameFormat)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
