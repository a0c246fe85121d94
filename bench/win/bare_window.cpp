// The anchor of the memory figure: the plainest SDL program that shows what
// the game shows, a 327 x 277 window filled through its own (software)
// surface.  It
// prints "shown" once the picture is up and runs until it is closed or
// killed.
#include <SDL.h>

#include <cstdio>

int main(int, char**) {
  // The window's own framebuffer, as the game has it (else SDL puts a GL
  // renderer behind the surface).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window =
      SDL_CreateWindow("Drovane", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 327, 277, 0);
  SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
  if (surface == nullptr) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  SDL_UpdateWindowSurface(window);
  std::printf("shown\n");
  std::fflush(stdout);
  SDL_Event e;
  while (SDL_WaitEvent(&e) && e.type != SDL_QUIT) {
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED)
      SDL_UpdateWindowSurface(window);
  }
  SDL_Quit();
  return 0;
}
