// The layer's trace for measuring it from outside: DROVANE_TRACE=1 (off by
// default) logs to standard error, in wall-clock microseconds, every timer
// start, stop and firing, each window's first presented frame that shows its
// own painting ("first-frame"), and every presented frame of the main window
// painted since the one before ("frame"; a picture shown again unchanged, as
// on an exposure before the repaint, gives no line).  A line is written once
// the picture has been handed to the display.  The end-to-end tests wait on these
// lines, and the tick period and start-up time are measured from them.
#pragma once

namespace winlayer {

// True when DROVANE_TRACE is set to anything but "" or "0" (read once).
bool Tracing();
// The wall clock in microseconds, as the trace lines give it.
long long WallMicros();

}  // namespace winlayer
