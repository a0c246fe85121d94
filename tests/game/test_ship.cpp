// Ship motion: thrust, damping, speed limits, wall stops, frame and centre.
#include <gtest/gtest.h>

#include "game/ship.h"

namespace {

// Large enough that a ship starting at 50000 reaches no wall, so only thrust, damping and the
// limit act on it.
const RECT kWide{0, 0, 100000, 100000};
constexpr ArrowKeys kNone{};
// The initialisers go by position: the second flag adds to vx and the fourth to vy.
constexpr ArrowKeys kRight{false, true, false, false};

// The supplied 14 x 13 frame, at (x, y).
void Frame(CShip& ship, double x, double y) {
  ship.width = 14;
  ship.height = 13;
  ship.x = x;
  ship.y = y;
}

// Each step damps first and then adds thrust, v = v * 0.99 + 0.2, so 0.2 is followed by 0.198 +
// 0.2 = 0.398. Step 5 ends at 0.98 and step 6 at 1.17, which is why the frame changes there; step
// 17 would reach 3.14 and is cut to 3.
TEST(Ship, AcceleratesFromRestToTheLimit) {
  CShip ship;
  Frame(ship, 50000.0, 50000.0);
  const double first[] = {0.2, 0.398, 0.59402};
  for (int step = 1; step <= 40; ++step) {
    ship.Move(kWide, kRight);
    if (step <= 3) {
      EXPECT_NEAR(ship.vx, first[step - 1], 1e-15) << "step " << step;
    }
    if (step == 5) {
      EXPECT_EQ(ship.GetFrame(), 0);
    }
    if (step == 6) {
      EXPECT_NEAR(ship.vx, 1.17039701198, 1e-11);
      EXPECT_EQ(ship.GetFrame(), 1);
    }
    if (step == 16) {
      EXPECT_LT(ship.vx, 3.0);
    }
    if (step >= 17) {
      EXPECT_EQ(ship.vx, 3.0) << "step " << step;
    }
    EXPECT_EQ(ship.vy, 0.0);
  }
}

TEST(Ship, DecaysFromTheLimitBackToLevel) {
  CShip ship;
  Frame(ship, 50000.0, 50000.0);
  ship.vx = 3.0;
  // Without thrust only the factor 0.99 acts: 3 * 0.99^109 is about 1.003, still above the frame
  // threshold of 1, and one more step gives about 0.993.
  for (int step = 1; step <= 110; ++step) {
    ship.Move(kWide, kNone);
    if (step == 109) {
      EXPECT_EQ(ship.GetFrame(), 1);
    }
  }
  EXPECT_EQ(ship.GetFrame(), 0);
  // Leftwards the same way, into frame 2.
  ship.vx = -1.0;
  EXPECT_EQ(ship.GetFrame(), 0);
  ship.vx = -1.0000001;
  EXPECT_EQ(ship.GetFrame(), 2);
}

TEST(Ship, OppositeKeysCancel) {
  CShip ship;
  Frame(ship, 50000.0, 50000.0);
  ship.vx = 1.0;
  ship.vy = -1.0;
  ship.Move(kWide, ArrowKeys{true, true, true, true});
  EXPECT_EQ(ship.vx, 0.99);
  EXPECT_EQ(ship.vy, -0.99);
  // The position moves by the new, damped velocity: 50000 + 0.99, not 50000 + 1.
  EXPECT_EQ(ship.x, 50000.99);
}

TEST(Ship, DiagonalReachesBothLimits) {
  CShip ship;
  Frame(ship, 50000.0, 50000.0);
  // The limit applies to each axis by itself, so a diagonal flight is faster than a straight one:
  // 3 * sqrt(2).
  for (int i = 0; i < 30; ++i) ship.Move(kWide, ArrowKeys{false, true, false, true});
  EXPECT_EQ(ship.vx, 3.0);
  EXPECT_EQ(ship.vy, 3.0);
  EXPECT_EQ(ship.GetSpeed(), 4.242640687119285);
}

TEST(Ship, StopsAtTheWalls) {
  const RECT arena{0, 0, 327, 277};
  struct Case {
    double x, y, vx, vy;
    ArrowKeys keys;
    double wantX, wantY, wantVx, wantVy;
  } const cases[] = {
      // Against the right edge: x = right - width, vx = 0, vy untouched.
      {313.0, 100.0, 2.0, 1.0, kRight, 313.0, 100.99, 0.0, 0.99},
      {312.6, 100.0, 0.5, 0.0, kNone, 313.0, 100.0, 0.0, 0.0},
      {312.0, 100.0, 0.5, 0.0, kNone, 312.495, 100.0, 0.495, 0.0},  // still inside
      {0.5, 100.0, -1.0, 0.0, kNone, 0.0, 100.0, 0.0, 0.0},
      {100.0, 0.5, 0.0, -1.0, kNone, 100.0, 0.0, 0.0, 0.0},
      {100.0, 263.5, 0.0, 1.0, kNone, 100.0, 264.0, 0.0, 0.0},
  };
  for (const auto& c : cases) {
    CShip ship;
    Frame(ship, c.x, c.y);
    ship.vx = c.vx;
    ship.vy = c.vy;
    ship.Move(arena, c.keys);
    EXPECT_DOUBLE_EQ(ship.x, c.wantX) << "from " << c.x << ", " << c.y;
    EXPECT_DOUBLE_EQ(ship.y, c.wantY) << "from " << c.x << ", " << c.y;
    EXPECT_EQ(ship.vx, c.wantVx) << "from " << c.x << ", " << c.y;
    EXPECT_DOUBLE_EQ(ship.vy, c.wantVy) << "from " << c.x << ", " << c.y;
  }
  // Held against the right edge, only vy counts for the speed.
  CShip ship;
  Frame(ship, 313.0, 100.0);
  ship.vy = 1.0;
  ship.Move(arena, kRight);
  EXPECT_EQ(ship.GetFrame(), 0);
  EXPECT_EQ(ship.GetSpeed(), 0.99);
}

TEST(Ship, NarrowArenaPushesTheShipPastTheLeftEdge) {
  CShip ship;
  Frame(ship, 2.0, 2.0);
  // When the Arena is smaller than the ship, both walls of an axis are violated and the right and
  // bottom ones win, giving a negative position. The next move in a normal Arena brings it back to
  // the left and top edges.
  ship.Move(RECT{0, 0, 10, 8}, kNone);
  EXPECT_EQ(ship.x, -4.0);  // 10 - 14
  EXPECT_EQ(ship.y, -5.0);  // 8 - 13
  ship.Move(RECT{0, 0, 327, 277}, kNone);
  EXPECT_EQ(ship.x, 0.0);
  EXPECT_EQ(ship.y, 0.0);
}

TEST(Ship, ResetAndCentre) {
  CShip fresh;
  EXPECT_EQ(fresh.GetCenter().cx, 0.0);
  EXPECT_EQ(fresh.GetCenter().cy, 0.0);
  EXPECT_EQ(fresh.mask, nullptr);

  // Reset puts the top-left corner, not the ship's centre, on the whole-number midpoint (left +
  // right) / 2: 327 / 2 gives 163 and (-7 + 0) / 2 gives -3. GetCenter then adds half the frame, 7
  // and 6.5.
  struct Case {
    RECT arena;
    double x, y;
  } const cases[] = {
      {{0, 0, 327, 277}, 163.0, 138.0},
      {{0, 0, 321, 277}, 160.0, 138.0},
      {{0, 0, 0, 0}, 0.0, 0.0},
      {{-7, -3, 0, 0}, -3.0, -1.0},  // truncated toward zero
  };
  for (const auto& c : cases) {
    CShip ship;
    Frame(ship, 5.0, 5.0);
    ship.vx = 2.0;
    ship.vy = -2.0;
    ship.Reset(c.arena);
    EXPECT_EQ(ship.x, c.x);
    EXPECT_EQ(ship.y, c.y);
    EXPECT_EQ(ship.vx, 0.0);
    EXPECT_EQ(ship.vy, 0.0);
    EXPECT_EQ(ship.GetCenter().cx, c.x + 7.0);
    EXPECT_EQ(ship.GetCenter().cy, c.y + 6.5);
  }
}

}  // namespace
