// Presenting a window's picture: the client pixels (0x00BBGGRR, the layer's
// own format) are shown at the largest whole multiple that fits the window,
// centred on black, every logical pixel a k x k block of its colour.  The
// window has an SDL_Renderer with the picture's logical size and whole-number
// scaling, so SDL maps mouse positions in the window back to logical ones.
// Through SDL's software renderer (X11) the blocks are written straight into
// the window's surface; through any other renderer the picture goes into one
// streaming texture, sampled nearest-neighbour.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/windef.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace winlayer {

// Asks SDL for what presenting needs, before its video starts: on X11 the
// software renderer over the window's own surface (no GL context, no GPU
// driver); elsewhere SDL chooses.
void PrepareRendererHints(const char* driver);

class Presenter {
 public:
  Presenter() = default;
  ~Presenter();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // Creates the renderer (and, but for the software renderer, the texture)
  // for a logical w x h picture.
  // False with a reason when the window cannot present at all.
  bool Open(SDL_Window* window, int w, int h, std::string& error);
  void Close();
  bool IsOpen() const { return m_window != nullptr; }

  // Shows `pixels` (w x h, `stride` pixels a row).  False with a reason when
  // SDL refused.
  bool Present(const COLORREF* pixels, int stride, std::string& error);

  SDL_Renderer* Renderer() const { return m_renderer; }
  // The scale the picture shows at now, and where it sits in the window.
  int CurrentScale() const;

 private:
  bool PresentToSurface(const COLORREF* pixels, int stride, std::string& error);

  SDL_Window* m_window = nullptr;
  SDL_Renderer* m_renderer = nullptr;
  SDL_Texture* m_texture = nullptr;
  std::uint32_t m_format = 0;  // the texture's pixel format
  int m_w = 0;
  int m_h = 0;
  bool m_software = false;
  // The software path: a row (or, for a format of SDL's own, the picture)
  // in the surface's format, the surface
  // whose black was last painted (a new or resized one needs it again), and
  // the scale last shown.
  std::vector<std::uint32_t> m_converted;
  const void* m_clearedSurface = nullptr;
  int m_clearedW = -1;
  int m_clearedH = -1;
  int m_scale = 1;
};

}  // namespace winlayer
