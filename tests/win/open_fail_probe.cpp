// Run by open_fail_test.sh under a private X server with a window manager:
// a window that opens and closes, then one whose picture cannot be presented
// (no pixels: a renderer other than the software one, which writes the
// window's surface itself, cannot make a texture of none), so that it fails
// to open after the manager told its frame.
// Nothing of either may be left in the backend's tables.  Exit 0 when
// nothing is left, 1 when something is, 2 when the set-up is not as needed.
#include <SDL.h>

#include <cstdio>
#include <string>

#include "platform/win/app.h"
#include "platform/win/backend.h"
#include "platform/win/sdl/display.h"

int main() {
  using namespace winlayer;
  std::string error;
  if (!StartVideo(error)) {
    std::printf("no video: %s\n", error.c_str());
    return 2;
  }
  backend::NativeWindow* good = backend::CreateWindow("probe", 327, 277, nullptr, error);
  if (!good || display::FramesNoted() != 1) {
    std::printf("the set-up: a window %s, %zu frames told (%s)\n", good ? "opened" : "did not open",
                display::FramesNoted(), error.c_str());
    return 2;
  }
  backend::DestroyWindow(good);
  if (display::FramesNoted() != 0) {
    std::printf("a closed window left its told frame\n");
    return 1;
  }
  SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "opengl", SDL_HINT_OVERRIDE);
  backend::NativeWindow* bad = backend::CreateWindow("probe", 0, 0, nullptr, error);
  if (bad) {
    std::printf("the set-up: a window of no pixels opened\n");
    return 2;
  }
  std::printf("a window that failed to open (%s) left %zu told frames\n", error.c_str(),
              display::FramesNoted());
  return display::FramesNoted() == 0 ? 0 : 1;
}
