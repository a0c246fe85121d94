// The Wayland extras of the layer: the frame that SDL leaves behind.
#include "platform/win/sdl/wayland_extras.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstring>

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
bool SdlLeavesTheFrame() {
  SDL_version v;
  SDL_GetVersion(&v);
  return SDL_VERSIONNUM(v.major, v.minor, v.patch) < SDL_VERSIONNUM(2, 28, 5);
}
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
