// Waiting for input on an X11 display without SDL's own event wait.
#pragma once

#include <cstdint>

struct SDL_Window;

namespace winlayer {

// SDL's event wait wakes itself with client messages sent over a second
// connection to the X server; one that reaches a window just destroyed on
// the first connection draws a BadWindow error, and Xlib's default handler
// ends the program for it.  On X11 the loop therefore sleeps in ppoll() on
// the display's connection itself, with SIGINT and SIGTERM unblocked only
// there (so a signal can never slip in between the last look at the queue
// and the sleep).  False when the window is not on X11: use SDL's wait.
bool X11PrepareWait(SDL_Window* window);
// Sleeps until the display has input, a signal arrives or timeoutNs passes
// (timeoutNs < 0: no limit).
void X11Wait(std::int64_t timeoutNs);

}  // namespace winlayer
