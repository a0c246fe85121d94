// Dialog units to pixels.  The dialogs use 9-point "宋体" at 96 DPI, whose
// base units are 6 x 12 pixels: a horizontal unit is a quarter of the base
// width, a vertical unit an eighth of the base height, truncated.
#pragma once

#include "platform/gdi/windef.h"

namespace winlayer {

constexpr int kDialogBaseX = 6;
constexpr int kDialogBaseY = 12;

constexpr int DialogToPixelsX(int x) { return x * kDialogBaseX / 4; }
constexpr int DialogToPixelsY(int y) { return y * kDialogBaseY / 8; }

inline RECT DialogRectToPixels(int x, int y, int cx, int cy) {
  RECT rc;
  rc.left = DialogToPixelsX(x);
  rc.top = DialogToPixelsY(y);
  rc.right = DialogToPixelsX(x + cx);
  rc.bottom = DialogToPixelsY(y + cy);
  return rc;
}

}  // namespace winlayer
