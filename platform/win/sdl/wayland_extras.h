// What the layer does for a Wayland window beyond what SDL does.  Every call
// is a no-op when the window (or SDL's video) is not on Wayland.
#pragma once

struct SDL_Window;

namespace winlayer {

// True when SDL's video runs on its Wayland driver.
bool OnWayland();

// True when the SDL that runs is older than major.minor.patch.
bool SdlBefore(int major, int minor, int patch);

// The hints that keep SDL's Wayland driver off its own faults, set before
// its video starts.  SDL before 2.28.5 emulates a pointer warp while the
// cursor is hidden by asking for a relative pointer, notes that it did even
// where it got none, and on showing the cursor again destroys the relative
// pointer it never had: a crash in SDL_ShowCursor after SDL's own warp back
// to where the pointer was when a window leaves fullscreen (mutter does not
// grant the lock).  The game never warps the pointer: the emulation is off.
void PrepareWaylandHints();

// Watches SDL's connection to the compositor, once a window is open on it.
void WaylandWatchConnection(SDL_Window* window);
// When SDL's connection to the compositor has failed (SDL, on its Wayland
// driver, then only sends a quit event): says "PROGRAM: lost the display:
// REASON" on standard error, saves what the program must (a recording),
// and ends the process with exit code 1, as on X11.  Returns otherwise.
void ExitIfWaylandLost();

// A Wayland window just shown: SDL before 2.30.0, when the compositor
// answers its request for a server-side frame with a client-side one
// (cage), takes down the window's toplevel to make it anew with libdecor
// but does not make it while the window is being shown, so the window is
// never seen.  It is then shown again, with libdecor from the start.
void WaylandShowAgainIfUnmapped(SDL_Window* window);

// A Wayland window just shown, before its first picture: SDL 2 tells the
// compositor that a fixed-size window has a fixed size (its minimum and
// maximum sizes) only once it has been in fullscreen, so a compositor
// takes it as resizable when it maps: sway tiles it (and tiles it again
// when it is shown anew at a new size, though the player floated it), KWin
// offers to maximise it until it comes back from fullscreen.  It is told
// here, before the window maps, where the compositor draws the frame.
void WaylandTellFixedSize(SDL_Window* window);

// Shows the shown `window` anew at w x h, for the compositor to place it as
// a new window, on the output.  SDL before 2.28.5, when libdecor draws the
// window's frame, hides a window by making its frame invisible, which sends
// a window geometry that the next commit, with no picture attached, takes
// along: mutter refuses it ("Invalid window geometry").  For those
// versions the window's surface is unmapped and mapped again here, frame
// and toplevel kept, so that every geometry goes with a picture; true then.
// False, changing nothing, for every other window: SDL's own hide and show
// do it right there.
bool WaylandShowAnewAtSize(SDL_Window* window, int w, int h);

// A main window maximised (true) or restored (false) by the compositor.
// A fixed-size window is maximised only by a compositor that imposes it (a
// kiosk: cage): there, where libdecor draws the frame, its title bar is
// taken away, so that the content takes the whole size the compositor
// gives and the game's picture is centred on the output.  cage 0.1.4 puts
// the surface at the output's corner, not the window geometry that libdecor
// gives (which starts at the title bar, above the content): the title bar
// would be off the output, and the content, a title bar short of the
// output's height, would leave a strip at its bottom.
// Restored, the window has its title bar back.  Call it before the window
// is shown anew at the maximised size, which brings the compositor's size
// in a new configure.
void WaylandTitleBarWhileMaximised(SDL_Window* window, bool maximised);

// True for a window on Wayland whose frame libdecor draws (and so whose
// compositor's configures SDL answers in libdecor's configure handler).
bool WaylandFrameIsLibdecors(SDL_Window* window);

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
