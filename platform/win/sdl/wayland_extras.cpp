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
#include <wayland-client-protocol.h>
#endif

#ifdef DROVANE_HAVE_LIBDECOR
#include <dlfcn.h>
#include <libdecor.h>
#include <wayland-client-core.h>
#include <wayland-client-protocol.h>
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

#ifdef DROVANE_HAVE_WAYLAND_CLIENT
namespace {

// GNOME's shell extension of the protocol (gtk_shell1), up to version 4:
// gtk_surface1.set_modal makes mutter take a toplevel with a parent as a
// modal dialog, which it places over its parent (centred across it) when
// it first maps; mutter 43 offers no xdg-dialog-v1.  From version 4 on,
// gtk_surface1.release lets the compositor drop its object.  Every request
// and event up to version 4 is described, in the protocol's order.
const wl_interface* kNoTypes[6] = {};
extern const wl_interface gtk_surface1_interface;
const wl_interface* kGetGtkSurfaceTypes[2] = {&gtk_surface1_interface, &wl_surface_interface};
const wl_interface* kSystemBellTypes[1] = {&gtk_surface1_interface};
const wl_message kGtkShellRequests[] = {
    {"get_gtk_surface", "no", kGetGtkSurfaceTypes},
    {"set_startup_id", "?s", kNoTypes},
    {"system_bell", "?o", kSystemBellTypes},
    {"notify_launch", "3s", kNoTypes},
};
const wl_message kGtkShellEvents[] = {{"capabilities", "u", kNoTypes}};
const wl_interface gtk_shell1_interface = {"gtk_shell1",      4, 4,
                                           kGtkShellRequests, 1, kGtkShellEvents};
const wl_message kGtkSurfaceRequests[] = {
    {"set_dbus_properties", "?s?s?s?s?s?s", kNoTypes},
    {"set_modal", "", kNoTypes},
    {"unset_modal", "", kNoTypes},
    {"present", "u", kNoTypes},
    {"request_focus", "3?s", kNoTypes},
    {"release", "4", kNoTypes},
};
const wl_message kGtkSurfaceEvents[] = {{"configure", "a", kNoTypes},
                                        {"configure_edges", "2a", kNoTypes}};
const wl_interface gtk_surface1_interface = {"gtk_surface1",      4, 6,
                                             kGtkSurfaceRequests, 2, kGtkSurfaceEvents};
constexpr uint32_t kGetGtkSurface = 0, kSetModal = 1, kRelease = 5;

wl_proxy* g_gtk_shell = nullptr;  // bound once, if the compositor offers it
bool g_gtk_shell_sought = false;

void NoteGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                uint32_t version) {
  if (std::strcmp(interface, "gtk_shell1") == 0)
    *static_cast<wl_proxy**>(data) = static_cast<wl_proxy*>(
        wl_registry_bind(registry, name, &gtk_shell1_interface, version < 4 ? version : 4));
}
void ForgetGlobal(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {NoteGlobal, ForgetGlobal};

// The compositor's gtk_shell1, looked for once on SDL's connection, on a
// queue of its own so that nothing of SDL's is dispatched meanwhile.  Its
// events (none that matter) then go to SDL's queue, which drops them.
wl_proxy* GtkShell(wl_display* display) {
  if (g_gtk_shell_sought) return g_gtk_shell;
  g_gtk_shell_sought = true;
  wl_event_queue* queue = wl_display_create_queue(display);
  if (!queue) return nullptr;
  auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
  if (wrapper) {
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
    wl_registry* registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    if (registry) {
      wl_registry_add_listener(registry, &kRegistryListener, &g_gtk_shell);
      wl_display_roundtrip_queue(display, queue);
      wl_registry_destroy(registry);
    }
  }
  if (g_gtk_shell) wl_proxy_set_queue(g_gtk_shell, nullptr);
  wl_event_queue_destroy(queue);
  return g_gtk_shell;
}

// Tells a compositor that offers gtk_shell1 that the window is a modal
// dialog (of the parent its toplevel already has).
void TellModal(SDL_Window* dialog) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(dialog, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return;
  wl_proxy* shell = GtkShell(info.info.wl.display);
  if (!shell) return;
  const uint32_t version = wl_proxy_get_version(shell);
  wl_proxy* surface = wl_proxy_marshal_flags(shell, kGetGtkSurface, &gtk_surface1_interface,
                                             version, 0, nullptr, info.info.wl.surface);
  if (!surface) return;
  wl_proxy_marshal_flags(surface, kSetModal, nullptr, version, 0);
  // The mark stays with the window's surface; the object is not needed any
  // more.
  if (version >= 4)
    wl_proxy_marshal_flags(surface, kRelease, nullptr, version, WL_MARSHAL_FLAG_DESTROY);
  else
    wl_proxy_destroy(surface);
}

}  // namespace
#endif

