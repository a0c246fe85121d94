/*
 * Pure arithmetic on sizes and settings, with no state kept between calls. Text from the desktop
 * becomes a wanted whole-number scale, FitScale lowers that until picture and frame fit an area,
 * and CentredClient and KeepInside place a client rectangle by its frame. The Wayland helpers turn
 * logical sizes into device pixels and back, so that the same fitting and placing can serve there
 * too.
 */
#include "platform/win/scale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace winlayer {

std::optional<double> XftDpi(const std::string& resources) {
  // Lines split by hand: a string stream would set up the C++ library's
  // locales, about half a megabyte of its pages resident for good.
  constexpr std::string_view key = "Xft.dpi:";
  std::optional<double> found;
  for (std::size_t at = 0; at < resources.size();) {
    std::size_t stop = resources.find('\n', at);
    if (stop == std::string::npos) stop = resources.size();
    const std::string_view line(resources.data() + at, stop - at);
    at = stop + 1;
    if (!line.starts_with(key)) continue;
    const std::string value(line.substr(key.size()));
    const char* begin = value.c_str();
    char* end = nullptr;
    const double dpi = std::strtod(begin, &end);
    // No number follows the key: the line is skipped and a value found earlier stands.
    if (end == begin) continue;
    while (*end == ' ' || *end == '\t' || *end == '\r') ++end;
    // The last setting of a key wins in a resource database.
    if (*end == '\0' && std::isfinite(dpi) && dpi > 0) found = dpi;
  }
  return found;
}

int ScaleFromDpi(double dpi) {
  if (!std::isfinite(dpi) || dpi <= 0) return 1;
  // Halves round down: 1.5 -> 1, anything above it -> 2.
  const double k = std::ceil(dpi / 96.0 - 0.5);
  // The clamp comes before the cast, so a huge dpi cannot overflow int; 40 dpi gives ceil(-0.08) =
  // 0, raised to 1.
  return static_cast<int>(std::clamp(k, double{kMinScale}, double{kMaxScale}));
}

int DesktopScale(const char* gdkScale, const std::string& resources) {
  if (gdkScale) {
    if (const auto k = scale_number::Parse(gdkScale)) return *k;
  }
  if (const auto dpi = XftDpi(resources)) return ScaleFromDpi(*dpi);
  return 1;
}

ScreenRect WaylandDeviceArea(const WaylandOutput& output) {
  const int s = std::max(1, output.scale);
  return ScreenRect{0, 0, output.logicalW * s, output.logicalH * s};
}

FrameBorders WaylandFrame(const WaylandOutput& output) {
  FrameBorders b;
  b.top = kWaylandTitleBar * std::max(1, output.scale);
  return b;
}

int WaylandLogicalSize(int devicePixels, const WaylandOutput& output) {
  const int s = std::max(1, output.scale);
  // At scale 2, 641 device pixels need (641 + 1) / 2 = 321 logical ones.
  return (devicePixels + s - 1) / s;
}

int WaylandScale(int deviceW, int logicalW) {
  if (logicalW <= 0 || deviceW <= logicalW) return 1;
  // Adding half the divisor rounds to the nearest, halves going up: 2880 over 1920 gives 3840 /
  // 1920 = 2.
  return std::clamp((deviceW + logicalW / 2) / logicalW, kMinScale, kMaxScale);
}

int FitScale(int wanted, int w, int h, const FrameBorders& b, const ScreenRect& area) {
  int k = std::clamp(wanted, kMinScale, kMaxScale);
  if (area.w <= 0 || area.h <= 0) return k;  // nothing known about the screen
  // Widened so that k * w cannot overflow. Borders thicker than the area leave negative room, and
  // the loop then stops at 1.
  const long long availW = static_cast<long long>(area.w) - b.left - b.right;
  const long long availH = static_cast<long long>(area.h) - b.top - b.bottom;
  while (k > 1 &&
         (static_cast<long long>(k) * w > availW || static_cast<long long>(k) * h > availH))
    --k;
  return k;
}

ScreenRect CentredClient(int cx, int cy, int w, int h, const FrameBorders& b) {
  const int frameW = w + b.left + b.right, frameH = h + b.top + b.bottom;
  return ScreenRect{cx - frameW / 2 + b.left, cy - frameH / 2 + b.top, w, h};
}

ScreenRect KeepInside(const ScreenRect& c, const FrameBorders& b, const ScreenRect& area) {
  if (area.w <= 0 || area.h <= 0) return c;
  ScreenRect r = c;
  int frameX = r.x - b.left, frameY = r.y - b.top;
  const int frameW = r.w + b.left + b.right, frameH = r.h + b.top + b.bottom;
  frameX = std::min(frameX, area.x + area.w - frameW);
  frameY = std::min(frameY, area.y + area.h - frameH);
  // The left and top limits are applied last, so they win when the frame is larger than the area.
  frameX = std::max(frameX, area.x);
  frameY = std::max(frameY, area.y);
  r.x = frameX + b.left;
  r.y = frameY + b.top;
  return r;
}

}  // namespace winlayer
