// Presenting a window: the client pixels, an open menu composed on top, go
// to the backend; the first frame starts the window's first second, in which
// window events present again.
#include "platform/win/present.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/win/controls.h"
#include "platform/win/window_state.h"

namespace winlayer {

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
  if (!backend::Present(s.native, src, s.width, error)) return;
  if (!s.presented) {
    if (Tracing()) std::fprintf(stderr, "drovane-trace first-frame %lld\n", WallMicros());
    // A compositor that decorates the window on the client's side (libdecor
    // on Wayland) draws the frame only for a picture that follows the
    // window's configuration: show the picture again on the window events
    // of its first second, among which the configuration comes.
    s.presentOnEventsUntil = MonotonicNow() + 1000 * kNanosPerMs;
  }
  s.presented = true;
}

}  // namespace winlayer
