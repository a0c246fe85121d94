// Shared by the renderer's tests: a game record set up by hand, memory
// surfaces, and whole-picture comparison.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/game.h"
#include "platform/gdi/gdi.h"
#include "render/renderer.h"
#include "res/embedded.h"
#include "res/resource.h"
#include "tests/support/canvas.h"
#include "tests/support/null_host.h"

// The pixels of a surface, row 0 at the top.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<COLORREF> pixels;

  Picture(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, 0) {}
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  COLORREF At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  // Clipped like the surfaces: a pixel outside is skipped.
  void Set(int x, int y, COLORREF c) {
    if (Inside(x, y)) pixels[static_cast<std::size_t>(y) * width + x] = c;
  }
};

// A memory surface with a black bitmap of its own.
struct Canvas : test_support::Canvas {
  using test_support::Canvas::Canvas;
  Picture Read() const {
    const GdiSurface s = dc.Surface();
    Picture p(s.width, s.height);
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x)
        p.Set(x, y, s.pixels[static_cast<std::size_t>(y) * s.stride + x]);
    return p;
  }
};

// Compares rows fromRow and below.
inline ::testing::AssertionResult SamePicture(const Picture& actual, const Picture& expected,
                                              int fromRow = 0) {
  if (actual.width != expected.width || actual.height != expected.height)
    return ::testing::AssertionFailure()
           << "size " << actual.width << "x" << actual.height << ", expected " << expected.width
           << "x" << expected.height;
  int differ = 0;
  int fx = -1, fy = -1;
  for (int y = fromRow; y < actual.height; ++y)
    for (int x = 0; x < actual.width; ++x)
      if (actual.At(x, y) != expected.At(x, y)) {
        if (differ++ == 0) fx = x, fy = y;
      }
  if (differ == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << differ << " pixels differ; first at (" << fx << ", " << fy << "): 0x" << std::hex
         << actual.At(fx, fy) << ", expected 0x" << expected.At(fx, fy);
}

// A game record set up field by field, with nothing in view: every star,
// missile and the ship lie far outside any buffer until a test places them.
class RenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { DrovaneInstallResources(); }

  RenderTest() : game(host) {
    explode.CreateCompatibleDC(nullptr);
    explosionSheet.LoadBitmap(IDB_EXPLOSION);
    explode.SelectObject(&explosionSheet);
    CDC screen;
    screen.CreateCompatibleDC(nullptr);
    game.m_ship.LoadSheet(&screen);
    for (CStar& s : game.m_stars) s.x = s.y = -1000.0;
    for (CMissile& m : game.m_missiles) m.x = m.y = -1000.0;
    game.m_ship.x = game.m_ship.y = -1000.0;
    game.m_nState = STATE_RUNNING;
  }

  Picture Render(int w, int h) {
    Canvas buffer(w, h);
    RenderFrame(buffer.dc, explode, game, RECT{0, 0, w, h});
    return buffer.Read();
  }

  // Pixel (x, y) of frame `frame` of the ship's sheet.
  COLORREF ShipPixel(int frame, int x, int y) const {
    return game.m_ship.dc.GetPixel(frame * game.m_ship.width + x, y);
  }
  COLORREF ExplosionPixel(int frame, int x, int y) const {
    return explode.GetPixel(16 * frame + x, y);
  }

  NullGameHost host;
  CGame game;
  CBitmap explosionSheet;
  CDC explode;
};
