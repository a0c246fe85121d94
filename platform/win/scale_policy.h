// How large the windows show and whether the main window fills the screen,
// decided without the desktop's library: the scale a run starts at (the
// command line's option, else the remembered setting, else the desktop's
// scale), reduced to what fits the screen with the window's frame around
// it; the scale in force, which is always the one the main window shows and
// which the dialogs open at; the steps of the scale keys; fullscreen; and
// the settings file that remembers what the player chose.  The backend
// tells it the screen's usable area and the frames, and does what it says.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/win/scale.h"
#include "platform/win/settings.h"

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

class ScalePolicy {
 public:
  // Where the policy's warnings go (standard error unless a test says).
  using Warn = std::function<void(const std::string&)>;

  void Configure(const DisplayOptions& options, const std::string& programName);
  bool Configured() const { return m_configured; }
  const std::string& ProgramName() const { return m_name; }
  void SetWarn(Warn warn) { m_warn = std::move(warn); }

  // Once, when the video has started: the desktop's scale and the settings
  // file (empty path: none).  A file that makes no sense is reported and
  // the defaults are used.  Nothing happens when the policy is not
  // configured or has started already.
  void Start(int desktopScale, const std::string& settingsPath);
  bool Started() const { return m_started; }

  // The scale a new w x h window opens at on `area`, with `frame` around it:
  // the scale in force, reduced to what fits.  The main window's scale
  // becomes the scale in force.
  int OpenScale(int w, int h, const FrameBorders& frame, const ScreenRect& area, bool mainWindow);
  // The main window shows at k after all (its frame, known only once it
  // showed, did not leave room for more): k is now the scale in force.
  void Shown(int k, const ScreenRect& area);
  // The scale in force: the one the main window shows.
  int InForce() const { return m_configured ? m_inForce : 1; }

  // The scale a key asks for, for the lw x lh main window with `frame` on
  // `area`; nothing when it changes nothing (the end of the range, a larger
  // scale that does not fit, or a key that is not a scale key).
  std::optional<int> AfterKey(DisplayKey key, int w, int h, const FrameBorders& frame,
                              const ScreenRect& area) const;
  // The scale stepped to by a key is shown and remembered (the reset key:
  // the desktop's scale is remembered, as "auto").
  void Choose(int k, bool isDefault);

  bool Fullscreen() const { return m_configured && m_fullscreen; }
  void SetFullscreen(bool on, bool remember);

  // Writes the settings file when the player changed something; a failure
  // is reported once.
  void Remember();

  // What would be written (for the tests).
  const DisplaySettings& Remembered() const { return m_saved; }

 private:
  void Say(const std::string& text) const;
  void NoteMainScale(int k, const ScreenRect& area);

  bool m_configured = false;
  bool m_started = false;
  DisplayOptions m_options;
  std::string m_name = "drovane";
  std::string m_path;
  DisplaySettings m_saved;    // what the file says, changed by the player's keys
  DisplaySettings m_written;  // what the file said when last read or written
  bool m_dirty = false;       // `m_saved` differs from the file
  bool m_saveWarned = false;  // a failed save has been reported once
  bool m_fitWarned = false;   // an option's scale that did not fit has been reported
  int m_desktopScale = 1;
  int m_inForce = 1;  // the scale the main window shows
  bool m_fullscreen = false;
  Warn m_warn;
};

// The program's one policy, which the backend follows.
ScalePolicy& TheScalePolicy();

}  // namespace winlayer
