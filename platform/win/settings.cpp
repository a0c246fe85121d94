/*
 * Loads, checks and rewrites the small key=value file that holds the display scale and the
 * fullscreen choice. Loading reads the text under a size limit and parses it into a separate
 * struct, so a caller gets a complete result or the defaults. Saving takes a lock, reads the file
 * again, edits the lines of the changed keys and hands over the new text to replace the old file
 * whole. The keep key has its own reader, which follows the same line rules but passes over errors
 * in other lines.
 */
#include "platform/win/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/files/whole_file.h"
#include "platform/quote/shown.h"
#include "platform/win/scale.h"

namespace winlayer {

namespace {

// Bounds both reading and saving, so a save cannot grow the file past what a load accepts. Exactly
// 65536 bytes still pass.
constexpr std::size_t kMaxFileSize = 64 * 1024;

// The '#' makes the parser skip this line. The text must not be empty either: UpdateSettingsText
// calls itself with it to start a new file.
constexpr const char* kHeading =
    "# Drovane's display settings, written by the game when they change.\n";

// Dropping '\r' lets files with CRLF line ends parse like others. '\n' is not dropped.
std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// A value as a message shows it, in quotes.
std::string Quote(const std::string& s) { return "'" + quote::Shown(s) + "'"; }

// A text's lines as std::getline gives them (split at '\n'; the last needs
// none).  Split by hand: a string stream would set up the C++ library's
// locales, about half a megabyte of its pages resident for good.
class Lines {
 public:
  // Keeps a reference, not a copy, so the text must outlive this object and stay unchanged while
  // lines are read.
  explicit Lines(const std::string& text) : m_text(text) {}
  bool Next(std::string& line) {
    // After a last line without '\n', m_at is one past the size, hence >= and not ==. A text "a\n"
    // gives the single line "a", with no empty line after it.
    if (m_at >= m_text.size()) return false;
    std::size_t end = m_text.find('\n', m_at);
    if (end == std::string::npos) end = m_text.size();
    line.assign(m_text, m_at, end - m_at);
    m_at = end + 1;
    return true;
  }

