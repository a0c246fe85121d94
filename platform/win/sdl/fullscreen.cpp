// Fullscreen: the setting, SDL's desktop fullscreen or, where no window
// manager would grant it, the window's own size and place made the screen's
// (and given back after); and the main window, whose fullscreen the setting
// is, which follows a compositor that changes it by itself.
#include <SDL.h>

#include "platform/win/app.h"
#include "platform/win/scale_policy.h"
#include "platform/win/sdl/display.h"
#include "platform/win/sdl/display_parts.h"
#include "platform/win/sdl/wayland_extras.h"

namespace winlayer::display {

namespace {

bool g_noWindowManager = false;  // an X display that no window manager manages

// Fullscreen without a window manager: nobody answers SDL's request, so
// the window itself covers the screen, and goes back to this rectangle.
SDL_Window* g_coveringWindow = nullptr;
SDL_Rect g_windowedRect{};

}  // namespace

bool IsFullscreen(SDL_Window* window) {
  return window == g_coveringWindow || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SetNoWindowManager(bool none) { g_noWindowManager = none; }

bool Fullscreen() { return TheScalePolicy().Fullscreen(); }

void SetFullscreen(bool on, bool remember) {
  TheScalePolicy().SetFullscreen(on, remember);
  RestartCursorTimer();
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

bool RescaleCovering(SDL_Window* window, int w, int h) {
  if (window == nullptr || window != g_coveringWindow) return false;
  g_windowedRect.x += g_windowedRect.w / 2 - w / 2;
  g_windowedRect.y += g_windowedRect.h / 2 - h / 2;
  g_windowedRect.w = w;
  g_windowedRect.h = h;
  return true;
}

namespace {
SDL_Window* g_mainWindow = nullptr;
int g_mainW = 0, g_mainH = 0;
}  // namespace

void NoteMainWindow(SDL_Window* window, int lw, int lh) {
  g_mainWindow = window;
  g_mainW = lw;
  g_mainH = lh;
}

bool IsMainWindow(SDL_Window* window) { return window && window == g_mainWindow; }

void MainClientSize(int& lw, int& lh) {
  lw = g_mainW;
  lh = g_mainH;
}

void ForgetFullscreen(SDL_Window* window) {
  if (window == g_mainWindow) g_mainWindow = nullptr;
  if (window == g_coveringWindow) g_coveringWindow = nullptr;
}

void FollowFullscreen(SDL_Window* window) {
  if (!window || window != g_mainWindow || !OnWayland()) return;
  const bool is = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
  if (is == Fullscreen()) return;
  SetFullscreen(is, true);
  Remember();
  if (!is) {
    const int k = TheScalePolicy().InForce(), index = DisplayOf(window);
    SDL_SetWindowSize(window, WindowSize(g_mainW * k, index), WindowSize(g_mainH * k, index));
  }
}

}  // namespace winlayer::display
