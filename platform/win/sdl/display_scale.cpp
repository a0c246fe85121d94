// The scale a window shows at: the display keys, the scale policy started
// from the desktop's scale and the settings file, and asked what a new
// window opens at and what a key steps to.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/win/app.h"
#include "platform/win/scale_policy.h"
#include "platform/win/sdl/display.h"
#include "platform/win/sdl/display_parts.h"
#include "platform/win/sdl/wayland_extras.h"
#include "platform/win/settings.h"

namespace winlayer {

// Turns key events into display commands and supplies the one scale policy with what it is asked
// to decide from: the desktop's scale, the usable area and the window's frame. A press is
// classified and claimed by TakeKey, the scale it leads to comes from ScaleAfterKey, and
// SetChosenScale and Remember pass the outcome back to the policy. Under Wayland the frame is
// replaced by an allowance for a title bar, whatever the caller or the window reports.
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
    // The key code does not change with Shift, so on layouts where plus is Shift and equals, Ctrl
    // with that key enlarges whether or not Shift is held.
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

// A release is matched by key code alone, since the modifiers may have gone first: after
// Ctrl+minus, letting go of Ctrl and then minus still claims the minus release, with `key` None,
// and no window sees a release without its press.
bool TakeKey(const SDL_Event& e, DisplayKey& key) {
  static std::vector<SDL_Keycode> held;  // display keys pressed and not yet released
  key = ClassifyDisplayKey(e);
  const SDL_Keycode sym = e.key.keysym.sym;
  if (key != DisplayKey::None) {
    // Auto-repeat sends more presses for one release, so a key is listed once; a second entry
    // would outlive the release and swallow that of a later ordinary press.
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
  // The X resources are read only for a policy that is configured and not yet started, so repeated
  // calls cost nothing.
  if (!policy.Configured() || policy.Started()) return;
  bool windowManager = true;
  const std::string resources = XResources(windowManager);
  SetNoWindowManager(!windowManager);
  // Under Wayland the desktop's scale is the output's.
  const int desktopScale =
      OnWayland() ? OutputOf(0).scale : DesktopScale(std::getenv("GDK_SCALE"), resources);
  policy.Start(desktopScale, SettingsPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")));
}

int OpenScale(int w, int h, const FrameBorders& frame, int displayIndex, bool mainWindow) {
  return TheScalePolicy().OpenScale(w, h, OnWayland() ? WaylandPolicyFrame(displayIndex) : frame,
                                    UsableArea(displayIndex), mainWindow);
}

std::optional<int> ScaleAfterKey(DisplayKey key, int w, int h, SDL_Window* window) {
  const int index = DisplayOf(window);
  return TheScalePolicy().AfterKey(
      key, w, h, OnWayland() ? WaylandPolicyFrame(index) : BordersOf(window), UsableArea(index));
}

void SetChosenScale(int scale, bool isDefault) { TheScalePolicy().Choose(scale, isDefault); }

void Remember() { TheScalePolicy().Remember(); }

}  // namespace display
}  // namespace winlayer
