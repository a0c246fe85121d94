// The Wayland extras of the layer: the frame that SDL leaves behind.
#include "platform/win/sdl/wayland_extras.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win/abrupt_exit.h"
#include "platform/win/app.h"
#include "platform/win/sdl/wayland_probe.h"

#ifdef DROVANE_HAVE_WAYLAND_CLIENT
#include <wayland-client-core.h>
#endif

#ifdef DROVANE_HAVE_LIBDECOR
#include <dlfcn.h>
#include <libdecor.h>
#include <wayland-client-core.h>
#endif

namespace winlayer {

bool OnWayland() {
  const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
  return driver && std::strcmp(driver, "wayland") == 0;
}

bool SdlBefore(int major, int minor, int patch) {
  SDL_version v;
  SDL_GetVersion(&v);
  return SDL_VERSIONNUM(v.major, v.minor, v.patch) < SDL_VERSIONNUM(major, minor, patch);
}

void PrepareWaylandHints() {
  if (SdlBefore(2, 28, 5)) SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_EMULATE_MOUSE_WARP, "0");
}

namespace {

#ifdef DROVANE_HAVE_WAYLAND_CLIENT
wl_display* g_display = nullptr;  // SDL's connection, once a window is open on it
#endif

}  // namespace

void WaylandWatchConnection(SDL_Window* window) {
#ifdef DROVANE_HAVE_WAYLAND_CLIENT
  if (g_display || !window || !OnWayland()) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_WAYLAND)
    g_display = info.info.wl.display;
#else
  (void)window;
#endif
}

void ExitIfWaylandLost() {
#ifdef DROVANE_HAVE_WAYLAND_CLIENT
  if (!g_display || !OnWayland()) return;
  const int error = wl_display_get_error(g_display);
  if (error == 0) return;
  const char* named = std::getenv("WAYLAND_DISPLAY");
  const std::string compositor =
      "the Wayland compositor on " + Visible(named && *named ? named : "wayland-0");
  const std::string reason =
      error == EPIPE || error == ECONNRESET
          ? compositor + " closed the connection"
          : "error on the connection to " + compositor + ": " + std::strerror(error);
  std::fprintf(stderr, "%s: lost the display: %s\n", ProgramName().c_str(), reason.c_str());
  std::fflush(stderr);
  // Nothing that is left can be shown: save what the program must, then end
  // now, without exit-time destructors that would talk to the dead
  // connection.
  RunAbruptExit();
  _exit(1);
#endif
}

void WaylandShowAgainIfUnmapped(SDL_Window* window) {
  if (!window || !OnWayland() || !SdlBefore(2, 30, 0)) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return;
  if (info.info.wl.xdg_toplevel || !(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN)) return;
  SDL_HideWindow(window);
  SDL_ShowWindow(window);
}

namespace {

#ifdef DROVANE_HAVE_LIBDECOR
// The libdecor frame whose toplevel is the window's, when libdecor made it:
// libdecor listens on the toplevel it creates with the frame as the
// listener's data, and its listener lives in libdecor's own library.
libdecor_frame* LibdecorFrameOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return nullptr;
  auto* toplevel = reinterpret_cast<wl_proxy*>(info.info.wl.xdg_toplevel);
  if (!toplevel) return nullptr;
  const void* listener = wl_proxy_get_listener(toplevel);
  Dl_info where{};
  if (!listener || !dladdr(listener, &where) || !where.dli_fname ||
      !std::strstr(where.dli_fname, "libdecor"))
    return nullptr;
  auto* frame = static_cast<libdecor_frame*>(wl_proxy_get_user_data(toplevel));
  if (!frame || reinterpret_cast<wl_proxy*>(libdecor_frame_get_xdg_toplevel(frame)) != toplevel)
    return nullptr;
  return frame;
}

// SDL releases the frame itself from 2.28.5 on.
bool SdlLeavesTheFrame() { return SdlBefore(2, 28, 5); }
#endif

}  // namespace

void WaylandMarkModalDialog(SDL_Window* dialog, SDL_Window* owner) {
  if (!dialog || !owner || !OnWayland()) return;
  SDL_SetWindowModalFor(dialog, owner);
#ifdef DROVANE_HAVE_LIBDECOR
  if (libdecor_frame* frame = LibdecorFrameOf(dialog))
    libdecor_frame_unset_capabilities(
        frame, static_cast<libdecor_capabilities>(
                   LIBDECOR_ACTION_MINIMIZE | LIBDECOR_ACTION_RESIZE | LIBDECOR_ACTION_FULLSCREEN));
#endif
}

void WaylandTellFixedSize(SDL_Window* window) {
  if (!window || !OnWayland() || (SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE) ||
      (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN))
    return;
#ifdef DROVANE_HAVE_LIBDECOR
  // A window whose frame libdecor draws is left as it is: there the extra
  // commit showed a picture at the wrong buffer scale first (weston, at
  // output scale 2), and the tiling compositors and KWin draw the frame.
  if (LibdecorFrameOf(window)) return;
#endif
  // Any minimum makes SDL send the fixed window's own size as both limits.
  SDL_SetWindowMinimumSize(window, 1, 1);
}

void DestroyWaylandAwareWindow(SDL_Window* window) {
  if (!window) return;
#ifdef DROVANE_HAVE_LIBDECOR
  if (OnWayland() && SdlLeavesTheFrame()) {
    if (libdecor_frame* frame = LibdecorFrameOf(window)) {
      SDL_HideWindow(window);
      libdecor_frame_unref(frame);
    }
  }
#endif
  SDL_DestroyWindow(window);
}

}  // namespace winlayer
