// The X11 window manager hints the layer sets beyond SDL's.
#include "platform/win/sdl/x11_hints.h"

#include <SDL.h>
#include <SDL_syswm.h>
#ifdef SDL_VIDEO_DRIVER_X11
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#endif

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace winlayer {

#ifdef SDL_VIDEO_DRIVER_X11
namespace {

// Gets the Xlib display and window id behind an SDL window. Each public call below goes through it
// before it sends a request. The outputs count only when it returns true.
bool X11Handles(SDL_Window* window, Display*& display, Window& xwindow) {
  SDL_SysWMinfo info;
  // SDL checks this version before it fills the struct, so it must be set ahead of
  // SDL_GetWindowWMInfo.
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return false;
  display = info.info.x11.display;
  xwindow = info.info.x11.window;
  return display != nullptr && xwindow != 0;
}

// The atoms of a 32-bit ATOM property (empty when it is missing).
std::vector<Atom> ReadAtoms(Display* display, Window w, Atom property) {
  std::vector<Atom> atoms;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Reads at most 1024 items from the start and leaves the property in place (False). Xlib
  // allocates the data, so it is freed below even when the type or format test rejects it.
  if (XGetWindowProperty(display, w, property, 0, 1024, False, XA_ATOM, &type, &format, &count,
                         &after, &data) == Success &&
      data) {
    if (type == XA_ATOM && format == 32) {
      const auto* values = reinterpret_cast<const Atom*>(data);  // Xlib hands 32-bit items as longs
      atoms.assign(values, values + count);
    }
    XFree(data);
  }
  return atoms;
}

// Replaces the whole list. To keep atoms already there, a caller must read them first and pass
// them back.
void WriteAtoms(Display* display, Window w, Atom property, const std::vector<Atom>& atoms) {
  XChangeProperty(display, w, property, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(atoms.data()),
                  static_cast<int>(atoms.size()));
}

}  // namespace

void X11MarkModalDialog(SDL_Window* dialog, SDL_Window* owner) {
  Display* display = nullptr;
  Window w = 0, ownerWindow = 0;
  if (!X11Handles(dialog, display, w)) return;
  Display* ownerDisplay = nullptr;
  // The owner's id goes into a property of the dialog and means something only on the same X
  // server, so both windows must share one display. Nothing has been written yet when this
  // returns.
  if (!X11Handles(owner, ownerDisplay, ownerWindow) || ownerDisplay != display) return;

  const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
  const Atom dialogType = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  WriteAtoms(display, w, type, {dialogType});

  const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
  const Atom modal = XInternAtom(display, "_NET_WM_STATE_MODAL", False);
  // States already on the window are written back with the modal one added. A second call finds
  // the atom present and adds no duplicate.
  std::vector<Atom> states = ReadAtoms(display, w, state);
  bool present = false;
  for (Atom a : states) present = present || a == modal;
  if (!present) states.push_back(modal);
  WriteAtoms(display, w, state, states);

  XSetTransientForHint(display, w, ownerWindow);

  // The Motif hints name what the frame offers: moving and closing, a title
  // with its menu, and no minimise or maximise (some managers grant both to
  // a dialog and minimise its owner with it).
  enum : unsigned long {
    // These bits belong to three separate fields, so equal values do not clash: 2 in the flags
    // says that decorations are given, while 2 in the decorations is the border.
    kHintFunctions = 1,
    kHintDecorations = 2,
    kFuncMove = 4,
    kFuncClose = 32,
    kDecorBorder = 2,
    kDecorTitle = 8,
    kDecorMenu = 16,
  };
  // The flags come to 1 | 2 = 3, the functions to 4 | 32 = 36 and the decorations to 2 | 8 | 16 =
  // 26. The array is of long because Xlib reads format 32 data as longs, even where a long has 64
  // bits.
  const long motif[5] = {kHintFunctions | kHintDecorations, kFuncMove | kFuncClose,
                         kDecorBorder | kDecorTitle | kDecorMenu, 0, 0};
  const Atom motifHints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  // The property's type is the same atom as its name, and the 5 counts items, not bytes.
  XChangeProperty(display, w, motifHints, motifHints, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(motif), 5);
  XFlush(display);
}

void X11SetWindowName(SDL_Window* window, const char* utf8) {
  Display* display = nullptr;
  Window w = 0;
  if (!utf8 || !X11Handles(window, display, w)) return;
  char* list[] = {const_cast<char*>(utf8)};
  XTextProperty name{};
  // The result is 0 when all of the text was converted, positive for the number of characters that
  // could not be, and negative on failure. Only 0 sets the name, so a title that would lose
  // characters leaves WM_NAME alone. A positive result has still allocated a value, which must be
  // freed.
  const int unconverted = Xutf8TextListToTextProperty(display, list, 1, XStdICCTextStyle, &name);
  if (unconverted == Success) XSetWMName(display, w, &name);
  if (unconverted >= 0 && name.value) XFree(name.value);
  XFlush(display);
}

void X11SetWindowIcons(SDL_Window* window, const std::vector<X11IconImage>& images) {
  Display* display = nullptr;
  Window w = 0;
  if (images.empty() || !X11Handles(window, display, w)) return;
  // Format 32 items travel as longs in Xlib, whatever their size on the wire.
  std::vector<long> data;
  // The images lie end to end, each as width, height and pixels: a 16 x 16 one takes 2 + 256 = 258
  // items. argb must hold exactly size x size pixels, or a reader would look for the next image's
  // header in the wrong place.
  for (const X11IconImage& img : images) {
    data.push_back(img.size);
    data.push_back(img.size);
    for (const std::uint32_t p : img.argb) data.push_back(static_cast<long>(p));
  }
  const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
  XChangeProperty(display, w, icon, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(data.data()),
                  static_cast<int>(data.size()));
  XFlush(display);
}

namespace {
// _NET_FRAME_EXTENTS (left, right, top, bottom) once the manager has set it.
bool ReadFrameExtents(Display* display, Window w, Atom property, long (&extents)[4]) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(display, w, property, 0, 4, False, XA_CARDINAL, &type, &format, &count,
                         &after, &data) == Success &&
      data) {
    // A property not set yet comes back with type None and fails this test. extents is written
    // only when all four values are there.
    if (type == XA_CARDINAL && format == 32 && count == 4) {
      const auto* values = reinterpret_cast<const long*>(data);
      for (int i = 0; i < 4; ++i) extents[i] = values[i];
      found = true;
    }
    XFree(data);
  }
  return found;
}
}  // namespace

