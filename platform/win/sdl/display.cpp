// How the windows show on the desktop: scale, fullscreen, placing, cursor.
#include "platform/win/sdl/display.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/win/scale.h"
#include "platform/win/scale_policy.h"
#include "platform/win/sdl/wayland_extras.h"
#include "platform/win/settings.h"

namespace winlayer {

namespace {

constexpr std::int64_t kCursorHideNs = 2'000'000'000;

std::int64_t g_lastMotion = 0;
bool g_cursorHidden = false;
bool g_noWindowManager = false;  // an X display that no window manager manages

// The X resource database of the display, and whether a window manager
// runs on it (at the end: Xlib's macros would clash with the names above).
std::string XResources(bool& windowManager);

// A Wayland output: SDL reports its size in logical pixels as the desktop
// mode, and in device pixels as the largest mode (where the compositor can
// scale a surface's buffer).
WaylandOutput OutputOf(int index) {
  if (index < 0) index = 0;
  WaylandOutput output;
  SDL_DisplayMode desktop{};
  if (SDL_GetDesktopDisplayMode(index, &desktop) != 0) return output;
  output.logicalW = desktop.w;
  output.logicalH = desktop.h;
  int deviceW = desktop.w;
  for (int i = 0, n = SDL_GetNumDisplayModes(index); i < n; ++i) {
    SDL_DisplayMode mode{};
    if (SDL_GetDisplayMode(index, i, &mode) == 0) deviceW = std::max(deviceW, mode.w);
  }
  output.scale = WaylandScale(deviceW, desktop.w);
  return output;
}

// Under Wayland, what the policy's scales (in device pixels) meet: the
// output in device pixels (UsableArea) and room for a title bar, which no
// compositor tells.
FrameBorders WaylandPolicyFrame(int index) { return WaylandFrame(OutputOf(index)); }

ScreenRect UsableArea(int index) {
  if (OnWayland()) return WaylandDeviceArea(OutputOf(index));
  if (index < 0) index = 0;
  SDL_Rect r{};
  if (SDL_GetDisplayUsableBounds(index, &r) != 0 && SDL_GetDisplayBounds(index, &r) != 0)
    return ScreenRect{};
  return ScreenRect{r.x, r.y, r.w, r.h};
}

}  // namespace

DisplayKey ClassifyDisplayKey(const SDL_Event& e) {
  if (e.type != SDL_KEYDOWN) return DisplayKey::None;
  const SDL_Keycode sym = e.key.keysym.sym;
  const Uint16 mod = e.key.keysym.mod;
  const bool ctrl = (mod & KMOD_CTRL) != 0, alt = (mod & KMOD_ALT) != 0;
  if (sym == SDLK_F11 && !ctrl && !alt) return DisplayKey::ToggleFullscreen;
  if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && alt && !ctrl)
    return DisplayKey::ToggleFullscreen;
  if (!ctrl || alt) return DisplayKey::None;
  switch (sym) {
    case SDLK_EQUALS:
    case SDLK_PLUS:
    case SDLK_KP_PLUS: return DisplayKey::ScaleUp;
    case SDLK_MINUS:
    case SDLK_KP_MINUS: return DisplayKey::ScaleDown;
    case SDLK_0:
    case SDLK_KP_0: return DisplayKey::ScaleReset;
    default: return DisplayKey::None;
  }
}

