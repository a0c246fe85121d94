// Collision masks: building from sheet pixels, the real sheet, and the mask
// test at the positions that show the truncation and the frames.
#include <gtest/gtest.h>

#include "game/collision.h"
#include "game/ship.h"
#include "game_test_util.h"

namespace {

// Cell (c, r) of frame f is solid exactly when a solid frame pixel (j, k)
// lies within c - 3 <= j <= c and r - 3 <= k <= r.
bool ExpectedCell(int f, int c, int r) {
  for (int j = c - 3; j <= c; ++j) {
    for (int k = r - 3; k <= r; ++k) {
      if (j >= 0 && j < 14 && k >= 0 && k < 13 && GridPixel(f * 14 + j, k) != 0) return true;
    }
  }
  return false;
}

TEST(Masks, BuiltFromTheSheetPixels) {
  CShip ship;
  GiveGridMasks(ship);
  ASSERT_NE(ship.mask, nullptr);
  for (int f = 0; f < 3; ++f) {
    for (int c = 0; c < 18; ++c) {
      for (int r = 0; r < 17; ++r) {
        ASSERT_EQ(ship.mask.At(f, c, r), ExpectedCell(f, c, r) ? 1 : 0)
            << "frame " << f << " cell " << c << ", " << r;
      }
    }
    for (int r = 0; r < 17; ++r) EXPECT_EQ(ship.mask.At(f, 17, r), 0);  // last column
    for (int c = 0; c < 18; ++c) EXPECT_EQ(ship.mask.At(f, c, 16), 0);  // last row
  }
}

TEST(Masks, SinglePixelMarksAFourByFourBlock) {
  // A 2 x 2 frame whose only solid pixel is (1, 0) in frame 2.
  CShip ship;
  ship.width = 2;
  ship.height = 2;
  ship.BuildMasks([](int x, int y) { return (x == 5 && y == 0) ? RGB(1, 0, 0) : 0; });
  for (int f = 0; f < 3; ++f) {
    for (int c = 0; c < 6; ++c) {
      for (int r = 0; r < 6; ++r) {
        const bool solid = f == 2 && c >= 1 && c <= 4 && r <= 3;
        EXPECT_EQ(ship.mask.At(f, c, r), solid ? 1 : 0) << f << " " << c << " " << r;
      }
    }
  }
}

TEST(Masks, TheEmbeddedSheetGivesTheSameMasks) {
  CShip real;
  real.LoadSheet(nullptr);
  ASSERT_EQ(real.width, 14);
  ASSERT_EQ(real.height, 13);
  real.BuildMasks([&real](int x, int y) { return real.dc.GetPixel(x, y); });
  CShip grid;
  GiveGridMasks(grid);
  for (int f = 0; f < 3; ++f) {
    for (int c = 0; c < 18; ++c) {
      for (int r = 0; r < 17; ++r) {
        ASSERT_EQ(real.mask.At(f, c, r), grid.mask.At(f, c, r)) << f << " " << c << " " << r;
      }
    }
  }
}

TEST(MaskTest, RelativePositions) {
  CShip ship;
  GiveGridMasks(ship);
  ship.x = 100.0;
  ship.y = 100.0;
  using O = MaskOutcome;
  struct Case {
    double rx, ry;
    O level, right, left;  // frames 0, 1, 2
  } const cases[] = {
      {0.5, 0.5, O::Near, O::Near, O::Near},           // cell (0, 0), clear everywhere
      {0.0, 5.0, O::Outside, O::Outside, O::Outside},  // column -1
      {5.0, 0.0, O::Outside, O::Outside, O::Outside},
      {1.999, 1.999, O::Near, O::Near, O::Near},  // still cell (0, 0)
      {7.0, 1.0, O::Hit, O::Hit, O::Near},        // cell (6, 0): solid in frame 0
      {15.5, 13.5, O::Hit, O::Near, O::Hit},      // cell (14, 12)
      {18.5, 10.0, O::Near, O::Near, O::Near},    // column 17, always clear
      {18.999, 10.0, O::Near, O::Near, O::Near},
      {19.0, 10.0, O::Outside, O::Outside, O::Outside},
      {10.0, 17.999, O::Near, O::Near, O::Near},  // row 16, always clear
      {10.0, 18.0, O::Outside, O::Outside, O::Outside},
      {-0.5, 5.0, O::Outside, O::Outside, O::Outside},
      // Far away, as a missile that is never relaunched ends up: decided
      // without truncating the offset to an int.
      {1e300, 5.0, O::Outside, O::Outside, O::Outside},
      {-1e300, 5.0, O::Outside, O::Outside, O::Outside},
      {5.0, 4e9, O::Outside, O::Outside, O::Outside},
      {5.0, -4e9, O::Outside, O::Outside, O::Outside},
  };
  const double vxOfFrame[] = {0.0, 1.5, -1.5};
  for (const auto& c : cases) {
    const O want[] = {c.level, c.right, c.left};
    for (int f = 0; f < 3; ++f) {
      ship.vx = vxOfFrame[f];
      ASSERT_EQ(ship.GetFrame(), f);
      EXPECT_EQ(MaskTest(ship, 100.0 + c.rx, 100.0 + c.ry), want[f])
          << "relative " << c.rx << ", " << c.ry << " frame " << f;
    }
  }
}

}  // namespace
