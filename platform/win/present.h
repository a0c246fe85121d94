// Presenting a window's picture: the client pixels (0x00BBGGRR, the layer's
// own format) go through an SDL_Renderer into one streaming texture of the
// window's logical size, shown at the largest whole multiple that fits the
// window, centred on black, sampled nearest-neighbour (every logical pixel
// becomes a k x k block of its colour).  SDL then maps mouse positions in
// the window back to logical ones.
#pragma once

#include <cstdint>
#include <string>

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

  // Creates the renderer and the texture for a logical w x h picture.
  // False with a reason when the window cannot present at all.
  bool Open(SDL_Window* window, int w, int h, std::string& error);
  void Close();
  bool IsOpen() const { return m_texture != nullptr; }

  // Shows `pixels` (w x h, `stride` pixels a row).  False with a reason when
  // SDL refused.
  bool Present(const COLORREF* pixels, int stride, std::string& error);

  SDL_Renderer* Renderer() const { return m_renderer; }
  // The scale the picture shows at now, and where it sits in the window.
  int CurrentScale() const;

 private:
  SDL_Renderer* m_renderer = nullptr;
  SDL_Texture* m_texture = nullptr;
  std::uint32_t m_format = 0;  // the texture's pixel format
  int m_w = 0;
  int m_h = 0;
  bool m_software = false;
  int m_clearedW = -1;  // the output size when the black was last painted
  int m_clearedH = -1;
};

}  // namespace winlayer
