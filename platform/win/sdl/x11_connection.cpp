// The X11 display's connection: sleeping on it until it has input, a
// signal arrives or the timeout passes, and watching it for the X server
// going away.
#include "platform/win/sdl/x11_connection.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>
#ifdef SDL_VIDEO_DRIVER_X11
#include <X11/Xlib.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/win/abrupt_exit.h"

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

#ifdef SDL_VIDEO_DRIVER_X11
namespace {

std::string g_program = "drovane";

int OnDisplayLost(Display* display) {
  const int error = errno;
  const char* name = display ? DisplayString(display) : nullptr;
  const std::string server =
      name && *name ? std::string("the X server on ") + name : "the X server";
  std::string reason;
  if (error == EPIPE || error == ECONNRESET || error == 0 || error == EAGAIN)
    reason = server + " closed the connection";
  else
    reason = "I/O error on the connection to " + server + ": " + std::strerror(error);
  std::fprintf(stderr, "%s: lost the display: %s\n", g_program.c_str(), reason.c_str());
  std::fflush(stderr);
  // Xlib forbids a return from here (it would exit on its own), and nothing
  // that is left can be shown: save what the program must (a recording),
  // then end now, without running exit-time destructors that would talk to
  // the dead connection.
  RunAbruptExit();
  _exit(1);
}

}  // namespace

void X11WatchConnection(const char* program) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return;
  if (program && *program) g_program = program;
  XSetIOErrorHandler(OnDisplayLost);
}

#else
void X11WatchConnection(const char*) {}
#endif

}  // namespace winlayer
