// The windows on the desktop: the display keys, what the scale policy
// (scale_policy.h) needs to know of the screen and the frames, placing and
// resizing the windows as it says, fullscreen, and the mouse cursor in
// fullscreen.  The windows' client sizes stay as their templates say; only
// the picture grows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/win/scale_policy.h"

union SDL_Event;
struct SDL_Window;

namespace winlayer {

DisplayKey ClassifyDisplayKey(const SDL_Event& e);

// Called by the window code.
namespace display {
// True when a key event belongs to the display: the press of a display key
// (`key` tells which) or the release of one.
bool TakeKey(const SDL_Event& e, DisplayKey& key);
// Starts the scale policy once, after SDL's video has started: the
// desktop's scale and the settings file.
void Start();
// The scale a new window of a w x h client area opens at on display
// `displayIndex` (-1: the first display); the main window's is the scale
// in force.
int OpenScale(int w, int h, const FrameBorders& frame, int displayIndex, bool mainWindow);
// The scale that a key asks for, for the main window; nothing when it
// changes nothing.
std::optional<int> ScaleAfterKey(DisplayKey key, int w, int h, SDL_Window* mainWindow);
// The scale stepped to by a key, kept and remembered.
void SetChosenScale(int scale, bool isDefault);
bool Fullscreen();
void SetFullscreen(bool on, bool remember);
// Writes the settings file when the player changed something.
void Remember();

// Where windows go.  Sizes and positions are of client areas, in screen
// pixels; lw x lh is a window's client size before scaling.
int DisplayOf(SDL_Window* window);
// True once the window manager has told the size of the window's frame
// after showing it.
bool FrameKnown(SDL_Window* window);
// The frame the window manager said the window would get, before showing
// it: what the fit and the placing count until the frame is known.
void NoteFrame(SDL_Window* window, const FrameBorders& frame);
// How many windows have a told frame noted (for the tests: a window that is
// gone has none).
std::size_t FramesNoted();
// Where a new w x h window goes: centred over its owner, or on the screen.
void InitialPosition(int w, int h, SDL_Window* owner, int& x, int& y);
// Gives the window its size at scale k around its centre, its frame kept on
// the screen; in fullscreen, the size it returns to.
// (Under Wayland a shown main window is shown anew at its new size, for the
// compositor to place; a dialog grows where it is.)
void Rescale(SDL_Window* window, int lw, int lh, int k, bool dialog);
// The size to give SDL for a window that shows `devicePixels` of the
// picture: the same, but under Wayland, whose sizes are the compositor's
// logical pixels (the window then has a buffer at the output's scale).
int WindowSize(int devicePixels, int displayIndex);
// True while the window, shown anew by Rescale, has not had the keyboard
// back yet; KeyboardCame ends that.
bool Remapping(SDL_Window* window);
void KeyboardCame(SDL_Window* window);
// Fullscreen on or off: SDL's desktop fullscreen, or where no window
// manager would grant it, the window's own size and place made the
// screen's (and given back after).
void SetWindowFullscreen(SDL_Window* window, bool on);
// The window goes away.
void ForgetWindow(SDL_Window* window);
// The main window, whose fullscreen is the setting's, and its client size
// before scaling.
void NoteMainWindow(SDL_Window* window, int lw, int lh);
// Under Wayland the compositor may take the main window into fullscreen or
// out of it by itself (sway's $mod+f): after any change to the window the
// setting follows what the window is, and a window the compositor took out
// of fullscreen is given its size at the scale in force again (the
// compositor would otherwise keep the size it drew at in between).
void FollowFullscreen(SDL_Window* window);
// Under Wayland a compositor may maximise the main window (a kiosk's always
// does), as an X11 window manager may, but SDL takes the size it is then
// given only for a resizable window: the maximised main window is made
// resizable so that it takes the compositor's size (the picture at the
// largest whole scale that fits, centred): where libdecor draws the frame
// as SDL answers the compositor (WatchMaximising), elsewhere by showing it
// anew, maximised; when it is restored, it is made fixed again, at its size
// at the scale in force (a fixed size keeps it floating where a tiling
// compositor floats such windows).  A dialog maximised where libdecor draws
// its frame gets its own size back once restored.
void FollowMaximised(SDL_Window* window, bool maximised);
// Under Wayland: from now on a fixed-size window that the compositor
// maximises, where libdecor draws its frame, is made resizable the moment
// SDL tells of it, before SDL answers the compositor's configure.
void WatchMaximising();
// Centres a shown window's frame over its owner's frame, or on the screen's
// usable area, at the largest scale up to its own that fits with the frame.
void PlaceFrame(SDL_Window* window, int lw, int lh, SDL_Window* owner);

// The mouse cursor in fullscreen: shown on motion, hidden 2 s after.
void NoteMouseMotion(std::int64_t nowNs);
// Hides the cursor when its time has come; the time left until then.
std::optional<std::int64_t> CursorTimeout(std::int64_t nowNs);
}  // namespace display

}  // namespace winlayer
