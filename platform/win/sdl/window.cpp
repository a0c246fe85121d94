// The backend's windows over SDL: making, placing and destroying them,
// their icons, focus and cursor, presenting their pictures and scaling them.
#include <SDL.h>

#include <memory>
#include <string>

#include "platform/win/backend.h"
#include "platform/win/sdl/display.h"
#include "platform/win/sdl/native_window.h"
#include "platform/win/sdl/wayland_extras.h"
#include "platform/win/sdl/x11_hints.h"

namespace winlayer::backend {

namespace {
// How long a new window waits for the window manager to tell its frame.
constexpr int kFrameAnswerMs = 500;

NativeWindow* MakeWindow(const std::string& utf8Title, int lw, int lh, NativeWindow* owner,
                         std::string& error) {
  // The window shows its client area at the display's scale; its client
  // rectangle stays lw x lh.
  display::Start();
  SDL_Window* ownerSdl = SdlOf(owner);
  const int screen = ownerSdl ? display::DisplayOf(ownerSdl) : 0;
  int k = display::OpenScale(lw, lh, FrameBorders{}, screen, !ownerSdl);
  // Under Wayland the window's size is in the compositor's logical pixels,
  // and its buffer at the output's scale (SDL's high-DPI window): the
  // picture is then k x k device pixels a game pixel, sharp.
  const int w = display::WindowSize(lw * k, screen), h = display::WindowSize(lh * k, screen);
  int x, y;
  display::InitialPosition(w, h, ownerSdl, x, y);
  const Uint32 flags = SDL_WINDOW_HIDDEN | (OnWayland() ? SDL_WINDOW_ALLOW_HIGHDPI : 0);
  SDL_Window* sdl = SDL_CreateWindow(utf8Title.c_str(), x, y, w, h, flags);
  if (!sdl) {
    error = SDL_GetError();
    return nullptr;
  }
  // The frame counts in what fits: ask the manager for it before the window
  // shows, so that it shows at a scale whose frame fits the screen.  A
  // manager that does not answer is measured once the window shows
  // (PlaceFrame).
  FrameBorders frame;
  if (X11RequestFrameExtents(sdl, kFrameAnswerMs, frame.top, frame.left, frame.bottom,
                             frame.right)) {
    display::NoteFrame(sdl, frame);
    const int fit = display::OpenScale(lw, lh, frame, screen, !ownerSdl);
    if (fit != k) {
      k = fit;
      display::InitialPosition(lw * k, lh * k, ownerSdl, x, y);
      SDL_SetWindowSize(sdl, lw * k, lh * k);
      SDL_SetWindowPosition(sdl, x, y);
    }
  }
  X11SetWindowName(sdl, utf8Title.c_str());
  // A window that cannot present shows nothing: it does not count as open.
  auto window = std::make_unique<NativeWindow>();
  if (!window->presenter.Open(sdl, lw, lh, error)) {
    // Gone as a window that opened goes: its told frame forgotten, its
    // libdecor frame released.
    window.reset();
    display::ForgetWindow(sdl);
    DestroyWaylandAwareWindow(sdl);
    return nullptr;
  }
  window->sdl = sdl;
  window->id = SDL_GetWindowID(sdl);
  WaylandWatchConnection(sdl);
  if (OnWayland()) display::WatchMaximising();
  window->owner = ownerSdl;
  if (!ownerSdl) display::NoteMainWindow(sdl, lw, lh);
  // An X11 window is marked before it is mapped; a Wayland one has no
  // toplevel to mark until it is shown.
  if (ownerSdl && !OnWayland()) {
    SDL_SetWindowModalFor(sdl, ownerSdl);
    X11MarkModalDialog(sdl, ownerSdl);
  }
  return window.release();
}

}  // namespace

NativeWindow* CreateWindow(const std::string& utf8Title, int lw, int lh, NativeWindow* owner,
                           std::string& error) {
  NativeWindow* window = MakeWindow(utf8Title, lw, lh, owner, error);
  // A compositor that the game chose but that cannot show its first window
  // (no GL for it, say) gives way to the X server, where there is one.
  if (!window && !owner && FallBackToX11()) window = MakeWindow(utf8Title, lw, lh, owner, error);
  return window;
}

void DestroyWindow(NativeWindow* window) {
  if (!window) return;
  window->presenter.Close();
  display::ForgetWindow(window->sdl);
  DestroyWaylandAwareWindow(window->sdl);
  delete window;
}

std::uint32_t WindowId(const NativeWindow* window) { return window ? window->id : 0; }

namespace {
// An icon pixel with its alpha: the mask's transparent black is clear.
std::uint32_t WithAlpha(const IconImage& img, std::size_t i) {
  const bool clear = img.mask[i] && img.colour[i] == 0;
  return (img.colour[i] & 0x00FFFFFF) | (clear ? 0u : 0xFF000000u);
}
}  // namespace

void SetIcon(NativeWindow* window, HICON icon) {
  const IconImage* img = icon ? icon->Best(32, 32) : nullptr;
  if (!window || !window->sdl || !img) return;
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormat(0, img->width, img->height, 32, SDL_PIXELFORMAT_ABGR8888);
  if (!s) return;
  for (int y = 0; y < img->height; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < img->width; ++x) {
      // ABGR8888 is 0xAABBGGRR read as a whole, COLORREF 0x00BBGGRR.
      row[x] = WithAlpha(*img, static_cast<std::size_t>(y) * img->width + x);
    }
  }
  SDL_SetWindowIcon(window->sdl, s);
  SDL_FreeSurface(s);
  // On X11 every size, where SDL gives one.
  std::vector<X11IconImage> all;
  for (const IconImage& big : DesktopIconImages(*icon)) {
    X11IconImage x{big.width, {}};
    x.argb.resize(big.colour.size());
    for (std::size_t i = 0; i < big.colour.size(); ++i) {
      const std::uint32_t p = WithAlpha(big, i);  // 0xAABBGGRR
      x.argb[i] = (p & 0xFF00FF00u) | ((p & 0xFF) << 16) | ((p >> 16) & 0xFF);
    }
    all.push_back(std::move(x));
  }
  X11SetWindowIcons(window->sdl, all);
}

