// Where the windows go and how large they are: the frames the window
// manager gives them, a new window's place, a window given its size at a
// scale around its centre (under Wayland shown anew, for the compositor to
// place), a shown window centred over its owner or on the screen, and a
// maximised main window taking the compositor's size.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/win/app.h"
#include "platform/win/scale.h"
#include "platform/win/scale_policy.h"
#include "platform/win/sdl/display.h"
#include "platform/win/sdl/display_parts.h"
#include "platform/win/sdl/wayland_extras.h"

namespace winlayer::display {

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

}  // namespace

FrameBorders BordersOf(SDL_Window* window) {
  const FrameBorders b = ReportedBorders(window);
  if (Any(b)) return b;
  for (const auto& [w, told] : g_toldFrames)
    if (w == window) return told;
  return b;
}

bool FrameKnown(SDL_Window* window) { return Any(ReportedBorders(window)); }

void NoteFrame(SDL_Window* window, const FrameBorders& frame) {
  std::erase_if(g_toldFrames, [window](const auto& told) { return told.first == window; });
  g_toldFrames.emplace_back(window, frame);
}

std::size_t FramesNoted() { return g_toldFrames.size(); }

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

namespace {
// A dialog maximised by the compositor, and the size it goes back to.
SDL_Window* g_maximisedDialog = nullptr;
int g_dialogW = 0, g_dialogH = 0;
}  // namespace

void ForgetWindow(SDL_Window* window) {
  ForgetFullscreen(window);
  KeyboardCame(window);
  std::erase_if(g_toldFrames, [window](const auto& told) { return told.first == window; });
  if (window == g_maximisedDialog) g_maximisedDialog = nullptr;
}

namespace {
SDL_Window* g_remapping = nullptr;  // shown again at a new size, its keyboard not back yet
}  // namespace

bool Remapping(SDL_Window* window) { return window && window == g_remapping; }

void KeyboardCame(SDL_Window* window) {
  if (window == g_remapping) g_remapping = nullptr;
}

namespace {

// Under Wayland: the compositor gives the shown main window a size of its
// own (a tiling layout's, a maximised window's), not one of the game's
// whole scales.
bool CompositorDecidesTheSize(SDL_Window* window, int lw, int lh) {
  if (SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE) return true;  // maximised
  int cw = 0, ch = 0;
  SDL_GetWindowSize(window, &cw, &ch);
  const int index = DisplayOf(window);
  for (int j = 1; j <= 16; ++j)
    if (cw == WindowSize(lw * j, index) && ch == WindowSize(lh * j, index)) return false;
  return true;
}

// Said once a run: the size keys chose a scale that the window cannot take.
void SayTheCompositorDecides() {
  static bool said = false;
  if (said) return;
  said = true;
  std::fprintf(stderr,
               "%s: the compositor decides the window's size (a tiling layout, or maximised); "
               "the scale chosen shows once the window floats\n",
               ProgramName().c_str());
}

}  // namespace

void Rescale(SDL_Window* window, int lw, int lh, int k, bool dialog) {
  if (OnWayland()) {
    // Where the compositor decides the window's size, a new size is not
    // asked for: it would change nothing, and a window shown anew might
    // not keep its place in the layout.
    if (!dialog && !IsFullscreen(window) && (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) &&
        CompositorDecidesTheSize(window, lw, lh)) {
      SayTheCompositorDecides();
      return;
    }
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
    if (WaylandShowAnewAtSize(window, w, h)) return;
    SDL_HideWindow(window);
    SDL_SetWindowSize(window, w, h);
    SDL_ShowWindow(window);
    WaylandShowAgainIfUnmapped(window);
    WaylandTellFixedSize(window);
    return;
  }
  // A window that covers the screen itself: the size it returns to.
  if (RescaleCovering(window, lw * k, lh * k)) return;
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

namespace {

// A fixed-size window that the compositor maximises, where libdecor draws
// its frame (weston's Super+Shift+M maximises whichever window has the
// keyboard; cage maximises every window).  SDL 2 answers a maximised
// configure of a fixed-size window with the window's own size, and weston
// ends a client whose next picture goes with such an answer ("xdg_surface
// geometry ... does not match the configured maximized state").  The
// answer is written in libdecor's configure handler, right after SDL has
// posted SDL_WINDOWEVENT_MAXIMIZED and before it takes the size: made
// resizable there, from the event watch below, the window takes the
// compositor's size in that very answer, so no picture can go with a wrong
// one, whenever the program gets round to the event.  The main window
// loses its title bar meanwhile (WaylandTitleBarWhileMaximised), a dialog
// (the About box) keeps its own and has its size back once restored.
void TakeMaximisedSize(SDL_Window* window) {
  if (!window || !OnWayland() || IsFullscreen(window)) return;
  if (SDL_GetWindowFlags(window) & (SDL_WINDOW_RESIZABLE | SDL_WINDOW_FULLSCREEN)) return;
  if (!WaylandFrameIsLibdecors(window)) return;
  if (IsMainWindow(window)) {
    SDL_SetWindowResizable(window, SDL_TRUE);
    WaylandTitleBarWhileMaximised(window, true);
    return;
  }
  if (g_maximisedDialog) return;
  SDL_GetWindowSize(window, &g_dialogW, &g_dialogH);
  SDL_SetWindowResizable(window, SDL_TRUE);
  g_maximisedDialog = window;
}

// Called by SDL as it posts each event, on the thread that posts it: window
// events come from the thread that pumps the display's events.
int MaximisedWatch(void*, SDL_Event* e) {
  if (e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_MAXIMIZED)
    TakeMaximisedSize(SDL_GetWindowFromID(e->window.windowID));
  return 0;
}

// The maximised dialog restored: fixed at its own size again.
void FollowDialogRestored(SDL_Window* window) {
  if (window != g_maximisedDialog) return;
  g_maximisedDialog = nullptr;
  SDL_SetWindowResizable(window, SDL_FALSE);
  SDL_SetWindowSize(window, g_dialogW, g_dialogH);
}

}  // namespace

void WatchMaximising() {
  // Once, however many windows open (SDL forgets its watches when its
  // video stops).
  SDL_DelEventWatch(MaximisedWatch, nullptr);
  SDL_AddEventWatch(MaximisedWatch, nullptr);
}

void FollowMaximised(SDL_Window* window, bool maximised) {
  if (!window || !OnWayland() || IsFullscreen(window)) return;
  if (!IsMainWindow(window)) {
    if (!maximised) FollowDialogRestored(window);
    return;
  }
  // Where libdecor draws the frame, a maximised window was made resizable
  // as SDL answered the compositor (TakeMaximisedSize).
  const bool resizable = (SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE) != 0;
  if (maximised == resizable) return;
  SDL_SetWindowResizable(window, maximised ? SDL_TRUE : SDL_FALSE);
  WaylandTitleBarWhileMaximised(window, maximised);
  if (maximised) {
    // Elsewhere it is shown anew, maximised, and takes the compositor's
    // size as it shows.
    g_remapping = window;
    SDL_HideWindow(window);
    SDL_ShowWindow(window);
    WaylandShowAgainIfUnmapped(window);
  } else {
    int lw = 0, lh = 0;
    MainClientSize(lw, lh);
    const int k = TheScalePolicy().InForce(), index = DisplayOf(window);
    SDL_SetWindowSize(window, WindowSize(lw * k, index), WindowSize(lh * k, index));
  }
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

}  // namespace winlayer::display
