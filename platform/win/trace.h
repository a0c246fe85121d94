// The layer's trace for measuring it from outside: DROVANE_TRACE=1 (off by
// default) logs every timer start, stop and firing and each window's first
// presented frame to standard error, in wall-clock microseconds (the
// end-to-end tests wait on these lines, and the tick period and start-up
// time are measured from them).
#pragma once

namespace winlayer {

// True when DROVANE_TRACE is set to anything but "" or "0" (read once).
bool Tracing();
// The wall clock in microseconds, as the trace lines give it.
long long WallMicros();

}  // namespace winlayer
