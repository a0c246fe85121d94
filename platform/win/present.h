// Presenting a window: its client pixels, with an open system menu drawn
// over them, handed to the backend to show at the window's scale (the
// scale itself is chosen in display and scale, the picture shown by the
// backend's presenter).
#pragma once

namespace winlayer {

struct WindowState;

// Shows the window's client pixels now; the window counts as drawn after.
void Present(WindowState& s);

}  // namespace winlayer