namespace display {

bool TakeKey(const SDL_Event& e, DisplayKey& key) {
  static std::vector<SDL_Keycode> held;  // display keys pressed and not yet released
  key = ClassifyDisplayKey(e);
  const SDL_Keycode sym = e.key.keysym.sym;
  if (key != DisplayKey::None) {
    if (std::find(held.begin(), held.end(), sym) == held.end()) held.push_back(sym);
    return true;
  }
  if (e.type != SDL_KEYUP) return false;
  const auto it = std::find(held.begin(), held.end(), sym);
  if (it == held.end()) return false;
  held.erase(it);
  return true;
}

void Start() {
  ScalePolicy& policy = TheScalePolicy();
  if (!policy.Configured() || policy.Started()) return;
  bool windowManager = true;
  const std::string resources = XResources(windowManager);
  g_noWindowManager = !windowManager;
  // Under Wayland the desktop's scale is the output's.
  const int desktopScale =
      OnWayland() ? OutputOf(0).scale : DesktopScale(std::getenv("GDK_SCALE"), resources);
  policy.Start(desktopScale, SettingsPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")));
}

int OpenScale(int w, int h, const FrameBorders& frame, int displayIndex, bool mainWindow) {
  return TheScalePolicy().OpenScale(w, h, OnWayland() ? WaylandPolicyFrame(displayIndex) : frame,
                                    UsableArea(displayIndex), mainWindow);
}

int WindowSize(int devicePixels, int displayIndex) {
  return OnWayland() ? WaylandLogicalSize(devicePixels, OutputOf(displayIndex)) : devicePixels;
}

void SetChosenScale(int scale, bool isDefault) { TheScalePolicy().Choose(scale, isDefault); }

bool Fullscreen() { return TheScalePolicy().Fullscreen(); }

void SetFullscreen(bool on, bool remember) {
  TheScalePolicy().SetFullscreen(on, remember);
  g_lastMotion = 0;
}

void Remember() { TheScalePolicy().Remember(); }

int DisplayOf(SDL_Window* window) {
  const int i = window ? SDL_GetWindowDisplayIndex(window) : 0;
  return i < 0 ? 0 : i;
}

namespace {

// The frames the window manager said a window would get, before it showed.
std::vector<std::pair<SDL_Window*, FrameBorders>> g_toldFrames;

bool Any(const FrameBorders& b) { return b.top || b.left || b.bottom || b.right; }

// The frame as SDL knows it once the window shows.
FrameBorders ReportedBorders(SDL_Window* window) {
  FrameBorders b;
  if (SDL_GetWindowBordersSize(window, &b.top, &b.left, &b.bottom, &b.right) != 0)
    b = FrameBorders{};
  return b;
}

// The frame: as reported, else as told before the window showed.
FrameBorders BordersOf(SDL_Window* window) {
  const FrameBorders b = ReportedBorders(window);
  if (Any(b)) return b;
  for (const auto& [w, told] : g_toldFrames)
    if (w == window) return told;
  return b;
}

// Fullscreen without a window manager: nobody answers SDL's request, so
// the window itself covers the screen, and goes back to this rectangle.
SDL_Window* g_coveringWindow = nullptr;
SDL_Rect g_windowedRect{};

bool IsFullscreen(SDL_Window* window) {
  return window == g_coveringWindow || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

}  // namespace

bool FrameKnown(SDL_Window* window) { return Any(ReportedBorders(window)); }

void NoteFrame(SDL_Window* window, const FrameBorders& frame) {
  std::erase_if(g_toldFrames, [window](const auto& told) { return told.first == window; });
  g_toldFrames.emplace_back(window, frame);
}

std::size_t FramesNoted() { return g_toldFrames.size(); }

std::optional<int> ScaleAfterKey(DisplayKey key, int w, int h, SDL_Window* window) {
  const int index = DisplayOf(window);
  return TheScalePolicy().AfterKey(
      key, w, h, OnWayland() ? WaylandPolicyFrame(index) : BordersOf(window), UsableArea(index));
}

void InitialPosition(int w, int h, SDL_Window* owner, int& x, int& y) {
  x = y = SDL_WINDOWPOS_CENTERED;
  if (owner) {
    int ox, oy, ow, oh;
    SDL_GetWindowPosition(owner, &ox, &oy);
    SDL_GetWindowSize(owner, &ow, &oh);
    x = ox + (ow - w) / 2;
    y = oy + (oh - h) / 2;
  } else if (const ScreenRect area = UsableArea(0); area.w > 0) {
    x = area.x + (area.w - w) / 2;
    y = area.y + (area.h - h) / 2;
  }
}

void SetWindowFullscreen(SDL_Window* window, bool on) {
  if (!g_noWindowManager) {
    SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    return;
  }
  if (on == (window == g_coveringWindow)) return;
  if (on) {
    SDL_Rect screen{};
    if (SDL_GetDisplayBounds(DisplayOf(window), &screen) != 0) return;
    SDL_GetWindowPosition(window, &g_windowedRect.x, &g_windowedRect.y);
    SDL_GetWindowSize(window, &g_windowedRect.w, &g_windowedRect.h);
    g_coveringWindow = window;
    SDL_SetWindowSize(window, screen.w, screen.h);
    SDL_SetWindowPosition(window, screen.x, screen.y);
    SDL_RaiseWindow(window);
  } else {
    g_coveringWindow = nullptr;
    SDL_SetWindowSize(window, g_windowedRect.w, g_windowedRect.h);
    SDL_SetWindowPosition(window, g_windowedRect.x, g_windowedRect.y);
  }
}

void ForgetWindow(SDL_Window* window) {
  if (window == g_coveringWindow) g_coveringWindow = nullptr;
  KeyboardCame(window);
  std::erase_if(g_toldFrames, [window](const auto& told) { return told.first == window; });
}

namespace {
SDL_Window* g_remapping = nullptr;  // shown again at a new size, its keyboard not back yet
}  // namespace

bool Remapping(SDL_Window* window) { return window && window == g_remapping; }

void KeyboardCame(SDL_Window* window) {
  if (window == g_remapping) g_remapping = nullptr;
}

void Rescale(SDL_Window* window, int lw, int lh, int k, bool dialog) {
  if (OnWayland()) {
    // A Wayland client cannot place its window, and a compositor keeps a
    // window's top-left corner when it grows, which can take it off the
    // output: the main window is shown anew at its new size, and the
    // compositor places it as a new window, on the output.  Meanwhile its
    // keyboard goes and comes back, which is no focus lost.
    const int index = DisplayOf(window);
    const int w = WindowSize(lw * k, index), h = WindowSize(lh * k, index);
    if (dialog || IsFullscreen(window) || !(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN)) {
      SDL_SetWindowSize(window, w, h);
      return;
    }
    g_remapping = window;
    SDL_HideWindow(window);
    SDL_SetWindowSize(window, w, h);
    SDL_ShowWindow(window);
    return;
  }
  if (window == g_coveringWindow) {
    // The size it returns to, around the same centre.
    g_windowedRect.x += g_windowedRect.w / 2 - lw * k / 2;
    g_windowedRect.y += g_windowedRect.h / 2 - lh * k / 2;
    g_windowedRect.w = lw * k;
    g_windowedRect.h = lh * k;
    return;
  }
  if (IsFullscreen(window)) {
    SDL_SetWindowSize(window, lw * k, lh * k);
    return;
  }
  int x, y, cw, ch;
  SDL_GetWindowPosition(window, &x, &y);
  SDL_GetWindowSize(window, &cw, &ch);
  ScreenRect r{x + cw / 2 - lw * k / 2, y + ch / 2 - lh * k / 2, lw * k, lh * k};
  r = KeepInside(r, BordersOf(window), UsableArea(DisplayOf(window)));
  SDL_SetWindowSize(window, r.w, r.h);
  SDL_SetWindowPosition(window, r.x, r.y);
}

void PlaceFrame(SDL_Window* window, int lw, int lh, SDL_Window* owner) {
  if (IsFullscreen(window)) return;
  const FrameBorders b = BordersOf(window);
  const ScreenRect area = UsableArea(DisplayOf(window));
  int cw, ch;
  SDL_GetWindowSize(window, &cw, &ch);
  const int k = std::max(1, cw / std::max(1, lw));
  const int fit = FitScale(k, lw, lh, b, area);
  if (fit != k) {
    cw = lw * fit;
    ch = lh * fit;
    SDL_SetWindowSize(window, cw, ch);
    // The scale in force is the one the game shows.
    if (!owner) TheScalePolicy().Shown(fit, area);
  }
  int cx = area.x + area.w / 2, cy = area.y + area.h / 2;
  if (owner) {
    int ox, oy, ow, oh;
    SDL_GetWindowPosition(owner, &ox, &oy);
    SDL_GetWindowSize(owner, &ow, &oh);
    // The centre of the owner's frame (a fullscreen window has none).
    const FrameBorders ob = IsFullscreen(owner) ? FrameBorders{} : BordersOf(owner);
    cx = ox - ob.left + (ow + ob.left + ob.right) / 2;
    cy = oy - ob.top + (oh + ob.top + ob.bottom) / 2;
  }
  const ScreenRect r = KeepInside(CentredClient(cx, cy, cw, ch, b), b, area);
  int x, y;
  SDL_GetWindowPosition(window, &x, &y);
  if (x != r.x || y != r.y) SDL_SetWindowPosition(window, r.x, r.y);
}

void NoteMouseMotion(std::int64_t nowNs) {
  g_lastMotion = nowNs;
  if (g_cursorHidden) {
    SDL_ShowCursor(SDL_ENABLE);
    g_cursorHidden = false;
  }
}

std::optional<std::int64_t> CursorTimeout(std::int64_t nowNs) {
  if (!Fullscreen()) {
    if (g_cursorHidden) {
      SDL_ShowCursor(SDL_ENABLE);
      g_cursorHidden = false;
    }
    return std::nullopt;
  }
  if (g_cursorHidden) return std::nullopt;
  if (g_lastMotion == 0) g_lastMotion = nowNs;
  const std::int64_t due = g_lastMotion + kCursorHideNs;
  if (nowNs >= due) {
    SDL_ShowCursor(SDL_DISABLE);
    g_cursorHidden = true;
    return std::nullopt;
  }
  return due - nowNs;
}

}  // namespace display
}  // namespace winlayer

// Xlib last: its macros (None, Bool, ...) would clash with the names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace winlayer {
namespace {
// The text xrdb -query prints, as the root window holds it; empty off X11.
// A window manager that follows the desktop conventions names its check
// window on the root window.
std::string XResources(bool& windowManager) {
  windowManager = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return {};
  Display* d = XOpenDisplay(nullptr);
  if (!d) return {};
  std::string text;
  if (const char* s = XResourceManagerString(d)) text = s;
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  windowManager = check != None &&
                  XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type,
                                     &format, &items, &after, &data) == Success &&
                  type == XA_WINDOW && items == 1;
  if (data) XFree(data);
  XCloseDisplay(d);
  return text;
}
}  // namespace
}  // namespace winlayer