 private:
  const std::string& m_text;
  std::size_t m_at = 0;
};

}  // namespace

std::string ConfigDir(const char* xdgConfigHome, const char* home) {
  return files::ProgramDir(xdgConfigHome, home, ".config");
}

std::string SettingsPath(const char* xdgConfigHome, const char* home) {
  const std::string dir = ConfigDir(xdgConfigHome, home);
  return dir.empty() ? dir : dir + "/drovane.conf";
}

bool ParseSettings(const std::string& text, DisplaySettings& out, std::string& reason) {
  out = DisplaySettings{};
  if (text.find('\0') != std::string::npos) {
    reason = "it holds a NUL byte";
    return false;
  }
  // Filled apart from out, so an error halfway through the text leaves out at the defaults and not
  // half set.
  DisplaySettings s;
  Lines lines(text);
  std::string raw;
  int lineNo = 0;
  while (lines.Next(raw)) {
    ++lineNo;
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    // The first '=' splits the line and any later one stays in the value. Both sides are trimmed,
    // so " scale = 3 " gives "scale" and "3".
    const auto eq = line.find('=');
    if (eq == std::string::npos) {
      reason = "line " + std::to_string(lineNo) + " is not key=value: " + Quote(line);
      return false;
    }
    const std::string key = Trim(line.substr(0, eq));
    const std::string value = Trim(line.substr(eq + 1));
    if (key == "scale") {
      if (value == "auto") {
        // A repeated key overrides the earlier one, so "auto" must clear a number that a previous
        // scale line set.
        s.scale.reset();
      } else if (const auto k = scale_number::Parse(value)) {
        s.scale = *k;
      } else {
        reason = "line " + std::to_string(lineNo) + ": scale must be 1 to 8 or auto, not " +
                 Quote(value);
        return false;
      }
    } else if (key == "fullscreen") {
      if (value != "0" && value != "1") {
        reason =
            "line " + std::to_string(lineNo) + ": fullscreen must be 0 or 1, not " + Quote(value);
        return false;
      }
      s.fullscreen = value == "1";
    } else if (key.empty()) {
      reason = "line " + std::to_string(lineNo) + " has no key: " + Quote(line);
      return false;
    }
    // Other keys belong to other versions: kept out of the way, not an error.
  }
  out = s;
  return true;
}

std::string FormatSettings(const DisplaySettings& s) {
  std::string text = kHeading;
  text += "scale=" + (s.scale ? std::to_string(*s.scale) : std::string("auto")) + "\n";
  text += std::string("fullscreen=") + (s.fullscreen ? "1" : "0") + "\n";
  return text;
}

namespace {

// The settings file's text, read with the bounds of LoadSettings.
LoadResult ReadSettingsText(const std::string& path, std::string& text, std::string& reason) {
  text.clear();
  // O_NONBLOCK keeps the open from hanging when the path is a FIFO with no writer; the file type
  // is checked next.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    // ENOTDIR means that a part of the path is not a directory, so the file cannot exist either.
    // reason is not set for Missing.
    if (errno == ENOENT || errno == ENOTDIR) return LoadResult::Missing;
    reason = std::strerror(errno);
    return LoadResult::Invalid;
  }
  struct stat st {};
  // Asks about the open descriptor, not the path, so the file checked is the one that is read.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    reason = "it is not a regular file";
    close(fd);
    return LoadResult::Invalid;
  }
  char buf[4096];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      reason = std::strerror(errno);
      close(fd);
      return LoadResult::Invalid;
    }
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
    // Checked after each block, so an oversized file stops the loop at most 4096 bytes past the
    // limit.
    if (text.size() > kMaxFileSize) {
      reason = "it is larger than " + std::to_string(kMaxFileSize / 1024) + " KiB";
      close(fd);
      return LoadResult::Invalid;
    }
  }
  close(fd);
  return LoadResult::Loaded;
}

std::string ScaleValue(const DisplaySettings& s) {
  return s.scale ? std::to_string(*s.scale) : std::string("auto");
}

}  // namespace

std::string UpdateSettingsText(const std::string& text, const DisplaySettings& before,
                               const DisplaySettings& after) {
  DisplaySettings parsed;
  std::string reason;
  // SaveSettings refuses such a text before it gets here, so this whole rewrite serves only other
  // callers.
  if (!ParseSettings(text, parsed, reason)) return FormatSettings(after);
  struct Change {
    const char* key;
    std::string line;
    bool done = false;
  };
  std::vector<Change> changes;
  if (before.scale != after.scale) changes.push_back({"scale", "scale=" + ScaleValue(after)});
  if (before.fullscreen != after.fullscreen)
    changes.push_back({"fullscreen", std::string("fullscreen=") + (after.fullscreen ? "1" : "0")});
  // A new file: the heading, then the keys that changed.
  if (text.empty()) return UpdateSettingsText(kHeading, before, after);
  // The lines, each with its line end, and the last line of every key.
  std::vector<std::string> lines;
  // Each piece keeps its own line end, so joining the pieces again gives back untouched lines byte
  // for byte.
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    const std::size_t next = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(at, next - at));
    at = next;
  }
  for (Change& c : changes) {
    // Searches from the end, because the parser lets the last line of a key win; changing an
    // earlier one would have no effect.
    for (std::size_t i = lines.size(); i-- > 0;) {
      // The '\n' is still attached and Trim leaves it. That does no harm, since only the part
      // before '=' is compared and a blank line drops out for want of an '='.
      const std::string line = Trim(lines[i]);
      if (line.empty() || line[0] == '#') continue;
      const auto eq = line.find('=');
      if (eq == std::string::npos || Trim(line.substr(0, eq)) != c.key) continue;
      // The new line takes over the old one's ending: "scale=2\r\n" becomes "scale=3\r\n", and a
      // last line without an ending stays without one.
      const bool ended = !lines[i].empty() && lines[i].back() == '\n';
      const bool crlf = ended && lines[i].size() >= 2 && lines[i][lines[i].size() - 2] == '\r';
      lines[i] = c.line + (crlf ? "\r\n" : ended ? "\n" : "");
      c.done = true;
      break;
    }
  }
  std::string out;
  for (const std::string& l : lines) out += l;
  for (const Change& c : changes) {
    if (c.done) continue;
    // Without this an added key would run into an unfinished last line: "fullscreen=1" plus scale
    // 3 gives "fullscreen=1\nscale=3\n".
    if (!out.empty() && out.back() != '\n') out += '\n';
    out += c.line + "\n";
  }
  return out;
}

