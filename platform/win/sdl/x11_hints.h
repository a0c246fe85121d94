// What the layer tells an X11 window manager beyond what SDL does.  Every call is a no-op when the
// window (or SDL's video) is not on X11.
#pragma once

#include <cstdint>
#include <vector>

struct SDL_Window;

namespace winlayer {

// Marks `dialog` as a modal dialog of `owner` for the window manager: window
// type _NET_WM_WINDOW_TYPE_DIALOG, _NET_WM_STATE_MODAL added to its state,
// transient for the owner (WM_TRANSIENT_FOR), and Motif hints that offer
// only moving and closing.  Managers then give it no minimise or maximise
// button and keep it above its owner.  Call it
// before the dialog is first shown: a mapped window's state belongs to the
// manager and is changed only by request.
void X11MarkModalDialog(SDL_Window* dialog, SDL_Window* owner);

// Writes the window's ICCCM title (WM_NAME) from `utf8`: STRING when it is
// all Latin-1, else COMPOUND_TEXT, as every X client can read it, in any
// locale.  SDL writes it in the locale's multibyte encoding: raw UTF-8
// marked STRING in the C locale, and in a UTF-8 locale typed "UTF-8", which
// is no ICCCM type (xdotool, for one, cannot read it).
// _NET_WM_NAME (UTF-8, what managers show) stays as SDL wrote it.
void X11SetWindowName(SDL_Window* window, const char* utf8);

// One image of a window's icon: size x size pixels, 0xAARRGGBB, row by row.
struct X11IconImage {
  int size = 0;
  std::vector<std::uint32_t> argb;
};

// Gives the window every image of its icon (_NET_WM_ICON holds them all, and
// the manager, task bars and switchers pick the size they draw), in place of
// the one image SDL sets.
void X11SetWindowIcons(SDL_Window* window, const std::vector<X11IconImage>& images);

// The frame the window manager will give the unmapped `window`, asked for
// with _NET_REQUEST_FRAME_EXTENTS where the manager lists that request as
// supported; waits up to `waitMs` for its answer (the _NET_FRAME_EXTENTS
// property).  False when there is no answer: no manager, one that does not
// support the request, or one too slow to answer in time.
bool X11RequestFrameExtents(SDL_Window* window, int waitMs, int& top, int& left, int& bottom,
                            int& right);

}  // namespace winlayer
