// The display settings the player chose last, kept between runs in a small
// text file of key=value lines:
//
//   scale=2          (1 to 8, or "auto": the desktop's scale)
//   fullscreen=0     (0 or 1)
//
// Lines starting with '#' and blank lines are ignored, and so are keys this
// version does not know; a save changes only the lines of the keys that
// changed, so those stay as the user wrote them.  No SDL here.
#pragma once

#include <optional>
#include <string>

#include "platform/files/whole_file.h"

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

// The file's text `text` with the keys in which `after` differs from
// `before` set to `after`'s values: the last line of such a key (the one
// that counts) replaced, or a line added; every other line kept as it is.
// A text that makes no sense is replaced whole.
std::string UpdateSettingsText(const std::string& text, const DisplaySettings& before,
                               const DisplaySettings& after);

// Saves the keys in which `after` differs from `before` (what the file held
// when it was read): re-reads the file and changes only their lines, so
// that what another copy of the game saved meanwhile stays.  Written whole
// or not at all: a temporary file in the file's folder, flushed to disk,
// renamed over the old one, and the folder flushed.  A symbolic link is
// kept: the file it leads to is the one replaced, in its own folder.
// Creates the missing directories.  False with the reason.
bool SaveSettings(const std::string& path, const DisplaySettings& before,
                  const DisplaySettings& after, std::string& reason);

// The file's `keep` key, which the program reads for itself: keep=1 (the
// default) keeps every session played, keep=0 none.  True but for a last
// keep line of 0; a value other than 0 or 1 counts as 1, with the reason
// (naming the line) in `reason`.  A file that cannot be read counts as 1.
bool LoadKeepSetting(const std::string& path, std::string& reason);

// The calls a save makes to put the file on the disk, which a test may
// watch (null: the system's own).
using SaveCalls = files::SyncCalls;
inline void SetSaveCalls(const SaveCalls* calls) { files::SetSyncCalls(calls); }

}  // namespace winlayer
