// Stars, missiles, the ship and the explosion, pixel for pixel.
#include <cmath>
#include <limits>

#include "tests/render/render_fixture.h"

namespace {

struct GlyphColors {
  COLORREF core, rim, light;
};
constexpr GlyphColors kRed{RGB(128, 0, 0), RGB(255, 0, 0), RGB(255, 128, 128)};
constexpr GlyphColors kBlueGlyph{RGB(0, 0, 128), RGB(0, 0, 255), RGB(128, 128, 255)};
constexpr GlyphColors kGreen{RGB(0, 128, 0), RGB(0, 255, 0), RGB(128, 255, 128)};

// The glyph around (X, Y): columns X-2..X+1, rows Y-2..Y+1; '.' is left as
// it was, 'r' rim, 'c' core, 'l' light, 'w' white.
constexpr const char* kGlyph[4] = {".rr.", "rwcr", "rccl", ".rl."};

void PaintGlyph(Picture& p, int X, int Y, const GlyphColors& c) {
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      COLORREF colour;
      switch (kGlyph[row][col]) {
        case 'r': colour = c.rim; break;
        case 'c': colour = c.core; break;
        case 'l': colour = c.light; break;
        case 'w': colour = RGB(255, 255, 255); break;
        default: continue;
      }
      p.Set(X - 2 + col, Y - 2 + row, colour);
    }
}

GlyphColors ColorsOfKind(int kind) {
  return kind == MISSILE_FAST ? kBlueGlyph : kind == MISSILE_GUIDED ? kGreen : kRed;
}

TEST_F(RenderTest, MissileGlyphOfEachKindLeavesItsCornersAlone) {
  struct Case {
    int kind;
    GlyphColors colors;
  };
  const Case cases[] = {{MISSILE_NORMAL, kRed},
                        {MISSILE_FAST, kBlueGlyph},
                        {MISSILE_GUIDED, kGreen},
                        {3, kRed},
                        {-1, kRed}};
  // Stars under two corners show through.
  game.m_stars[0].x = 8.0, game.m_stars[0].y = 8.0, game.m_stars[0].color = RGB(1, 2, 3);
  game.m_stars[1].x = 11.0, game.m_stars[1].y = 11.0, game.m_stars[1].color = RGB(4, 5, 6);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    game.m_missiles[7].x = 10.0;
    game.m_missiles[7].y = 10.0;
    game.m_missiles[7].kind = c.kind;
    Picture expected(20, 20);
    expected.Set(8, 8, RGB(1, 2, 3));
    expected.Set(11, 11, RGB(4, 5, 6));
    PaintGlyph(expected, 10, 10, c.colors);
    EXPECT_TRUE(SamePicture(Render(20, 20), expected));
  }
}

TEST_F(RenderTest, MissilePositionsTruncateTowardZeroAndClipAtTheEdges) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double x, y;
    int X, Y;  // where the glyph is drawn; far away means nowhere
  };
  const Case cases[] = {
      {-0.5, 5.0, 0, 5},                               // around X = 0, not -1: two columns clipped
      {0.7, 5.9, 0, 5},         {-1.5, -0.99, -1, 0},  // three columns and two rows clipped
      {23.5, 8.0, 23, 8},                              // right edge: column X + 1 clipped
      {25.9, 8.0, 25, 8},                              // beyond: only the left rim column shows
      {26.0, 8.0, 1000, 1000},                         // wholly outside
      {5.0, 16.5, 5, 16},                              // below: only the top rim row shows
      {1e300, 5.0, 1000, 1000}, {-1e300, -1e300, 1000, 1000}, {inf, -inf, 1000, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    game.m_missiles[0].x = c.x;
    game.m_missiles[0].y = c.y;
    Picture expected(24, 16);
    PaintGlyph(expected, c.X, c.Y, kRed);
    EXPECT_TRUE(SamePicture(Render(24, 16), expected));
  }
}

// The conversion at the clamp's edges.  Beyond an int's range the
// processor's own conversion gives INT_MIN, and a picture cannot tell that
// from the clamp (both draw nothing): only the value shows it.
TEST(ToPixel, ClampsFarOutsideEverySurface) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  // clang-format off
  const struct { double v; int want; } cases[] = {
      {-0.5, 0}, {0.7, 0}, {-1.5, -1},
      {1073741823.9, 1073741823}, {1073741824.5, PIXEL_LIMIT}, {2147483648.0, PIXEL_LIMIT},
      {1e300, PIXEL_LIMIT}, {inf, PIXEL_LIMIT},
      {-1073741823.9, -1073741823}, {-2147483649.0, -PIXEL_LIMIT}, {-1e300, -PIXEL_LIMIT},
      {-inf, -PIXEL_LIMIT}, {std::nan(""), -PIXEL_LIMIT},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(ToPixel(c.v), c.want) << c.v;
}

