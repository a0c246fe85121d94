// What the rooms of the display (display.h) share among themselves, and
// nothing else of the backend uses: the screen as the scale policy sees it
// (outputs.cpp), the frames of the windows (placing.cpp), the windows
// fullscreen covers and the main window (fullscreen.cpp), the cursor's
// timer (cursor.cpp) and the X resources (x11_resources.cpp).
#pragma once

#include <string>

#include "platform/win/scale.h"
#include "platform/win/scale_policy.h"

struct SDL_Window;

namespace winlayer::display {

// The outputs and the screen.
// A Wayland output's sizes and scale (index -1: the first).
WaylandOutput OutputOf(int index);
// Under Wayland, the frame the policy's scales meet: room for a title bar,
// which no compositor tells.
FrameBorders WaylandPolicyFrame(int index);
// The part of the display that windows may cover (less the panels on X11;
// the output in device pixels under Wayland).
ScreenRect UsableArea(int index);

// The X resource database's text (what xrdb -query prints), and whether a
// window manager runs on the X display; empty and true off X11.
std::string XResources(bool& windowManager);

// The window's frame: as the window manager reported it once the window
// showed, else as it said it would be before.
FrameBorders BordersOf(SDL_Window* window);

// Fullscreen: SDL's or, with no window manager, the window's own size made
// the screen's.
bool IsFullscreen(SDL_Window* window);
void SetNoWindowManager(bool none);
// A window that covers the screen itself is given the size it returns to,
// around the same centre; false for any other window.
bool RescaleCovering(SDL_Window* window, int w, int h);
// The main window and its client size before scaling (null when there is
// none, or `window` is not it).
bool IsMainWindow(SDL_Window* window);
void MainClientSize(int& lw, int& lh);
// Fullscreen's part of a window going away.
void ForgetFullscreen(SDL_Window* window);

// The cursor's timer starts again (fullscreen went on or off).
void RestartCursorTimer();

}  // namespace winlayer::display
