// Game controllers through SDL's GameController API.  A controller plays as
// the keyboard does: its D-pad and left stick are the arrow keys (held in
// GetKeyState, pressed and released as key messages), A and Start are Enter,
// Back is Esc, and B is Esc where Esc closes something (the system menu, a
// dialog over the main window).  Any number of controllers, plugged in
// before or during the run.
#pragma once

#include <optional>

#include "platform/win/message_queue.h"

union SDL_Event;

namespace winlayer {

// The four directions of one controller, from its D-pad and its left stick;
// a direction is held while either holds it.  No SDL: the rules alone.
class PadDirections {
 public:
  enum Dir { kLeft, kRight, kUp, kDown, kCount };
  // A stick axis holds its direction from half its travel on (16384 of
  // 32768 steps either way) and lets go only when it falls back below 45 %,
  // so a stick resting near the threshold does not chatter.
  static constexpr int kStickPress = 16384;
  static constexpr int kStickRelease = 14746;

  void SetDpad(Dir d, bool down) { m_dpad[d] = down; }
  // SDL's axis values, -32768 .. 32767: negative x is left, negative y is up.
  void SetStickX(int value) { SetStick(kLeft, kRight, value); }
  void SetStickY(int value) { SetStick(kUp, kDown, value); }
  bool Held(Dir d) const { return m_dpad[d] || m_stick[d]; }
  // Lets go of every direction (the window lost the focus).  A D-pad button
  // or a stick still pushed holds again once it is pressed or moved again.
  void Release();

  static int VirtualKey(Dir d);

 private:
  void SetStick(Dir negative, Dir positive, int value);

  bool m_dpad[kCount] = {};
  bool m_stick[kCount] = {};
};

// A key a controller presses or releases, for the window that takes input.
struct PadKey {
  int vk = 0;  // VK_LEFT .. VK_DOWN, VK_RETURN or VK_ESCAPE
  bool down = false;
  // B: delivered only where Esc closes something (the system menu, a dialog
  // over the main window); on the main window itself it does nothing.
  bool closesOnly = false;
};
using PadKeySink = void (*)(const PadKey&);

// Starts SDL's controller support and opens every controller plugged in
// (the first call only), with the user's mappings from
// $XDG_CONFIG_HOME/drovane/gamecontrollerdb.txt when that file exists.
// Without controller support the game plays on with the keyboard alone.
void StartGamepads();
// Closes the controllers and stops SDL's controller support.
void StopGamepads();
// Handles an SDL controller event: opens a controller plugged in, forgets
// one pulled out (with every direction it held), and hands the keys its
// buttons and stick press or release to `post`.  False for other events.
bool HandleGamepadEvent(const SDL_Event& e, PadKeySink post);
// True while some controller holds the arrow `vk` (VK_LEFT .. VK_DOWN).
bool GamepadHolds(int vk);
// Lets go of every controller's directions.
void ReleaseGamepadDirections();
// How many controllers are open.
int GamepadCount();
// Called by the loop before it sleeps for `wait` (nothing: until input):
// starts the controllers on its first call (after the first frame, so their
// set-up never delays it) and returns how long the loop may sleep.  SDL
// reads controllers only when the loop looks at its events, so the sleep is
// cut to 16 ms while a controller is open and to 100 ms otherwise (to notice
// one plugged in).
std::optional<Duration> GamepadsBeforeSleep(std::optional<Duration> wait);

}  // namespace winlayer
