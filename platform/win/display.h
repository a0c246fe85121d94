// What the program tells the layer about the display: the command line's
// scale and fullscreen options and the program's name for its settings
// file, and the keys that change the display while it runs.  How the
// windows then show is the backend's (sdl/display.h).
#pragma once

#include <optional>
#include <string>

namespace winlayer {
// What the command line asked for (nothing: no option given).
struct DisplayOptions {
  std::optional<int> scale;
  bool fullscreen = false;
};

// Called by the program before it runs its windows: the options of this run,
// and the use of the settings file.  Without this call (the layer's own
// tests) every window shows at 1x and no file is read or written.
void ConfigureDisplay(const DisplayOptions& options, const std::string& programName);

// What a key press does to the display, if anything.
enum class DisplayKey { None, ScaleUp, ScaleDown, ScaleReset, ToggleFullscreen };

}  // namespace winlayer