void WaylandMarkModalDialog(SDL_Window* dialog, SDL_Window* owner) {
  if (!dialog || !owner || !OnWayland()) return;
  SDL_SetWindowModalFor(dialog, owner);
#ifdef DROVANE_HAVE_WAYLAND_CLIENT
  TellModal(dialog);
#endif
#ifdef DROVANE_HAVE_LIBDECOR
  if (libdecor_frame* frame = LibdecorFrameOf(dialog))
    libdecor_frame_unset_capabilities(
        frame, static_cast<libdecor_capabilities>(
                   LIBDECOR_ACTION_MINIMIZE | LIBDECOR_ACTION_RESIZE | LIBDECOR_ACTION_FULLSCREEN));
#endif
}

bool WaylandShowAnewAtSize(SDL_Window* window, int w, int h) {
#ifdef DROVANE_HAVE_LIBDECOR
  if (!window || !OnWayland() || !SdlLeavesTheFrame() || !LibdecorFrameOf(window)) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return false;
  wl_surface* surface = info.info.wl.surface;
  wl_display* display = info.info.wl.display;
  // No picture: the compositor unmaps the window and forgets where it was.
  wl_surface_attach(surface, nullptr, 0, 0);
  wl_surface_commit(surface);
  wl_display_roundtrip(display);
  // A new window's first commit, with nothing else in it: the compositor
  // answers with its first configure, which libdecor and SDL take and
  // acknowledge during the roundtrip.
  wl_surface_commit(surface);
  wl_display_roundtrip(display);
  // The new size goes with the next picture, the one that maps the window.
  SDL_SetWindowSize(window, w, h);
  return true;
#else
  (void)window;
  (void)w;
  (void)h;
  return false;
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

namespace {
SDL_Window* g_titleless = nullptr;  // a maximised window whose title bar was taken away
}  // namespace

void WaylandTitleBarWhileMaximised(SDL_Window* window, bool maximised) {
  if (!window || !OnWayland()) return;
  if (!maximised) {
    if (window != g_titleless) return;
    g_titleless = nullptr;
    SDL_SetWindowBordered(window, SDL_TRUE);
    return;
  }
#ifdef DROVANE_HAVE_LIBDECOR
  // SDL keeps a borderless window's frame invisible across a hide and a
  // show (2.26 makes it visible as it shows, then invisible again before
  // the compositor's configure is taken), and while the frame is invisible
  // libdecor leaves no room for a title bar in a configure's content size.
  if (window == g_titleless || !LibdecorFrameOf(window)) return;
  g_titleless = window;
  SDL_SetWindowBordered(window, SDL_FALSE);
#endif
}

bool WaylandFrameIsLibdecors(SDL_Window* window) {
#ifdef DROVANE_HAVE_LIBDECOR
  return window && OnWayland() && LibdecorFrameOf(window) != nullptr;
#else
  (void)window;
  return false;
#endif
}

void DestroyWaylandAwareWindow(SDL_Window* window) {
  if (!window) return;
  if (window == g_titleless) g_titleless = nullptr;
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
