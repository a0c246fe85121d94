#include "platform/win/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "platform/win/scale.h"

namespace winlayer {

namespace {

constexpr std::size_t kMaxFileSize = 64 * 1024;

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// A short, printable form of a value for a message.
std::string Quote(const std::string& s) {
  std::string q;
  for (unsigned char c : s.substr(0, 40)) {
    if (c >= 0x20 && c < 0x7F) {
      q += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      q += hex;
    }
  }
  if (s.size() > 40) q += "...";
  return "'" + q + "'";
}

// Creates every missing directory above `path`'s last component.
bool MakeParents(const std::string& path, std::string& reason) {
  for (std::size_t i = 1; i < path.size(); ++i) {
    if (path[i] != '/') continue;
    const std::string dir = path.substr(0, i);
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
      reason = "cannot create " + dir + ": " + std::strerror(errno);
      return false;
    }
  }
  return true;
}

}  // namespace

std::string ConfigDir(const char* xdgConfigHome, const char* home) {
  std::string base;
  if (xdgConfigHome && xdgConfigHome[0] == '/') {
    base = xdgConfigHome;
  } else if (home && home[0] == '/') {
    base = std::string(home) + "/.config";
  } else {
    return {};
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/drovane";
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
  DisplaySettings s;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    const auto eq = line.find('=');
    if (eq == std::string::npos) {
      reason = "line " + std::to_string(lineNo) + " is not key=value: " + Quote(line);
      return false;
    }
    const std::string key = Trim(line.substr(0, eq));
    const std::string value = Trim(line.substr(eq + 1));
    if (key == "scale") {
      if (value == "auto") {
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
  if (in.bad()) {
    reason = "it cannot be read";
    return false;
  }
  out = s;
  return true;
}

std::string FormatSettings(const DisplaySettings& s) {
  std::string text = "# Drovane's display settings, written by the game when they change.\n";
  text += "scale=" + (s.scale ? std::to_string(*s.scale) : std::string("auto")) + "\n";
  text += std::string("fullscreen=") + (s.fullscreen ? "1" : "0") + "\n";
  return text;
}

LoadResult LoadSettings(const std::string& path, DisplaySettings& out, std::string& reason) {
  out = DisplaySettings{};
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return LoadResult::Missing;
    reason = std::strerror(errno);
    return LoadResult::Invalid;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    reason = "it is not a regular file";
    close(fd);
    return LoadResult::Invalid;
  }
  std::string text;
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
    if (text.size() > kMaxFileSize) {
      reason = "it is larger than " + std::to_string(kMaxFileSize / 1024) + " KiB";
      close(fd);
      return LoadResult::Invalid;
    }
  }
  close(fd);
  if (!ParseSettings(text, out, reason)) return LoadResult::Invalid;
  return LoadResult::Loaded;
}

bool SaveSettings(const std::string& path, const DisplaySettings& settings, std::string& reason) {
  if (path.empty()) {
    reason = "neither XDG_CONFIG_HOME nor HOME names a directory";
    return false;
  }
  if (!MakeParents(path, reason)) return false;
  const std::string temp = path + ".tmp" + std::to_string(getpid());
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    reason = "cannot create " + temp + ": " + std::strerror(errno);
    return false;
  }
  const std::string text = FormatSettings(settings);
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      reason = "cannot write " + temp + ": " + std::strerror(n < 0 ? errno : EIO);
      close(fd);
      unlink(temp.c_str());
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  const int synced = fsync(fd) == 0 ? 0 : errno;
  const int closed = close(fd) == 0 ? 0 : errno;
  if (synced || closed) {
    reason = "cannot write " + temp + ": " + std::strerror(synced ? synced : closed);
    unlink(temp.c_str());
    return false;
  }
  if (rename(temp.c_str(), path.c_str()) != 0) {
    reason = "cannot replace " + path + ": " + std::strerror(errno);
    unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace winlayer