bool X11RequestFrameExtents(SDL_Window* window, int waitMs, int& top, int& left, int& bottom,
                            int& right) {
  Display* display = nullptr;
  Window w = 0;
  if (!X11Handles(window, display, w)) return false;
  const Window root = DefaultRootWindow(display);
  // True looks the atom up without creating it. None means that no client has named it on this
  // server, so no manager can list the request and waiting would be pointless.
  const Atom supported = XInternAtom(display, "_NET_SUPPORTED", True);
  const Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", True);
  if (supported == None || request == None) return false;
  bool listed = false;
  for (Atom a : ReadAtoms(display, root, supported)) listed = listed || a == request;
  if (!listed) return false;
  const Atom extentsAtom = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = request;
  e.xclient.format = 32;
  // With these masks the event on the root window reaches the window manager, and xclient.window
  // tells it which window is meant.
  XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(display);
  // The answer is a property on the window: read it until it is there.
  // Each read is a round trip to the server, so the manager has had its turn
  // by the next one.
  long extents[4] = {};
  // The property is read before the clock is checked, so a waitMs of 0 still gets one look.
  const Uint64 end = SDL_GetTicks64() + static_cast<Uint64>(waitMs);
  while (!ReadFrameExtents(display, w, extentsAtom, extents)) {
    if (SDL_GetTicks64() >= end) return false;
    SDL_Delay(2);
  }
  // The property's order is left, right, top, bottom, unlike that of the parameters. The outputs
  // stay untouched when the call returns false.
  left = static_cast<int>(extents[0]);
  right = static_cast<int>(extents[1]);
  top = static_cast<int>(extents[2]);
  bottom = static_cast<int>(extents[3]);
  return true;
}

#else

void X11MarkModalDialog(SDL_Window*, SDL_Window*) {}
void X11SetWindowName(SDL_Window*, const char*) {}
bool X11RequestFrameExtents(SDL_Window*, int, int&, int&, int&, int&) { return false; }
void X11SetWindowIcons(SDL_Window*, const std::vector<X11IconImage>&) {}

#endif

}  // namespace winlayer