TEST_F(RenderTest, AllSixtyMissilesAreDrawnInArrayOrderWhateverTheirOtherFields) {
  // Three pixels apart, so each glyph covers part of the one before it.
  Picture expected(40, 25);
  for (int i = 0; i < MISSILE_COUNT; ++i) {
    CMissile& m = game.m_missiles[i];
    m.x = 2.0 + 3 * (i % 12) + 0.25;
    m.y = 2.0 + 4 * (i / 12) + 0.75;
    m.kind = i % 3;
    m.vx = -1e9 * i;
    m.vy = std::nan("");
    m.active = i % 2;
    m.guideTicks = -i;
    PaintGlyph(expected, 2 + 3 * (i % 12), 2 + 4 * (i / 12), ColorsOfKind(i % 3));
  }
  EXPECT_TRUE(SamePicture(Render(40, 25), expected));
  game.m_nState = STATE_PAUSED;
  EXPECT_TRUE(SamePicture(Render(40, 25), expected));
}

TEST_F(RenderTest, StarsArePixelsAtTruncatedPositions) {
  game.m_stars[0].x = 3.9, game.m_stars[0].y = 0.2, game.m_stars[0].color = RGB(9, 8, 7);
  game.m_stars[1].x = -0.9, game.m_stars[1].y = 4.5, game.m_stars[1].color = RGB(255, 255, 255);
  game.m_stars[2].x = 6.0, game.m_stars[2].y = -1.0, game.m_stars[2].color = RGB(255, 0, 0);
  game.m_stars[3].x = 1e300, game.m_stars[3].y = 2.0, game.m_stars[3].color = RGB(255, 0, 0);
  Picture expected(8, 8);
  expected.Set(3, 0, RGB(9, 8, 7));
  expected.Set(0, 4, RGB(255, 255, 255));
  EXPECT_TRUE(SamePicture(Render(8, 8), expected));
}

TEST_F(RenderTest, ShipFrameFollowsVxBlackIsTransparentAndItCoversTheMissiles) {
  ASSERT_EQ(game.m_ship.width, 14);
  ASSERT_EQ(game.m_ship.height, 13);
  struct Case {
    double vx;
    int frame;
  };
  const Case cases[] = {
      {0.0, 0}, {1.0, 0}, {-1.0, 0}, {1.0000000000000002, 1}, {3.0, 1}, {-1.0000000000000002, 2},
      {-3.0, 2}};
  game.m_ship.x = 10.7;  // drawn at (10, 5)
  game.m_ship.y = 5.2;
  game.m_ship.vy = 2.5;
  // A missile under the ship's right columns (empty in frame 1) and one under
  // its middle, and a star in its transparent top-left corner.
  game.m_missiles[0].x = 22.0, game.m_missiles[0].y = 11.0;
  game.m_missiles[1].x = 17.0, game.m_missiles[1].y = 14.0, game.m_missiles[1].kind = 2;
  game.m_stars[0].x = 10.0, game.m_stars[0].y = 5.0, game.m_stars[0].color = RGB(7, 7, 7);
  Picture beneath(32, 24);
  beneath.Set(10, 5, RGB(7, 7, 7));
  PaintGlyph(beneath, 22, 11, kRed);
  PaintGlyph(beneath, 17, 14, kGreen);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vx);
    game.m_ship.vx = c.vx;
    Picture expected = beneath;
    int opaque = 0;
    for (int y = 0; y < 13; ++y)
      for (int x = 0; x < 14; ++x)
        if (ShipPixel(c.frame, x, y) != 0) {
          expected.Set(10 + x, 5 + y, ShipPixel(c.frame, x, y));
          ++opaque;
        }
    EXPECT_GT(opaque, 70);
    EXPECT_TRUE(SamePicture(Render(32, 24), expected));
  }
}

