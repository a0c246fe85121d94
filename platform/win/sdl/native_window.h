// The backend's window: an SDL window and the presenter that shows its
// picture.
#pragma once

#include "platform/win/backend.h"
#include "platform/win/sdl/presenter.h"

struct SDL_Window;

namespace winlayer::backend {

struct NativeWindow {
  SDL_Window* sdl = nullptr;
  std::uint32_t id = 0;
  SDL_Window* owner = nullptr;  // the window it is a modal dialog of
  Presenter presenter;
};

// The SDL window of `window`; null for none.
inline SDL_Window* SdlOf(const NativeWindow* window) { return window ? window->sdl : nullptr; }

}  // namespace winlayer::backend
