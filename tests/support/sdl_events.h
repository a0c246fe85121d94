// SDL events that tests push into the queue the window half reads: keys,
// mouse buttons and window events, each addressed to an SDL window by id.
#pragma once

#include <SDL.h>

inline void PushKeyEvent(Uint32 type, SDL_Keycode sym, Uint32 windowId = 0, Uint16 mod = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.windowID = windowId;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
}

inline void PushKey(SDL_Keycode sym, Uint32 windowId = 0, Uint16 mod = 0) {
  PushKeyEvent(SDL_KEYDOWN, sym, windowId, mod);
  PushKeyEvent(SDL_KEYUP, sym, windowId, mod);
}

inline void PushMouse(Uint32 type, Uint8 button, Uint32 windowId, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.type = type;
  e.button.windowID = windowId;
  e.button.button = button;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}

inline void PushClick(Uint8 button, Uint32 windowId, int x, int y) {
  PushMouse(SDL_MOUSEBUTTONDOWN, button, windowId, x, y);
  PushMouse(SDL_MOUSEBUTTONUP, button, windowId, x, y);
}

inline void PushWindowEvent(Uint8 event, Uint32 windowId) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  e.window.windowID = windowId;
  SDL_PushEvent(&e);
}
