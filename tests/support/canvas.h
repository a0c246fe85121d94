// A memory DC with a bitmap of its own, for the tests and benchmarks that
// draw off screen.
#pragma once

#include "platform/gdi/gdi.h"

namespace test_support {

// A w x h memory surface: black, or filled with one colour.
struct Canvas {
  CBitmap bitmap;
  CDC dc;
  int w, h;
  Canvas(int width, int height) : w(width), h(height) {
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateCompatibleBitmap(&dc, w, h);
    dc.SelectObject(&bitmap);
  }
  Canvas(int width, int height, COLORREF fill) : Canvas(width, height) {
    dc.FillSolidRect(0, 0, w, h, fill);
  }
};

}  // namespace test_support
