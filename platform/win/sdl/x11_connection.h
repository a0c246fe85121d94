// The X11 display's connection: waiting for input on it without SDL's own
// event wait, and what the program does when the X server goes away.  Every
// call is a no-op when SDL's video is not on X11.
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

// Replaces Xlib's fatal I/O error handler (which prints its own message and
// exits) on SDL's connections: when the X server goes away, prints
// "PROGRAM: lost the display: REASON" on standard error and ends the process
// at once with exit code 1.  Call it once SDL's video runs.
void X11WatchConnection(const char* program);

}  // namespace winlayer