void SetTitle(NativeWindow* window, const std::string& utf8Title) {
  if (!window || !window->sdl) return;
  SDL_SetWindowTitle(window->sdl, utf8Title.c_str());
  X11SetWindowName(window->sdl, utf8Title.c_str());
}

void ShowWindow(NativeWindow* window) {
  SDL_ShowWindow(window->sdl);
  WaylandShowAgainIfUnmapped(window->sdl);
  WaylandTellFixedSize(window->sdl);
  if (window->owner && OnWayland()) WaylandMarkModalDialog(window->sdl, window->owner);
}

void Raise(NativeWindow* window) { SDL_RaiseWindow(window->sdl); }

bool IsMinimised(const NativeWindow* window) {
  return (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_MINIMIZED) != 0;
}

bool ReportsMinimising() { return !OnWayland(); }

bool IsViewable(const NativeWindow* window) {
  const Uint32 flags = SDL_GetWindowFlags(window->sdl);
  return (flags & SDL_WINDOW_SHOWN) && !(flags & SDL_WINDOW_MINIMIZED);
}

bool HasKeyboardFocus(const NativeWindow* window) {
  return SDL_GetKeyboardFocus() == window->sdl || display::Remapping(window->sdl);
}

void Focus(NativeWindow* window) { SDL_SetWindowInputFocus(window->sdl); }

void GetPosition(const NativeWindow* window, int& x, int& y) {
  SDL_GetWindowPosition(window->sdl, &x, &y);
}

void SetPosition(NativeWindow* window, int x, int y) { SDL_SetWindowPosition(window->sdl, x, y); }

bool CanMoveWindows() { return true; }

struct Cursor {
  SDL_Cursor* sdl;
};

Cursor* ShowMoveCursor() {
  SDL_Cursor* sdl = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_SIZEALL);
  if (!sdl) return nullptr;
  SDL_SetCursor(sdl);
  return new Cursor{sdl};
}

void RestoreCursor(Cursor* cursor) {
  if (!cursor) return;
  SDL_SetCursor(SDL_GetDefaultCursor());
  SDL_FreeCursor(cursor->sdl);
  delete cursor;
}

bool ScreenSize(int& width, int& height) {
  SDL_DisplayMode mode;
  if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
  width = mode.w;
  height = mode.h;
  return true;
}

bool Present(NativeWindow* window, const COLORREF* pixels, int stride, std::string& error) {
  if (!window || !window->sdl || !window->presenter.IsOpen()) return false;
  return window->presenter.Present(pixels, stride, error);
}

bool FrameKnown(const NativeWindow* window) { return display::FrameKnown(window->sdl); }

void PlaceFrame(NativeWindow* window, int lw, int lh, NativeWindow* owner) {
  display::PlaceFrame(window->sdl, lw, lh, SdlOf(owner));
}

bool Fullscreen() { return display::Fullscreen(); }

void SetWindowFullscreen(NativeWindow* window, bool on) {
  display::SetWindowFullscreen(window->sdl, on);
}

void ToggleFullscreen(NativeWindow* mainWindow) {
  const bool on = !display::Fullscreen();
  display::SetWindowFullscreen(mainWindow->sdl, on);
  display::SetFullscreen(on, true);
  display::Remember();
}

std::optional<int> ScaleAfterKey(DisplayKey key, NativeWindow* mainWindow, int lw, int lh) {
  return display::ScaleAfterKey(key, lw, lh, mainWindow->sdl);
}

void ChooseScale(int scale, bool isDefault) {
  display::SetChosenScale(scale, isDefault);
  display::Remember();
}

void Rescale(NativeWindow* window, int lw, int lh, int k) {
  display::Rescale(window->sdl, lw, lh, k, window->owner != nullptr);
}

}  // namespace winlayer::backend
