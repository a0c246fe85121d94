// The windows' scale and fullscreen, decided without the desktop's library.
#include "platform/win/scale_policy.h"

#include <cstdio>

#include "platform/quote/shown.h"

namespace winlayer {

namespace {

// The multiplication sign of the messages, which go to a UTF-8 terminal.
const std::string kTimes = reinterpret_cast<const char*>(u8"×");

}  // namespace

void ConfigureDisplay(const DisplayOptions& options, const std::string& programName) {
  TheScalePolicy().Configure(options, programName);
}

ScalePolicy& TheScalePolicy() {
  static ScalePolicy policy;
  return policy;
}

void ScalePolicy::Configure(const DisplayOptions& options, const std::string& programName) {
  // Until this is set, OpenScale answers 1, AfterKey offers nothing, and Start, Shown, Choose and
  // Remember return at once.
  m_configured = true;
  m_options = options;
  if (!programName.empty()) m_name = programName;
}

void ScalePolicy::Say(const std::string& text) const {
  if (m_warn) {
    m_warn(text);
    return;
  }
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
}

void ScalePolicy::Start(int desktopScale, const std::string& settingsPath) {
  // A call before Configure leaves m_started clear, so a later one can still load the settings;
  // once one has counted, the rest are ignored.
  if (!m_configured || m_started) return;
  m_started = true;
  m_desktopScale = desktopScale;
  m_path = settingsPath;
  std::string reason;
  if (!m_path.empty() && LoadSettings(m_path, m_saved, reason) == LoadResult::Invalid) {
    Say(m_name + ": warning: ignoring the settings in " + quote::Escaped(m_path) + " (" + reason +
        "); using the defaults");
    m_saved = DisplaySettings{};
  }
  // The baseline that Remember hands to SaveSettings. Command-line options stay out of m_saved, so
  // they are not saved as choices.
  m_written = m_saved;
  // The option beats the saved scale, which beats the desktop's: option 3, saved 2 and desktop 1
  // give 3. Nothing is fitted to a screen yet; OpenScale does that.
  m_inForce = m_options.scale ? *m_options.scale : m_saved.scale ? *m_saved.scale : m_desktopScale;
  m_fullscreen = m_options.fullscreen || m_saved.fullscreen;
}

void ScalePolicy::NoteMainScale(int k, const ScreenRect& area) {
  m_inForce = k;
  // An option the player typed that cannot be granted is said once; a
  // remembered or desktop scale that does not fit is reduced quietly.
  if (m_options.scale && k < *m_options.scale && !m_fitWarned) {
    m_fitWarned = true;
    Say(m_name + ": --scale " + std::to_string(*m_options.scale) + " does not fit this screen (" +
        std::to_string(area.w) + " " + kTimes + " " + std::to_string(area.h) + "); showing " +
        std::to_string(k) + kTimes);
  }
}

int ScalePolicy::OpenScale(int w, int h, const FrameBorders& frame, const ScreenRect& area,
                           bool mainWindow) {
  if (!m_configured) return 1;
  const int k = FitScale(m_inForce, w, h, frame, area);
  // Other windows are fitted from the scale in force without changing it; here only the main
  // window's result replaces it.
  if (mainWindow) NoteMainScale(k, area);
  return k;
}

void ScalePolicy::Shown(int k, const ScreenRect& area) {
  if (!m_configured || k == m_inForce) return;
  NoteMainScale(k, area);
}

std::optional<int> ScalePolicy::AfterKey(DisplayKey key, int w, int h, const FrameBorders& frame,
                                         const ScreenRect& area) const {
  if (!m_configured) return std::nullopt;
  const int now = m_inForce;
  int next = now;
  switch (key) {
    case DisplayKey::ScaleUp:
      // FitScale returns less than it was asked for when the larger picture does not fit: at 2
      // with room for 2 only, asking for 3 gives 2, and the key changes nothing.
      if (now < kMaxScale && FitScale(now + 1, w, h, frame, area) == now + 1) next = now + 1;
      break;
    case DisplayKey::ScaleDown:
      if (now > kMinScale) next = now - 1;
      break;
    // Unlike the other two keys, a reset returns its scale even when that is already in force.
    case DisplayKey::ScaleReset: return FitScale(m_desktopScale, w, h, frame, area);
    default: return std::nullopt;
  }
  if (next == now) return std::nullopt;
  return next;
}

void ScalePolicy::Choose(int k, bool isDefault) {
  if (!m_configured) return;
  m_inForce = k;
  // With no saved scale, the next run's Start follows the desktop's unless an option is given.
  if (isDefault)
    m_saved.scale.reset();
  else
    m_saved.scale = k;
  m_dirty = true;
}

void ScalePolicy::SetFullscreen(bool on, bool remember) {
  m_fullscreen = on;
  if (remember) {
    m_saved.fullscreen = on;
    m_dirty = true;
  }
}

void ScalePolicy::Remember() {
  if (!m_configured || !m_dirty) return;
  // Cleared before the attempt, so a failed save waits for the next Choose or remembered
  // SetFullscreen; m_written is unchanged then, and that attempt still carries the earlier
  // changes.
  m_dirty = false;
  std::string reason;
  // Only what changed since is written: what another copy of the game
  // saved meanwhile stays.
  if (SaveSettings(m_path, m_written, m_saved, reason)) {
    m_written = m_saved;
  } else if (!m_saveWarned) {
    m_saveWarned = true;
    Say(m_name + ": warning: cannot save the settings: " + reason);
  }
}

}  // namespace winlayer
