// Asking the Wayland compositor, before SDL does, whether it can take a
// window: reached at all, and with a seat.
#include "platform/win/sdl/wayland_probe.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef DROVANE_HAVE_WAYLAND_CLIENT
#include <wayland-client.h>
#endif

namespace winlayer {

// Opens a short-lived connection of its own, lets one roundtrip report the compositor's globals
// into an Offered on the stack, and turns the first check that fails into a WaylandProbe with its
// reason. Without the client library it tries nothing and reports usable. The socket's name and
// path go through Visible before they reach the result.
std::string Visible(const std::string& text) {
  std::string shown;
  for (const char c : text) {
    // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass for a control
    // byte; unsigned, it is kept as it is, while a newline becomes \x0A.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
    } else {
      shown += c;
    }
  }
  return shown;
}

#ifdef DROVANE_HAVE_WAYLAND_CLIENT

namespace {

struct Offered {
  bool seat = false;
  bool compositor = false;
};

void OnGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
  auto* offered = static_cast<Offered*>(data);
  if (std::strcmp(interface, "wl_seat") == 0) offered->seat = true;
  if (std::strcmp(interface, "wl_compositor") == 0) offered->compositor = true;
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kListener = {OnGlobal, OnGlobalRemove};

std::string ConnectError(int error) {
  if (error == ENOENT) return "there is no such socket";
  if (error == ECONNREFUSED) return "no compositor listens on it";
  if (error == 0) return "the connection failed";
  return std::strerror(error);
}

}  // namespace

WaylandProbe ProbeWayland() {
  WaylandProbe probe;
  const char* handed = std::getenv("WAYLAND_SOCKET");
  // wl_display_connect would take over the handed descriptor and unset the variable, leaving SDL
  // nothing to connect with.
  if (handed && *handed) return probe;
  const char* named = std::getenv("WAYLAND_DISPLAY");
  const std::string name = named && *named ? named : "wayland-0";
  std::string path = name;
  if (name.front() != '/') {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) {
      probe.usable = false;
      probe.where = Visible(name);
      probe.why = "XDG_RUNTIME_DIR is not set";
      return probe;
    }
    path = std::string(runtime) + "/" + name;
  }
  probe.where = name.front() == '/' ? Visible(path) : Visible(name) + " (" + Visible(path) + ")";
  // Cleared so that ConnectError sees 0, not a stale error, when the connect fails without setting
  // errno.
  errno = 0;
  // Given nullptr, libwayland finds the socket itself; the path built above only serves the
  // message.
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    probe.usable = false;
    probe.why = ConnectError(errno);
    return probe;
  }
  Offered offered;
  wl_registry* registry = wl_display_get_registry(display);
  if (registry) wl_registry_add_listener(registry, &kListener, &offered);
  // The registry's globals arrive before the roundtrip ends, so the flags are final when read
  // below.
  if (!registry || wl_display_roundtrip(display) < 0) {
    probe.usable = false;
    probe.why = "the compositor did not answer";
  } else if (!offered.compositor) {
    probe.usable = false;
    probe.why = "the compositor offers no surfaces (wl_compositor)";
  } else if (!offered.seat) {
    probe.usable = false;
    probe.why = "the compositor offers no seat (no keyboard, no pointer)";
  }
  if (registry) wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return probe;
}

#else

WaylandProbe ProbeWayland() { return {}; }

#endif

}  // namespace winlayer
