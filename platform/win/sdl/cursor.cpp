// The mouse cursor in fullscreen: shown on motion, hidden 2 s after.
#include <SDL.h>

#include <cstdio>

#include "platform/win/sdl/display.h"
#include "platform/win/sdl/display_parts.h"
#include "platform/win/trace.h"

namespace winlayer::display {

namespace {

// Motion stamps the time and shows a hidden cursor at once, while the hiding happens inside
// CursorTimeout, which the event wait calls before it sleeps and whose result bounds that sleep.
// Both must be given times of the same nanosecond clock.
constexpr std::int64_t kCursorHideNs = 2'000'000'000;

// Zero stands for no motion timed yet: the next CursorTimeout in fullscreen then counts the delay
// from its own time.
std::int64_t g_lastMotion = 0;
bool g_cursorHidden = false;

}  // namespace

void RestartCursorTimer() { g_lastMotion = 0; }

void NoteMouseMotion(std::int64_t nowNs) {
  g_lastMotion = nowNs;
  if (g_cursorHidden) {
    SDL_ShowCursor(SDL_ENABLE);
    g_cursorHidden = false;
  }
}

std::optional<std::int64_t> CursorTimeout(std::int64_t nowNs) {
  if (!Fullscreen()) {
    // Fullscreen can end without the mouse moving, so a hidden cursor is brought back here too.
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
    if (Tracing()) std::fprintf(stderr, "drovane-trace cursor-hidden %lld\n", WallMicros());
    return std::nullopt;
  }
  return due - nowNs;
}

}  // namespace winlayer::display
