// The desktop's outputs as the scale policy sees them: a Wayland output's
// sizes and scale, the usable area of a display, the size SDL takes for a
// number of device pixels, and the display a window is on.
#include <SDL.h>

#include <algorithm>

#include "platform/win/app.h"
#include "platform/win/scale.h"
#include "platform/win/sdl/display.h"
#include "platform/win/sdl/display_parts.h"
#include "platform/win/sdl/wayland_extras.h"

namespace winlayer::display {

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

int WindowSize(int devicePixels, int displayIndex) {
  return OnWayland() ? WaylandLogicalSize(devicePixels, OutputOf(displayIndex)) : devicePixels;
}

int DisplayOf(SDL_Window* window) {
  const int i = window ? SDL_GetWindowDisplayIndex(window) : 0;
  return i < 0 ? 0 : i;
}

}  // namespace winlayer::display
