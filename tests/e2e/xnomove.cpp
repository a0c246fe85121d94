// A window manager that maps every window where it asked to be and then
// refuses to move or resize it: each configure request is answered, as the
// conventions ask of a manager that declines one, with a synthetic
// ConfigureNotify of the window's unchanged geometry.  Prints "ready" once it
// manages the screen; runs until the X server goes away.   xnomove
#include <X11/Xlib.h>

#include <cstdio>

int main() {
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "xnomove: cannot open the display\n");
    return 1;
  }
  const Window root = DefaultRootWindow(dpy);
  XSelectInput(dpy, root, SubstructureRedirectMask | SubstructureNotifyMask);
  XSync(dpy, False);
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) {
    XEvent ev;
    XNextEvent(dpy, &ev);
    if (ev.type == MapRequest) {
      XMapWindow(dpy, ev.xmaprequest.window);
    } else if (ev.type == ConfigureRequest) {
      const Window w = ev.xconfigurerequest.window;
      XWindowAttributes a;
      if (!XGetWindowAttributes(dpy, w, &a)) continue;
      XEvent reply{};
      reply.xconfigure.type = ConfigureNotify;
      reply.xconfigure.event = w;
      reply.xconfigure.window = w;
      reply.xconfigure.x = a.x;
      reply.xconfigure.y = a.y;
      reply.xconfigure.width = a.width;
      reply.xconfigure.height = a.height;
      reply.xconfigure.border_width = a.border_width;
      reply.xconfigure.above = None;
      reply.xconfigure.override_redirect = False;
      XSendEvent(dpy, w, False, StructureNotifyMask, &reply);
      XFlush(dpy);
    }
  }
}
