// The keys and controller directions held now, read from SDL.
#include <SDL.h>

#include "platform/win/backend.h"
#include "platform/win/sdl/gamepad.h"

namespace winlayer::backend {

// Nothing, as opposed to false, means that the key is not one looked up here. Controllers are not
// counted; PadHolds answers for them. SDL owns the array and updates it as events are pumped, so
// the answer is as fresh as the last look at the queue.
std::optional<bool> KeyHeld(int vk) {
  const Uint8* keys = SDL_GetKeyboardState(nullptr);
  auto held = [&](SDL_Scancode a, SDL_Scancode b = SDL_SCANCODE_UNKNOWN) {
    return keys[a] || (b != SDL_SCANCODE_UNKNOWN && keys[b]);
  };
  // With NumLock off the keypad's 4, 6, 8 and 2 are arrow keys too.
  const bool keypadArrows = (SDL_GetModState() & KMOD_NUM) == 0;
  auto arrow = [&](SDL_Scancode key, SDL_Scancode keypad) {
    return keys[key] || (keypadArrows && keys[keypad]);
  };
  switch (vk) {
    case VK_LEFT: return arrow(SDL_SCANCODE_LEFT, SDL_SCANCODE_KP_4);
    case VK_RIGHT: return arrow(SDL_SCANCODE_RIGHT, SDL_SCANCODE_KP_6);
    case VK_UP: return arrow(SDL_SCANCODE_UP, SDL_SCANCODE_KP_8);
    case VK_DOWN: return arrow(SDL_SCANCODE_DOWN, SDL_SCANCODE_KP_2);
    case VK_RETURN: return held(SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER);
    case VK_ESCAPE: return held(SDL_SCANCODE_ESCAPE);
    case VK_SPACE: return held(SDL_SCANCODE_SPACE);
    case VK_SHIFT: return held(SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT);
    case VK_CONTROL: return held(SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL);
    case VK_MENU: return held(SDL_SCANCODE_LALT, SDL_SCANCODE_RALT);
    default: return std::nullopt;
  }
}

bool PadHolds(int vk) { return GamepadHolds(vk); }

// SDL_ResetKeyboard also queues a key-up event for each key that was down, and these reach the
// sink later through Translate. The controllers' directions are cleared without any event.
void ReleaseHeldInput() {
  SDL_ResetKeyboard();
  ReleaseGamepadDirections();
}

}  // namespace winlayer::backend
