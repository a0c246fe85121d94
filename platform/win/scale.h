// Whole-number scaling of the windows' pictures: which scale the desktop
// asks for, the largest scale that fits an area, and where a window of a
// given size sits when centred.  No SDL here, so it can be tested alone.
#pragma once

#include <optional>
#include <string>

#include "platform/scale/scale_number.h"

namespace winlayer {

constexpr int kMinScale = scale_number::kMin;
constexpr int kMaxScale = scale_number::kMax;

struct ScreenRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const ScreenRect&) const = default;
};

// The window frame's thickness on each side (zero without a window manager).
struct FrameBorders {
  int top = 0, left = 0, bottom = 0, right = 0;
};

// Xft.dpi from an X resource database in its text form ("Xft.dpi:\t192"
// lines, as xrdb -query prints it); nothing when it is absent or not a
// positive number.
std::optional<double> XftDpi(const std::string& resources);

// The whole-number form of a DPI setting: dpi / 96 rounded to the nearest
// whole number, halves rounding down (144 dpi -> 1, 145 -> 2), within 1..8.
int ScaleFromDpi(double dpi);

// The desktop's scale: GDK_SCALE when it is a whole number from 1 to 8, else
// Xft.dpi from the resources, else 1.  gdkScale may be null.
int DesktopScale(const char* gdkScale, const std::string& resources);

// The largest scale from 1 up to `wanted` at which a w x h picture, with the
// frame around it, fits inside `area`; 1 when none does.
int FitScale(int wanted, int w, int h, const FrameBorders& borders, const ScreenRect& area);

// The client rectangle of a w x h window whose frame is centred on the
// point (cx, cy).
ScreenRect CentredClient(int cx, int cy, int w, int h, const FrameBorders& borders);

// Moves a client rectangle (with its frame) inside `area` where it can; a
// frame larger than the area keeps its top-left corner in it.
ScreenRect KeepInside(const ScreenRect& client, const FrameBorders& borders,
                      const ScreenRect& area);

}  // namespace winlayer
