// SDL's events, translated into the backend's own (backend.h): keys as
// virtual keys, clicks and motion in logical pixels, window changes, the
// controllers' keys and the display keys; and the wait for them.
#include <SDL.h>

#include <algorithm>
#include <climits>

#include "platform/win/backend.h"
#include "platform/win/sdl/display.h"
#include "platform/win/sdl/gamepad.h"
#include "platform/win/sdl/native_window.h"
#include "platform/win/sdl/wayland_extras.h"
#include "platform/win/sdl/x11_connection.h"

namespace winlayer::backend {

namespace {

// Pulls events from SDL's queue and passes their translations to the caller's sink. Display keys
// are claimed first, then the remaining events are sorted by type, and those of no interest are
// dropped. Window events update the display code's own state before the sink hears of them.
// PollEvents empties the queue, while WaitForEvents sleeps until an event or the nearest deadline
// and translates one event at most. Controller keys arrive through a plain callback, which finds
// its sink in this variable.
EventSink g_sink = nullptr;  // where the event being translated goes

// Left and right modifiers share one code, and letters give their capital: SDLK_d is 3 past
// SDLK_a, so it becomes 'A' + 3, 'D'. Zero means the key has no counterpart here, and Translate
// drops it.
int VirtualKey(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_F4: return VK_F4;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    default: break;
  }
  if (sym >= SDLK_a && sym <= SDLK_z) return 'A' + (sym - SDLK_a);
  if (sym >= SDLK_0 && sym <= SDLK_9) return '0' + (sym - SDLK_0);
  return 0;
}

// Changes without a case of their own, focus gained among them, are still passed on, as Other.
Event::Change WindowChange(Uint8 event) {
  switch (event) {
    case SDL_WINDOWEVENT_CLOSE: return Event::Change::Close;
    case SDL_WINDOWEVENT_EXPOSED: return Event::Change::Exposed;
    case SDL_WINDOWEVENT_SIZE_CHANGED: return Event::Change::SizeChanged;
    case SDL_WINDOWEVENT_MINIMIZED: return Event::Change::Minimised;
    case SDL_WINDOWEVENT_RESTORED: return Event::Change::Restored;
    case SDL_WINDOWEVENT_SHOWN: return Event::Change::Shown;
    case SDL_WINDOWEVENT_FOCUS_LOST: return Event::Change::FocusLost;
    default: return Event::Change::Other;
  }
}

// Needs g_sink set beforehand, as Translate does just before handing over a controller event. The
// event names no window.
void PostPadKey(const PadKey& k) {
  Event ev;
  ev.kind = Event::Kind::PadKey;
  ev.vk = k.vk;
  ev.down = k.down;
  ev.closesOnly = k.closesOnly;
  g_sink(ev);
}

void Translate(const SDL_Event& e, EventSink sink) {
  // The display keys, and the release of each, reach no window.
  DisplayKey dk = DisplayKey::None;
  // Comes before the switch so that Ctrl+0, say, does not also reach a window as the key 0. A
  // claimed release leaves `dk` at None and is dropped without a word to the sink.
  if (display::TakeKey(e, dk)) {
    if (dk != DisplayKey::None) {
      Event ev;
      ev.kind = Event::Kind::DisplayKey;
      ev.displayKey = dk;
      ev.repeat = e.key.repeat != 0;
      sink(ev);
    }
    return;
  }
  Event ev;
  switch (e.type) {
    case SDL_QUIT:
      // SDL's Wayland driver quits when its connection fails.
      ExitIfWaylandLost();
      ev.kind = Event::Kind::Quit;
      sink(ev);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      ev.kind = Event::Kind::Key;
      ev.window = e.key.windowID;
      ev.vk = VirtualKey(e.key.keysym.sym);
      if (!ev.vk) break;
      ev.alt = (e.key.keysym.mod & KMOD_ALT) != 0;
      ev.down = e.type == SDL_KEYDOWN;
      ev.repeat = e.key.repeat != 0;
      sink(ev);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT) break;
      ev.kind = Event::Kind::MouseButton;
      ev.window = e.button.windowID;
      ev.right = e.button.button == SDL_BUTTON_RIGHT;
      ev.down = e.type == SDL_MOUSEBUTTONDOWN;
      ev.x = e.button.x;
      ev.y = e.button.y;
      sink(ev);
      break;
    case SDL_MOUSEMOTION:
      // The stamp is later compared with the `now` given to WaitForEvents, so that has to come
      // from the same clock.
      display::NoteMouseMotion(MonotonicNow());
      ev.kind = Event::Kind::MouseMotion;
      ev.window = e.motion.windowID;
      ev.x = e.motion.x;
      ev.y = e.motion.y;
      sink(ev);
      break;
    case SDL_WINDOWEVENT:
      // Ends the remapping state before the sink gets the event, so that a focus loss after this
      // one counts as real again.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
        display::KeyboardCame(SDL_GetWindowFromID(e.window.windowID));
      display::FollowFullscreen(SDL_GetWindowFromID(e.window.windowID));
      if (e.window.event == SDL_WINDOWEVENT_MAXIMIZED || e.window.event == SDL_WINDOWEVENT_RESTORED)
        display::FollowMaximised(SDL_GetWindowFromID(e.window.windowID),
                                 e.window.event == SDL_WINDOWEVENT_MAXIMIZED);
      ev.kind = Event::Kind::Window;
      ev.window = e.window.windowID;
      ev.change = WindowChange(e.window.event);
      sink(ev);
      break;
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEREMAPPED:
      g_sink = sink;
      HandleGamepadEvent(e, PostPadKey);
      break;
    default: break;
  }
}

}  // namespace

void PollEvents(EventSink sink) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) Translate(e, sink);
}

// An empty `wait` means no time limit. The deadline is narrowed step by step, first by the
// controllers and then by the cursor, before either way of sleeping uses it.
void WaitForEvents(NativeWindow* focus, std::optional<Duration> wait, TimePoint now,
                   EventSink sink) {
  wait = GamepadsBeforeSleep(wait);
  // This call may itself hide the cursor, and then gives no deadline. Otherwise the nearer one
  // wins: with 5 s to wait and 1.2 s left for the cursor, the sleep is 1.2 s.
  if (const auto cursor = display::CursorTimeout(now))
    wait = wait ? std::min(*wait, *cursor) : *cursor;
  // On this path nothing is translated after the sleep; what arrived is left for PollEvents. Here
  // -1 stands for no limit.
  if (X11PrepareWait(SdlOf(focus))) {
    X11Wait(wait ? *wait : -1);
    return;
  }
  SDL_Event e;
  int got;
  if (!wait) {
    got = SDL_WaitEvent(&e);
  } else {
    // Rounded up, so 0.3 ms becomes 1 ms; rounded down it would be 0, and the caller would spin
    // until the deadline passed. The cap keeps a very long wait within the int that SDL takes.
    const Duration ms = (*wait + kNanosPerMs - 1) / kNanosPerMs;
    got = SDL_WaitEventTimeout(&e, static_cast<int>(std::min<Duration>(ms, INT_MAX)));
  }
  // After a timeout `got` is 0 and `e` holds no event, so it must not be read.
  if (got) Translate(e, sink);
}

}  // namespace winlayer::backend
