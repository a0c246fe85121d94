// Presenting a window: the client pixels, an open menu composed on top, go
// to the backend; the first frame starts the window's first second, in which
// window events present again.
#include "platform/win/present.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/win/app.h"
#include "platform/win/controls.h"
#include "platform/win/trace.h"
#include "platform/win/window_state.h"

namespace winlayer {

namespace {

// A window that has never shown a picture cannot be used: its modal run
// ends (Loop::PresentAll), and the window counts as one that could not open.  One that has
// shown pictures goes on, and the failure is said once.
void PresentFailed(WindowState& s, const std::string& error) {
  if (s.presented) {
    if (!s.presentFailReported) {
      s.presentFailReported = true;
      std::fprintf(stderr, "%s: the window's picture cannot be shown: %s\n", ProgramName().c_str(),
                   error.c_str());
      std::fflush(stderr);
    }
    return;
  }
  if (s.presentError.empty())
    s.presentError = error.empty() ? std::string("the window cannot show a picture") : error;
}

}  // namespace

void Present(WindowState& s) {
  s.drawn = false;
  if (!s.native || s.store.empty()) return;
  const COLORREF* src = s.store.data();
  std::vector<COLORREF> composite;
  if (s.popup) {
    composite = s.store;
    SurfaceDC dc(GdiSurface{composite.data(), s.width, s.height, s.width});
    DrawPopup(dc, *s.popup);
    src = composite.data();
  }
  std::string error;
  if (!backend::Present(s.native, src, s.width, error)) {
    PresentFailed(s, error);
    return;
  }
  // The trace tells a picture the window has painted from one it only shows
  // again (the store's first grey before any WM_PAINT, or an exposed window
  // shown before its repaint): only the first kind is traced.
  if (s.painted && Tracing()) {
    if (!s.firstFrameTraced) {
      s.firstFrameTraced = true;
      std::fprintf(stderr, "drovane-trace first-frame %lld\n", WallMicros());
    }
    if (!s.owner) std::fprintf(stderr, "drovane-trace frame %lld\n", WallMicros());
  }
  s.painted = false;
  if (!s.presented) {
    // A compositor that decorates the window on the client's side (libdecor
    // on Wayland) draws the frame only for a picture that follows the
    // window's configuration: show the picture again on the window events
    // of its first second, among which the configuration comes.
    s.presentOnEventsUntil = MonotonicNow() + 1000 * kNanosPerMs;
  }
  s.presented = true;
}

}  // namespace winlayer
