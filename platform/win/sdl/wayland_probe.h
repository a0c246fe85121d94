// Whether the Wayland compositor that WAYLAND_DISPLAY names can take the
// game, found out before SDL's video starts: SDL 2.26 says only "wayland not
// available" of a socket it cannot reach (or nothing, when it goes on to
// X11), and crashes inside SDL_Init on a compositor that offers no seat
// (weston's headless backend), with every SDL up to 2.30 at least.
#pragma once

#include <string>

namespace winlayer {

struct WaylandProbe {
  bool usable = true;
  std::string where;  // the socket tried: its name and its path
  std::string why;    // why it cannot be used, when it cannot
};

// Connects to the compositor as SDL would (WAYLAND_DISPLAY, in
// XDG_RUNTIME_DIR), looks at what it offers, and goes again.  Usable, and
// nothing tried, when a connection is handed over in WAYLAND_SOCKET or the
// Wayland client library is not built in.
WaylandProbe ProbeWayland();

// `text` with every control byte as \xNN, for a message.
std::string Visible(const std::string& text);

}  // namespace winlayer
