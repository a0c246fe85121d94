// Presenting a window's picture through SDL at a whole-number scale.
#include "platform/win/sdl/presenter.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace winlayer {

void PrepareRendererHints(const char* driver) {
  const bool x11 = driver && std::strcmp(driver, "x11") == 0;
  // X11 (and SDL's dummy and offscreen drivers) have a software framebuffer:
  // the software renderer draws into it without a GL context.  Wayland has
  // none in this SDL, so there the renderer is SDL's choice.
  const bool software =
      x11 ||
      (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0));
  if (software) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
}

Presenter::~Presenter() { Close(); }

void Presenter::Close() {
  if (m_texture) SDL_DestroyTexture(m_texture);
  if (m_renderer) SDL_DestroyRenderer(m_renderer);
  m_texture = nullptr;
  m_window = nullptr;
  m_renderer = nullptr;
}

bool Presenter::Open(SDL_Window* window, int w, int h, std::string& error) {
  Close();
  auto fail = [&](const char* what) {
    error = std::string(what) + ": " + SDL_GetError();
    Close();
    return false;
  };
  const char* hinted = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const bool software = hinted && std::strcmp(hinted, "software") == 0;
  m_renderer = SDL_CreateRenderer(window, -1, software ? SDL_RENDERER_SOFTWARE : 0);
  m_software = software;
  m_clearedW = m_clearedH = -1;
  if (!m_renderer) return fail("no renderer for the window");
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(m_renderer, &info);
  // The texture in the renderer's preferred format (for the software
  // renderer the window surface's), so showing it needs no conversion.
  m_format = info.num_texture_formats > 0 ? info.texture_formats[0]
                                          : static_cast<std::uint32_t>(SDL_PIXELFORMAT_XRGB8888);
  if (SDL_ISPIXELFORMAT_FOURCC(m_format) || SDL_BITSPERPIXEL(m_format) != 32 ||
      SDL_ISPIXELFORMAT_ALPHA(m_format))
    m_format = SDL_PIXELFORMAT_XRGB8888;
  if (software) {
    if (SDL_Surface* surface = SDL_GetWindowSurface(window)) {
      if (SDL_BITSPERPIXEL(surface->format->format) == 32) m_format = surface->format->format;
    } else {
      return fail("the window has no surface");
    }
  }
  // The software path writes the window's surface itself: a texture there
  // would be a second picture held for nothing.
  if (!software) {
    m_texture = SDL_CreateTexture(m_renderer, m_format, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!m_texture) return fail("no texture for the window");
    SDL_SetTextureBlendMode(m_texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(m_texture, SDL_ScaleModeNearest);
  }
  if (SDL_RenderSetLogicalSize(m_renderer, w, h) != 0 ||
      SDL_RenderSetIntegerScale(m_renderer, SDL_TRUE) != 0)
    return fail("cannot scale the window's picture");
  m_window = window;
  m_w = w;
  m_h = h;
  return true;
}

namespace {

// The layer's pixels are 0x00BBGGRR.  Into a surface of X11's usual
// 0x00RRGGBB the red and blue bytes change places, which a plain loop does
// as quickly as it copies (SDL_ConvertPixels goes through its general
// blitter and costs twice a copy); a surface in the layer's own order takes
// the pixels as they are.  Any other format goes through SDL_ConvertPixels.
enum class Order { kSwapped, kSame, kOther };

Order OrderOf(std::uint32_t format) {
  if (format == SDL_PIXELFORMAT_XRGB8888) return Order::kSwapped;
  if (format == SDL_PIXELFORMAT_XBGR8888) return Order::kSame;
  return Order::kOther;
}

inline std::uint32_t SwapRedBlue(std::uint32_t c) {
  return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

// One row of n pixels into the surface's order (kSwapped or kSame).  Eight
// pixels at a time in a vector (GCC's and Clang's vector extension: two
// SSE2 registers, or one AVX2 register in the clone made for processors
// that have it), then the rest.
#if defined(__x86_64__) && defined(__linux__)
__attribute__((target_clones("avx2", "default")))
#endif
void ConvertRow(const std::uint32_t* src, std::uint32_t* dst, int n, Order order) {
  if (order == Order::kSame) {
    std::memcpy(dst, src, static_cast<std::size_t>(n) * 4);
    return;
  }
  using Eight = std::uint32_t __attribute__((vector_size(32)));
  int x = 0;
  for (; x + 8 <= n; x += 8) {
    Eight c;
    std::memcpy(&c, src + x, sizeof c);
    const Eight swapped = ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
    std::memcpy(dst + x, &swapped, sizeof swapped);
  }
  for (; x < n; ++x) dst[x] = SwapRedBlue(src[x]);
}

// A w x h picture (`stride` pixels a row) into `dst` (`pitch` bytes a row)
// in `format`.
void Convert(const COLORREF* pixels, int stride, int w, int h, std::uint32_t format, void* dst,
             int pitch) {
  const Order order = OrderOf(format);
  if (order == Order::kOther) {
    SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_XBGR8888, pixels, stride * 4, format, dst, pitch);
    return;
  }
  for (int y = 0; y < h; ++y)
    ConvertRow(pixels + static_cast<std::ptrdiff_t>(y) * stride,
               reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(dst) +
                                                static_cast<std::ptrdiff_t>(y) * pitch),
               w, order);
}

// Each pixel of a w x h picture (`stride` pixels a row, in the surface's
// order or converted to it a row at a time into `line`, w pixels) as a
// k x k block at (x0, y0) of a 32-bit surface, clipped to it.
void BlitBlocks(const std::uint32_t* src, int stride, int w, int h, int k, Order order,
                std::uint32_t* line, SDL_Surface* dst, int x0, int y0) {
  auto* base = static_cast<std::uint8_t*>(dst->pixels);
  // The picture's columns and rows that land on the surface.
  const int cx0 = x0 < 0 ? (-x0 + k - 1) / k : 0, cy0 = y0 < 0 ? (-y0 + k - 1) / k : 0;
  const int cx1 = std::min(w, (dst->w - x0) / k), cy1 = std::min(h, (dst->h - y0) / k);
  if (cx0 >= cx1 || cy0 >= cy1) return;
  const std::size_t rowBytes = static_cast<std::size_t>(cx1 - cx0) * k * 4;
  for (int y = cy0; y < cy1; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(base + static_cast<std::ptrdiff_t>(y0 + y * k) *
                                                            dst->pitch) +
                x0 + cx0 * k;
    const std::uint32_t* s = src + static_cast<std::ptrdiff_t>(y) * stride + cx0;
    if (order == Order::kSwapped) {
      ConvertRow(s, line, cx1 - cx0, order);
      s = line;
    }
    std::uint32_t* d = row;
    for (int x = 0; x < cx1 - cx0; ++x) {
      const std::uint32_t c = s[x];
      for (int i = 0; i < k; ++i) *d++ = c;
    }
    for (int i = 1; i < k; ++i)
      std::memcpy(
          reinterpret_cast<std::uint8_t*>(row) + static_cast<std::ptrdiff_t>(i) * dst->pitch, row,
          rowBytes);
  }
}

}  // namespace

