// What the layer does for a Wayland window beyond what SDL does.  Every call
// is a no-op when the window (or SDL's video) is not on Wayland.
#pragma once

struct SDL_Window;

namespace winlayer {

// True when SDL's video runs on its Wayland driver.
bool OnWayland();

// When the game (not SDL_VIDEODRIVER) chose the Wayland driver and DISPLAY
// is set: SDL's video started again on X11 (video.cpp).  False, changing
// nothing, otherwise.
bool FallBackToX11();

// Makes the shown `dialog` a modal dialog of `owner`: its toplevel's parent
// is the owner's (compositors that place a dialog over its parent do so,
// and keep it above), and where libdecor draws its frame, the frame offers
// only moving and closing (no minimise, maximise or fullscreen).  Call it
// right after the dialog is shown, before its first picture: the compositor
// places a window when it first maps.
void WaylandMarkModalDialog(SDL_Window* dialog, SDL_Window* owner);

// Destroys the window.  SDL before 2.28.5, when libdecor draws the window's
// frame, only hides that frame when the window goes: the frame's toplevel
// stays alive for the rest of the run with a pointer to SDL's freed window
// data, and the first event the compositor sends it (a focus change, a
// click elsewhere) calls into freed memory.  Its toplevel still standing
// also keeps the compositor from handing the keyboard back to the window
// below.  So for those versions the window is hidden first, its frame then
// released (which destroys the toplevel, as later SDLs do), and only then
// is it destroyed.
void DestroyWaylandAwareWindow(SDL_Window* window);

}  // namespace winlayer