LoadResult LoadSettings(const std::string& path, DisplaySettings& out, std::string& reason) {
  out = DisplaySettings{};
  std::string text;
  const LoadResult read = ReadSettingsText(path, text, reason);
  if (read != LoadResult::Loaded) return read;
  if (!ParseSettings(text, out, reason)) return LoadResult::Invalid;
  return LoadResult::Loaded;
}

bool LoadKeepSetting(const std::string& path, std::string& reason) {
  reason.clear();
  std::string text;
  std::string ignored;
  // The read error is dropped on purpose: with no readable file the default of keeping applies,
  // and reason stays empty.
  if (path.empty() || ReadSettingsText(path, text, ignored) != LoadResult::Loaded) return true;
  bool keep = true;
  Lines lines(text);
  std::string raw;
  for (int lineNo = 1; lines.Next(raw); ++lineNo) {
    const std::string line = Trim(raw);
    const auto eq = line.find('=');
    if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
    if (Trim(line.substr(0, eq)) != "keep") continue;
    const std::string value = Trim(line.substr(eq + 1));
    // Each keep line overwrites both the answer and the reason, so the last one decides: "keep=2"
    // followed by "keep=0" gives false with no reason.
    keep = value != "0";
    reason = value == "0" || value == "1"
                 ? std::string()
                 : "line " + std::to_string(lineNo) + ": keep must be 0 or 1, not " + Quote(value);
  }
  return keep;
}

bool SaveSettings(const std::string& path, const DisplaySettings& before,
                  const DisplaySettings& after, std::string& reason) {
  if (path.empty()) {
    reason = "neither XDG_CONFIG_HOME nor HOME names a directory";
    return false;
  }
  // Must come before the lock, whose file lies in the same folder.
  if (!files::MakeParents(path, reason)) return false;
  // Another copy of the game saving at the same moment waits here, so that
  // neither renames its merge over a file the other has changed since it
  // read it.
  files::Lock lock;
  if (!lock.Take(path + ".lock", reason)) return false;
  // Reading and replacing both use the link's target, so a symbolic link at path survives the
  // save.
  const std::string target = files::LinkTarget(path, reason);
  if (target.empty()) return false;
  std::string text;
  std::string why;
  // A file the loader refuses stays as it is, for the player to mend: it may
  // hold what no save can put back.
  const LoadResult read = ReadSettingsText(target, text, why);
  DisplaySettings parsed;
  if (read == LoadResult::Invalid ||
      (read == LoadResult::Loaded && !ParseSettings(text, parsed, why))) {
    reason = quote::Escaped(target) + " is kept as it is, since it cannot be used (" + why + ")";
    return false;
  }
  if (read == LoadResult::Missing) text.clear();
  // A missing file gives an empty text here, which yields the heading and the changed keys.
  const std::string updated = UpdateSettingsText(text, before, after);
  // Nor is a file written that the next load would refuse.
  if (updated.size() > kMaxFileSize) {
    reason = quote::Escaped(target) +
             " is kept as it is, since the change would make it larger than " +
             std::to_string(kMaxFileSize / 1024) + " KiB";
    return false;
  }
  return files::ReplaceWhole(target, updated, reason);
}

}  // namespace winlayer