// The software renderer's target is the window's own surface: the picture
// goes there directly, each pixel a block, which is several times quicker
// than the renderer's general scaled copy.  The renderer still holds the
// logical size, so SDL maps the mouse back, and its placement is the one
// used here: the largest whole scale that fits, centred.
bool Presenter::PresentToSurface(const COLORREF* pixels, int stride, std::string& error) {
  SDL_Surface* surface = SDL_GetWindowSurface(m_window);
  if (!surface || surface->format->BytesPerPixel != 4) {
    error = std::string("the window has no 32-bit surface: ") + SDL_GetError();
    return false;
  }
  const std::uint32_t format = surface->format->format;
  const int k = std::max(1, std::min(surface->w / m_w, surface->h / m_h));
  const int x0 = (surface->w - m_w * k) / 2, y0 = (surface->h - m_h * k) / 2;
  const bool direct = k == 1 && x0 >= 0 && y0 >= 0;  // at 1x, converted in place
  // The blocks are converted as they are written, but for a format of
  // SDL's own, which is converted first.
  Order order = OrderOf(format);
  if (!direct)
    m_converted.resize(static_cast<std::size_t>(m_w) * (order == Order::kOther ? m_h : 1));
  const std::uint32_t* source = pixels;
  int sourceStride = stride;
  if (!direct && order == Order::kOther) {
    SDL_ConvertPixels(m_w, m_h, SDL_PIXELFORMAT_XBGR8888, pixels, stride * 4, format,
                      m_converted.data(), m_w * 4);
    source = m_converted.data();
    sourceStride = m_w;
    order = Order::kSame;
  }
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  if (surface->w != m_clearedW || surface->h != m_clearedH || surface != m_clearedSurface) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    m_clearedW = surface->w;
    m_clearedH = surface->h;
    m_clearedSurface = surface;
  }
  if (direct) {
    Convert(pixels, stride, m_w, m_h, format,
            static_cast<std::uint8_t*>(surface->pixels) +
                static_cast<std::ptrdiff_t>(y0) * surface->pitch + x0 * 4,
            surface->pitch);
  } else {
    BlitBlocks(source, sourceStride, m_w, m_h, k, order, m_converted.data(), surface, x0, y0);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  m_scale = k;
  if (SDL_UpdateWindowSurface(m_window) != 0) {
    error = std::string("cannot show the window's picture: ") + SDL_GetError();
    return false;
  }
  return true;
}

bool Presenter::Present(const COLORREF* pixels, int stride, std::string& error) {
  if (!IsOpen()) {
    error = "the window cannot present";
    return false;
  }
  if (m_software) return PresentToSurface(pixels, stride, error);
  void* dst = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(m_texture, nullptr, &dst, &pitch) != 0) {
    error = std::string("cannot update the window's picture: ") + SDL_GetError();
    return false;
  }
  Convert(pixels, stride, m_w, m_h, m_format, dst, pitch);
  SDL_UnlockTexture(m_texture);
  SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
  SDL_RenderClear(m_renderer);
  if (SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr) != 0) {
    error = std::string("cannot show the window's picture: ") + SDL_GetError();
    return false;
  }
  SDL_RenderPresent(m_renderer);
  return true;
}

int Presenter::CurrentScale() const {
  if (m_software) return m_scale;
  if (!m_renderer) return 1;
  float sx = 1, sy = 1;
  SDL_RenderGetScale(m_renderer, &sx, &sy);
  return static_cast<int>(sx + 0.5f);
}

}  // namespace winlayer
