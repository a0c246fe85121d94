// Sleeping on the X11 display's own connection until it has input, a signal
// arrives or the timeout passes.
#include "platform/win/sdl/x11_wait.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <signal.h>

namespace winlayer {
namespace {
int g_fd = -1;
bool g_ready = false;
sigset_t g_waitMask;  // the signal mask while sleeping
}  // namespace

bool X11PrepareWait(SDL_Window* window) {
  if (g_ready) return g_fd >= 0;
  g_ready = true;
#ifdef SDL_VIDEO_DRIVER_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return false;
  g_fd = XConnectionNumber(info.info.x11.display);
  sigset_t block;
  sigemptyset(&block);
  sigaddset(&block, SIGINT);
  sigaddset(&block, SIGTERM);
  sigprocmask(SIG_BLOCK, &block, &g_waitMask);
  sigdelset(&g_waitMask, SIGINT);
  sigdelset(&g_waitMask, SIGTERM);
  return true;
#else
  (void)window;
  return false;
#endif
}

void X11Wait(std::int64_t timeoutNs) {
  pollfd p{g_fd, POLLIN, 0};
  timespec ts{};
  if (timeoutNs >= 0) {
    ts.tv_sec = static_cast<time_t>(timeoutNs / 1'000'000'000);
    ts.tv_nsec = static_cast<long>(timeoutNs % 1'000'000'000);
  }
  ppoll(&p, 1, timeoutNs >= 0 ? &ts : nullptr, &g_waitMask);
}

}  // namespace winlayer
