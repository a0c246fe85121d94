// What the X display says of the desktop: its resource database (the
// desktop's scale, Xft.dpi) and whether a window manager runs on it.
#include <SDL.h>

#include <cstring>
#include <string>

#include "platform/win/sdl/display_parts.h"

// Xlib last: its macros (None, Bool, ...) would clash with the names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace winlayer::display {

// The text xrdb -query prints, as the root window holds it; empty off X11.
// A window manager that follows the desktop conventions names its check
// window on the root window.
std::string XResources(bool& windowManager) {
  windowManager = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return {};
  Display* d = XOpenDisplay(nullptr);
  if (!d) return {};
  std::string text;
  if (const char* s = XResourceManagerString(d)) text = s;
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  windowManager = check != None &&
                  XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type,
                                     &format, &items, &after, &data) == Success &&
                  type == XA_WINDOW && items == 1;
  if (data) XFree(data);
  XCloseDisplay(d);
  return text;
}

}  // namespace winlayer::display
