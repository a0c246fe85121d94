// The display settings the player chose last, kept between runs in a small
// text file of key=value lines:
//
//   scale=2          (1 to 8, or "auto": the desktop's scale)
//   fullscreen=0     (0 or 1)
//
// Lines starting with '#' and blank lines are ignored, and so are keys this
// version does not know.  No SDL here.
#pragma once

#include <optional>
#include <string>

namespace winlayer {

struct DisplaySettings {
  std::optional<int> scale;  // nothing: the desktop's scale
  bool fullscreen = false;
  bool operator==(const DisplaySettings&) const = default;
};

// The program's configuration directory: $XDG_CONFIG_HOME/drovane, or
// ~/.config/drovane when XDG_CONFIG_HOME is unset, empty or relative; empty
// when neither it nor HOME gives an absolute directory.  The arguments are
// the variables' values (null when unset).
std::string ConfigDir(const char* xdgConfigHome, const char* home);

// drovane.conf in ConfigDir; empty when that is.
std::string SettingsPath(const char* xdgConfigHome, const char* home);

// Parses the file's text.  False with the reason (naming the line) when it
// makes no sense; `out` is then left at the defaults.
bool ParseSettings(const std::string& text, DisplaySettings& out, std::string& reason);
std::string FormatSettings(const DisplaySettings& settings);

enum class LoadResult { Loaded, Missing, Invalid };
// Reads the file: Missing (and the defaults) when there is none; Invalid
// with the reason when it cannot be read or makes no sense.
LoadResult LoadSettings(const std::string& path, DisplaySettings& out, std::string& reason);

// Writes the file whole or not at all: a temporary file in the same
// directory, flushed to disk, then renamed over the old one.  Creates the
// missing directories.  False with the reason.
bool SaveSettings(const std::string& path, const DisplaySettings& settings, std::string& reason);

}  // namespace winlayer
