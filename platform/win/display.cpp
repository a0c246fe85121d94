/*
 * Settles the scale of windows, fullscreen and the hiding of the idle cursor, all from one shared
 * state. ConfigureDisplay has to run before Start, which combines the options, the settings file
 * and the desktop's scale; unconfigured, the scale is 1 and fullscreen stays off.
 * ClassifyDisplayKey turns a key press into a request, ScaleAfterKey answers with a scale without
 * storing it, and SetChosenScale stores it. Changes to the settings only mark them dirty until
 * Remember writes them.
 */
#include "platform/win/display.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/win/scale.h"
#include "platform/win/settings.h"

namespace winlayer {

namespace {

constexpr std::int64_t kCursorHideNs = 2'000'000'000;

struct State {
  bool configured = false;
  bool started = false;
  DisplayOptions options;
  std::string name = "drovane";
  std::string path;
  DisplaySettings saved;    // what the file says, changed by the player's keys
  bool dirty = false;       // `saved` differs from the file
  bool saveWarned = false;  // a failed save has been reported once
  int desktopScale = 1;
  // The scale wished for; FitScale may reduce it for a given screen, and that result is not stored
  // here.
  int chosenScale = 1;
  bool fullscreen = false;
  // 0 means that no wait has begun: the next CursorTimeout in fullscreen starts it.
  std::int64_t lastMotion = 0;
  bool cursorHidden = false;
} g;

// The X resource database of the display (at the end: Xlib's macros would
// clash with the names above).
std::string XResources();

ScreenRect UsableArea(int index) {
  // SDL reports an unknown display as a negative index; the first display stands in.
  if (index < 0) index = 0;
  SDL_Rect r{};
  // The second call runs only when the first fails, so the full bounds replace the usable ones;
  // when both fail, the area is empty.
  if (SDL_GetDisplayUsableBounds(index, &r) != 0 && SDL_GetDisplayBounds(index, &r) != 0)
    return ScreenRect{};
  return ScreenRect{r.x, r.y, r.w, r.h};
}

}  // namespace

void ConfigureDisplay(const DisplayOptions& options, const std::string& programName) {
  g.configured = true;
  g.options = options;
  if (!programName.empty()) g.name = programName;
}

DisplayKey ClassifyDisplayKey(const SDL_Event& e) {
  if (e.type != SDL_KEYDOWN) return DisplayKey::None;
  const SDL_Keycode sym = e.key.keysym.sym;
  const Uint16 mod = e.key.keysym.mod;
  const bool ctrl = (mod & KMOD_CTRL) != 0, alt = (mod & KMOD_ALT) != 0;
  if (sym == SDLK_F11 && !ctrl && !alt) return DisplayKey::ToggleFullscreen;
  if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && alt && !ctrl) return DisplayKey::ToggleFullscreen;
  if (!ctrl || alt) return DisplayKey::None;
  switch (sym) {
    // Ctrl with the equals key counts as plus, since many layouts have plus on that key with
    // Shift.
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

void Start() {
  if (g.started) return;
  // Set before the configured check, so a ConfigureDisplay after the first Start no longer loads
  // anything.
  g.started = true;
  if (!g.configured) return;
  g.desktopScale = DesktopScale(std::getenv("GDK_SCALE"), XResources());
  g.path = SettingsPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  std::string reason;
  if (!g.path.empty() && LoadSettings(g.path, g.saved, reason) == LoadResult::Invalid) {
    std::fprintf(stderr, "%s: warning: ignoring the settings in %s (%s); using the defaults\n",
                 g.name.c_str(), g.path.c_str(), reason.c_str());
    // Drops anything the failed load may have stored.
    g.saved = DisplaySettings{};
  }
  // The option beats the saved scale, which beats the desktop's. The option is not copied into
  // g.saved: with option 3 and 2 in the file, the program runs at 3 and the file keeps 2.
  g.chosenScale = g.options.scale ? *g.options.scale
                  : g.saved.scale ? *g.saved.scale
                                  : g.desktopScale;
  g.fullscreen = g.options.fullscreen || g.saved.fullscreen;
}

int ScaleFor(int w, int h, int displayIndex) {
  if (!g.configured) return 1;
  return FitScale(g.chosenScale, w, h, FrameBorders{}, UsableArea(displayIndex));
}

std::optional<int> ScaleAfterKey(DisplayKey key, int w, int h, int displayIndex) {
  if (!g.configured) return std::nullopt;
  const ScreenRect area = UsableArea(displayIndex);
  // Steps count from the scale in effect, not the one wished for: if 5 was chosen but only 3 fits,
  // ScaleDown gives 2 at once.
  const int now = FitScale(g.chosenScale, w, h, FrameBorders{}, area);
  int next = now;
  switch (key) {
    case DisplayKey::ScaleUp:
      // A larger step is taken only if it fits the screen unreduced.
      if (now < kMaxScale && FitScale(now + 1, w, h, FrameBorders{}, area) == now + 1) next = now + 1;
      break;
    case DisplayKey::ScaleDown:
      if (now > kMinScale) next = now - 1;
      break;
    // Returned even when equal to the present scale, unlike a step, so the caller can still drop
    // the saved scale.
    case DisplayKey::ScaleReset: return FitScale(g.desktopScale, w, h, FrameBorders{}, area);
    default: return std::nullopt;
  }
  if (next == now) return std::nullopt;  // at the end of the range: nothing changes
  return next;
}

void SetChosenScale(int scale, bool isDefault) {
  g.chosenScale = scale;
  if (isDefault) {
    // The default keeps the desktop's scale unfitted and leaves none saved, so a later start
    // follows the desktop again.
    g.chosenScale = g.desktopScale;
    g.saved.scale.reset();
  } else {
    g.saved.scale = scale;
  }
  g.dirty = true;
}

bool Fullscreen() { return g.configured && g.fullscreen; }

void SetFullscreen(bool on, bool remember) {
  g.fullscreen = on;
  if (remember) {
    g.saved.fullscreen = on;
    g.dirty = true;
  }
  g.lastMotion = 0;
}

void Remember() {
  if (!g.configured || !g.dirty) return;
  // Cleared before the attempt, so a failed save is not repeated until another setting changes.
  g.dirty = false;
  std::string reason;
  if (!SaveSettings(g.path, g.saved, reason) && !g.saveWarned) {
    g.saveWarned = true;
    std::fprintf(stderr, "%s: warning: cannot save the settings: %s\n", g.name.c_str(), reason.c_str());
  }
}

void NoteMouseMotion(std::int64_t nowNs) {
  g.lastMotion = nowNs;
  if (g.cursorHidden) {
    SDL_ShowCursor(SDL_ENABLE);
    g.cursorHidden = false;
  }
}

// Gives the nanoseconds left until the cursor hides, or nothing when no wake-up is needed. With
// the last motion at 5 s and now at 6 s, 1 s remains.
std::optional<std::int64_t> CursorTimeout(std::int64_t nowNs) {
  if (!Fullscreen()) {
    // Leaving fullscreen must bring a hidden cursor back even if the mouse does not move.
    if (g.cursorHidden) {
      SDL_ShowCursor(SDL_ENABLE);
      g.cursorHidden = false;
    }
    return std::nullopt;
  }
  if (g.cursorHidden) return std::nullopt;
  if (g.lastMotion == 0) g.lastMotion = nowNs;
  const std::int64_t due = g.lastMotion + kCursorHideNs;
  if (nowNs >= due) {
    SDL_ShowCursor(SDL_DISABLE);
    g.cursorHidden = true;
    return std::nullopt;
  }
  return due - nowNs;
}

}  // namespace display
}  // namespace winlayer

// Xlib last: its macros (None, Bool, ...) would clash with the names above.
#include <X11/Xlib.h>

namespace winlayer {
namespace {
// The text xrdb -query prints, as the root window holds it; empty off X11.
std::string XResources() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return {};
  Display* d = XOpenDisplay(nullptr);
  if (!d) return {};
  std::string text;
  // The string belongs to the display connection, so it is copied before the connection closes.
  if (const char* s = XResourceManagerString(d)) text = s;
  XCloseDisplay(d);
  return text;
}
}  // namespace
}  // namespace winlayer
