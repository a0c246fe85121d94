#include "platform/win/present.h"

#include <SDL.h>

#include <cstring>

namespace winlayer {

void PrepareRendererHints(const char* driver) {
  const bool x11 = driver && std::strcmp(driver, "x11") == 0;
  // X11 (and SDL's dummy and offscreen drivers) have a software framebuffer:
  // the software renderer draws into it without a GL context.  Wayland has
  // none in this SDL, so there the renderer is SDL's choice.
  const bool software = x11 || (driver && (std::strcmp(driver, "dummy") == 0 ||
                                           std::strcmp(driver, "offscreen") == 0));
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
  m_texture = SDL_CreateTexture(m_renderer, m_format, SDL_TEXTUREACCESS_STREAMING, w, h);
  if (!m_texture) return fail("no texture for the window");
  SDL_SetTextureBlendMode(m_texture, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(m_texture, SDL_ScaleModeNearest);
  if (SDL_RenderSetLogicalSize(m_renderer, w, h) != 0 ||
      SDL_RenderSetIntegerScale(m_renderer, SDL_TRUE) != 0)
    return fail("cannot scale the window's picture");
  m_w = w;
  m_h = h;
  return true;
}

bool Presenter::Present(const COLORREF* pixels, int stride, std::string& error) {
  if (!m_texture) {
    error = "the window cannot present";
    return false;
  }
  void* dst = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(m_texture, nullptr, &dst, &pitch) != 0) {
    error = std::string("cannot update the window's picture: ") + SDL_GetError();
    return false;
  }
  SDL_ConvertPixels(m_w, m_h, SDL_PIXELFORMAT_XBGR8888, pixels, stride * 4, m_format, dst, pitch);
  SDL_UnlockTexture(m_texture);
  // The software renderer draws straight into the window's surface, which
  // keeps its pixels between frames: the black around the picture needs
  // painting only when the window's size has changed.  Other renderers
  // start every frame afresh.
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(m_renderer, &ow, &oh);
  if (!m_software || ow != m_clearedW || oh != m_clearedH) {
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    m_clearedW = ow;
    m_clearedH = oh;
  }
  if (SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr) != 0) {
    error = std::string("cannot show the window's picture: ") + SDL_GetError();
    return false;
  }
  SDL_RenderPresent(m_renderer);
  return true;
}

int Presenter::CurrentScale() const {
  if (!m_renderer) return 1;
  float sx = 1, sy = 1;
  SDL_RenderGetScale(m_renderer, &sx, &sy);
  return static_cast<int>(sx + 0.5f);
}

}  // namespace winlayer
