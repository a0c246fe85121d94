// Starting and stopping SDL's video for the layer, and watching the
// connection to the display.
#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win/app.h"
#include "platform/win/backend.h"
#include "platform/win/sdl/gamepad.h"
#include "platform/win/sdl/presenter.h"
#include "platform/win/sdl/wayland_extras.h"
#include "platform/win/sdl/wayland_probe.h"
#include "platform/win/sdl/x11_connection.h"
#include "platform/win/sdl/x11_hints.h"
#include "platform/win/trace.h"

namespace winlayer {

namespace {
bool g_waylandChosen = false;  // the game, not the user, chose the Wayland driver
std::string g_program;         // for the X11 connection's watch

bool WaylandDisplayNamed() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  return name && *name;
}

// A hangup (the end of the login session) closes the program as SIGTERM
// does, so that it writes what it must (a recording) on the way out; SDL
// handles only SIGINT and SIGTERM itself.
void OnHangup(int) { kill(getpid(), SIGTERM); }

void CloseOnHangup() {
  struct sigaction old {};
  if (sigaction(SIGHUP, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return;  // nohup
  struct sigaction action {};
  action.sa_handler = OnHangup;
  sigemptyset(&action.sa_mask);
  sigaction(SIGHUP, &action, nullptr);
}

// A session bus is named in the environment, or listens at the standard
// place in the runtime directory.
bool SessionBusThere() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || *runtime != '/') return false;
  struct stat st {};
  return stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// SDL_VIDEODRIVER's list (comma-separated) without its "wayland".
std::string WithoutWayland(const std::string& drivers) {
  std::string rest, item;
  for (std::size_t i = 0; i <= drivers.size(); ++i) {
    if (i < drivers.size() && drivers[i] != ',') {
      item += drivers[i];
      continue;
    }
    if (!item.empty() && SDL_strcasecmp(item.c_str(), "wayland") != 0)
      rest += (rest.empty() ? "" : ",") + item;
    item.clear();
  }
  return rest;
}

// Before SDL tries the compositor: one that cannot take the game is said
// once, and X11 takes over where DISPLAY names an X server.  False, with
// the reason, when nothing is left to try.
bool SkipUnusableWayland(const char* asked, bool named, std::string& error) {
  const bool wayland = named ? std::string(asked) != WithoutWayland(asked) : g_waylandChosen;
  if (!wayland) return true;
  const WaylandProbe probe = ProbeWayland();
  if (probe.usable) return true;
  const std::string said = "the Wayland display " + probe.where + " cannot be used: " + probe.why;
  if (named) {
    // The user's list, without the compositor.
    const std::string rest = WithoutWayland(asked);
    if (rest.empty()) {
      error = said;
      return false;
    }
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, rest.c_str(), SDL_HINT_OVERRIDE);
    return true;
  }
  g_waylandChosen = false;
  const char* x = std::getenv("DISPLAY");
  if (!x || !*x) {
    error = said + ", and DISPLAY is not set";
    return false;
  }
  std::fprintf(stderr, "%s: %s; using the X display %s\n", ProgramName().c_str(), said.c_str(),
               Visible(x).c_str());
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  return true;
}
}  // namespace

bool StartVideo(std::string& error) {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  const bool named = asked && *asked;
  if (!named && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    error = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return false;
  }
  // SIGINT and SIGTERM close the program as the close button does; SDL turns
  // them into its quit event, but only where they are not ignored (a shell
  // starts background jobs with SIGINT ignored).
  for (int sig : {SIGINT, SIGTERM}) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) std::signal(sig, SIG_DFL);
  }
  // The character type from the environment, for Xlib's and SDL's text
  // conversions (window titles, the keyboard's input method); everything
  // else, number formatting above all, stays in the C locale.
  std::setlocale(LC_CTYPE, "");
  // Without a session bus D-Bus starts one of its own for SDL (its
  // autolaunch through X11), and that bus outlives the game; with nobody on
  // it, it offers nothing SDL would use.  An address that cannot be used
  // keeps the program to itself.
  if (!SessionBusThere()) setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  // Closing a window is a system command of that window, not the end of SDL.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // SDL tries X11 first whenever DISPLAY is set, so on a Wayland desktop
  // the game would run through its X server, enlarged by the compositor on
  // HiDPI outputs as it likes.  The compositor's own protocol first, X11
  // when it cannot start; SDL_VIDEODRIVER still chooses for the user.
  g_waylandChosen = !named && WaylandDisplayNamed();
  if (g_waylandChosen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland,x11");
  if (!SkipUnusableWayland(asked, named, error)) return false;
  PrepareWaylandHints();
  // The game reads keys, never typed text, so X11's input method needs no
  // compose table: the locale's (half a megabyte parsed into memory for
  // every program in a UTF-8 locale) is left unread while SDL opens it,
  // unless the user names a compose file.  (Wayland's keyboard library reads
  // the same variable and wants a real file: there it is left alone.)
  const bool noCompose = !g_waylandChosen && !(asked && std::strstr(asked, "wayland")) &&
                         std::getenv("XCOMPOSEFILE") == nullptr;
  if (noCompose) setenv("XCOMPOSEFILE", "/dev/null", 1);
  const int started = SDL_Init(SDL_INIT_VIDEO);
  if (noCompose) unsetenv("XCOMPOSEFILE");
  if (started != 0) {
    error = SDL_GetError();
    if (error.empty()) error = "SDL could not start its video";
    // An X display that failed after a compositor that could not be used.
    const char* x = std::getenv("DISPLAY");
    if (!named && WaylandDisplayNamed() && !g_waylandChosen && x && *x)
      error = "the X display " + Visible(x) + ": " + error;
    return false;
  }
  // SDL quietly falls back to drivers that show nothing; without an explicit
  // request for one of them that means there is no display.
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool invisible =
      driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  if (invisible && !(named && SDL_strcasestr(asked, driver))) {
    error = std::string(
                "no display found (is DISPLAY or WAYLAND_DISPLAY set?); SDL offered only its ") +
            driver + " driver";
    SDL_Quit();
    return false;
  }
  g_waylandChosen = g_waylandChosen && driver && std::strcmp(driver, "wayland") == 0;
  if (Tracing())
    std::fprintf(stderr, "drovane-trace video %s %lld\n", driver ? driver : "none", WallMicros());
  CloseOnHangup();
  PrepareRendererHints(driver);
  SDL_StopTextInput();
  return true;
}

bool FallBackToX11() {
  const char* display = std::getenv("DISPLAY");
  if (!g_waylandChosen || !display || !*display) return false;
  g_waylandChosen = false;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (Tracing())
    std::fprintf(stderr, "drovane-trace video %s %lld\n", driver ? driver : "none", WallMicros());
  PrepareRendererHints(driver);
  SDL_StopTextInput();
  X11WatchConnection(g_program.c_str());
  return true;
}

void StopVideo() {
  StopGamepads();
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_Quit();
}

}  // namespace winlayer

namespace winlayer::backend {

bool VideoStarted() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

void WatchConnection(const char* program) {
  if (program) g_program = program;
  X11WatchConnection(program);
}

}  // namespace winlayer::backend