TEST_F(RenderTest, ExplosionFrameFollowsTheStateAndShowsNothingElse) {
  struct Case {
    int state;
    int frame;
  };
  const Case cases[] = {{2, 0},  {3, 0},  {4, 1},  {5, 1},  {6, 2},  {7, 2},  {8, 3}, {9, 3},
                        {10, 4}, {11, 4}, {12, 5}, {13, 5}, {14, 6}, {15, 6}, {16, 7}};
  // Missiles, the ship and status texts in view: none of them may appear.
  game.m_ship.x = 20.6;  // centre (27.6, 26.8): cell pixel (7, 7) at (27, 26)
  game.m_ship.y = 20.3;
  game.m_missiles[0].x = 27.0, game.m_missiles[0].y = 26.0;
  game.m_missiles[1].x = 5.0, game.m_missiles[1].y = 30.0;
  game.m_strLeftMsg = "\xBE\xF8\xC3\xEE\xA3\xA1" /* 绝妙！ */;
  game.m_strRightMsg = "\xB8\xDF\xCB\xD9\xB5\xAF\xB7\xC5\xCF\xC2" /* 高速弹放下 */;
  game.m_stars[0].x = 44.0, game.m_stars[0].y = 30.0, game.m_stars[0].color = RGB(3, 3, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    game.m_nState = c.state;
    Picture expected(48, 40);
    expected.Set(44, 30, RGB(3, 3, 3));
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        if (ExplosionPixel(c.frame, x, y) != 0)
          expected.Set(27 - 7 + x, 26 - 7 + y, ExplosionPixel(c.frame, x, y));
    // The results screen's heading takes the top 12 rows; its other texts
    // lie outside this buffer.
    const int fromRow = c.state == STATE_RESULT ? 12 : 0;
    EXPECT_TRUE(SamePicture(Render(48, 40), expected, fromRow));
  }
}

TEST_F(RenderTest, ExplosionSitsOnTheTruncatedCentreClippedNotShifted) {
  struct Case {
    double shipX, shipY;  // the centre is (x + 7, y + 6.5)
    int cx, cy;
  };
  const Case cases[] = {
      {-7.5, -7.0, 0, 0},    // centre (-0.5, -0.5): truncated to 0, half the cell clipped
      {-9.9, -4.0, -2, 2},   // centre (-2.9, 2.5)
      {37.9, 20.2, 44, 26},  // centre (44.9, 26.7): clipped at the right and bottom
      {-30.0, 0.0, -23, 6},  // wholly outside
  };
  game.m_nState = 14;  // frame 6, the densest over the whole cell
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.shipX << ", " << c.shipY);
    game.m_ship.x = c.shipX;
    game.m_ship.y = c.shipY;
    Picture expected(48, 32);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        if (ExplosionPixel(6, x, y) != 0)
          expected.Set(c.cx - 7 + x, c.cy - 7 + y, ExplosionPixel(6, x, y));
    EXPECT_TRUE(SamePicture(Render(48, 32), expected));
  }
}

TEST_F(RenderTest, TitleScreenDrawsNoExplosion) {
  game.m_nState = STATE_TITLE;
  game.m_ship.x = 20.0;
  game.m_ship.y = 250.0;
  const Picture withShipInView = Render(327, 277);
  game.m_ship.x = game.m_ship.y = -1000.0;
  EXPECT_TRUE(SamePicture(withShipInView, Render(327, 277)));
}

TEST_F(RenderTest, PausedEqualsRunningWithoutTexts) {
  for (int i = 0; i < MISSILE_COUNT; ++i) {
    game.m_missiles[i].x = 5.0 + 5 * i;
    game.m_missiles[i].y = 3.0 + (i % 4);
    game.m_missiles[i].kind = i % 3;
  }
  for (int i = 0; i < STAR_COUNT; ++i) {
    game.m_stars[i].x = 3.0 * i;
    game.m_stars[i].y = 2.0 * i;
    game.m_stars[i].color = RGB(i, 255 - i, 100);
  }
  game.m_ship.x = 150.0;
  game.m_ship.y = 2.0;
  game.m_ship.vx = 2.0;
  game.m_strLeftMsg = "\xBE\xF8\xC3\xEE\xA3\xA1" /* 绝妙！ */;
  game.m_strRightMsg = "\xD6\xC6\xB5\xBC\xB5\xAF\xB7\xC5\xCF\xC2" /* 制导弹放下 */;
  game.m_nState = STATE_PAUSED;
  const Picture paused = Render(327, 277);
  game.m_nState = STATE_RUNNING;
  EXPECT_FALSE(SamePicture(paused, Render(327, 277)));
  game.m_strLeftMsg.Empty();
  game.m_strRightMsg.Empty();
  EXPECT_TRUE(SamePicture(paused, Render(327, 277)));
}

}  // namespace
