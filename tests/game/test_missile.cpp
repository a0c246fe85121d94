// Missiles: launch draws and placement, aim, guided steering, leaving the
// Arena, and the relaunch kind.
#include <gtest/gtest.h>

#include <cmath>

#include "game/game.h"
#include "game/missile.h"
#include "game/random.h"
#include "game/ship.h"
#include "game_test_util.h"

namespace {

const RECT kArena{0, 0, 320, 280};

// The supplied 14 x 13 frame with its centre at (cx, cy).
void CentreShip(CShip& ship, double cx, double cy) {
  ship.width = 14;
  ship.height = 13;
  ship.x = cx - 7.0;
  ship.y = cy - 6.5;
}

double Length(double x, double y) { return std::sqrt(x * x + y * y); }

TEST(MissileLaunch, WorkedExample) {
  struct Case {
    MissileKind kind;
    double vx, vy, speed;
  } const cases[] = {
      {MISSILE_NORMAL, 1.959228, 0.401777, 2.0},
      {MISSILE_FAST, 3.918456, 0.803554, 4.0},
      {MISSILE_GUIDED, 2.938842, 0.602666, 3.0},
  };
  for (const auto& c : cases) {
    CShip ship;
    CentreShip(ship, 167.0, 144.5);  // at (160.0, 138.0)
    CMissile m;
    game_random::ScriptDraws({2, 50, 100, 20, 20});
    m.Launch(kArena, ship, 2.0, c.kind);
    EXPECT_EQ(m.x, -50.0);
    EXPECT_EQ(m.y, 100.0);
    EXPECT_NEAR(m.vx, c.vx, 5e-7) << "kind " << c.kind;
    EXPECT_NEAR(m.vy, c.vy, 5e-7) << "kind " << c.kind;
    EXPECT_NEAR(Length(m.vx, m.vy), c.speed, 1e-12);
    EXPECT_EQ(m.kind, c.kind);
    EXPECT_EQ(m.active, 1);
    EXPECT_EQ(m.guideTicks, 200);
  }
}

TEST(MissileLaunch, EdgesDrawsAndPlacement) {
  // The unused draws carry a value that would show if it were used.
  struct Case {
    RECT arena;
    std::vector<int> draws;  // the edge's draws, then rx and ry
    double x, y;
  } const cases[] = {
      {kArena, {0, 319, 99, 0, 0}, 319.0, -99.0},          // top
      {kArena, {4, 640, 0, 0, 0}, 0.0, 0.0},               // top, 0 beyond
      {kArena, {1, 5, 31999, 99, 0, 0}, 5.0, 379.0},       // bottom
      {kArena, {5, 320, 31999, 100, 0, 0}, 0.0, 280.0},    // bottom, on the line
      {kArena, {2, 99, 279, 0, 0}, -99.0, 279.0},          // left
      {kArena, {6, 100, 280, 0, 0}, 0.0, 0.0},             // left, 0 beyond
      {kArena, {3, 31999, 0, 99, 0, 0}, 419.0, 0.0},       // right
      {kArena, {7, 31999, 559, 200, 0, 0}, 320.0, 279.0},  // right, on the line
      // An empty Arena: the same draws, a remainder by its width or height 0.
      {{0, 0, 0, 280}, {0, 319, 5, 0, 0}, 0.0, -5.0},
      {{0, 0, 0, 280}, {1, 319, 31999, 5, 0, 0}, 0.0, 285.0},
      {{0, 0, 320, 0}, {2, 5, 279, 0, 0}, -5.0, 0.0},
      {{0, 0, 320, 0}, {3, 31999, 279, 5, 0, 0}, 325.0, 0.0},
      {{0, 0, 0, 0}, {3, 1, 2, 3, 4, 5}, 3.0, 0.0},
  };
  for (const auto& c : cases) {
    CShip ship;
    CentreShip(ship, 167.0, 144.5);
    CMissile m;
    game_random::ResetDrawCount();
    game_random::ScriptDraws(c.draws);
    m.Launch(c.arena, ship, 2.0, MISSILE_NORMAL);
    EXPECT_EQ(game_random::DrawCount(), c.draws.size()) << "edge draw " << c.draws[0];
    EXPECT_EQ(m.x, c.x) << "edge draw " << c.draws[0];
    EXPECT_EQ(m.y, c.y) << "edge draw " << c.draws[0];
    EXPECT_TRUE(std::isfinite(m.vx) && std::isfinite(m.vy));
    EXPECT_NEAR(Length(m.vx, m.vy), 2.0, 1e-12);
  }
}

TEST(MissileLaunch, JitterIsMinusTwentyToTwenty) {
  // The aim point lies cx - 20 + rx % 41: straight down from above the
  // centre with rx % 41 = 20, furthest left with 0, furthest right with 40.
  struct Case {
    int rx;
    double ax;
  } const cases[] = {{20, 0.0}, {41 * 7 + 20, 0.0}, {0, -20.0}, {40, 20.0}};
  for (const auto& c : cases) {
    CShip ship;
    CentreShip(ship, 100.0, 150.0);
    CMissile m;
    game_random::ScriptDraws({0, 100, 0, c.rx, 20});  // top, at (100, 0)
    m.Launch(kArena, ship, 2.0, MISSILE_NORMAL);
    EXPECT_NEAR(m.vx / m.vy, c.ax / 150.0, 1e-12) << "rx " << c.rx;
  }
}

TEST(MissileLaunch, ZeroAimFliesStraightInward) {
  // The ship's centre exactly on the launch point and the jitter 0: there is
  // no direction to aim in, so the missile flies inward at its kind's speed.
  struct Case {
    std::vector<int> draws;
    double px, py;
    double dx, dy;  // the inward direction
  } const cases[] = {
      {{0, 100, 0, 20, 20}, 100.0, 0.0, 0.0, 1.0},
      {{1, 100, 0, 0, 20, 20}, 100.0, 280.0, 0.0, -1.0},
      {{2, 0, 100, 20, 20}, 0.0, 100.0, 1.0, 0.0},
      {{3, 0, 100, 0, 20, 20}, 320.0, 100.0, -1.0, 0.0},
  };
  const struct {
    MissileKind kind;
    double speed;
  } kinds[] = {{MISSILE_NORMAL, 2.0}, {MISSILE_FAST, 4.0}, {MISSILE_GUIDED, 3.0}};
  for (const auto& c : cases) {
    for (const auto& k : kinds) {
      CShip ship;
      CentreShip(ship, c.px, c.py);
      CMissile m;
      game_random::ScriptDraws(c.draws);
      m.Launch(kArena, ship, 2.0, k.kind);
      EXPECT_EQ(m.x, c.px);
      EXPECT_EQ(m.y, c.py);
      EXPECT_EQ(m.vx, c.dx * k.speed) << "edge " << c.draws[0] << " kind " << k.kind;
      EXPECT_EQ(m.vy, c.dy * k.speed) << "edge " << c.draws[0] << " kind " << k.kind;
    }
  }
}

TEST(MissileMove, LeavingIsReportedOnlyFromInside) {
  const RECT arena{0, 0, 327, 277};
  CShip ship;
  CentreShip(ship, 160.0, 140.0);
  struct Case {
    double x, y, vx, vy;
    bool left;
  } const cases[] = {
      {100.0, 100.0, 2.0, 0.0, false},   // inside to inside
      {100.0, 0.0, 0.0, -1.0, true},     // launched 0 beyond the top, moving out
      {0.0, 100.0, -1.0, 0.0, true},     // on the left line
      {100.0, 277.0, 0.0, 0.5, true},    // on the bottom line
      {327.0, 100.0, 0.5, 0.0, true},    // on the right line
      {326.0, 100.0, 1.0, 0.0, false},   // onto the right line: still inside
      {-5.0, 100.0, -2.0, 0.0, false},   // outside, moving further away
      {-5.0, 100.0, 10.0, 0.0, false},   // outside, moving in
      {-1.0, -1.0, -3.0, 500.0, false},  // outside to far outside
  };
  for (const auto& c : cases) {
    CMissile m;
    m.x = c.x;
    m.y = c.y;
    m.vx = c.vx;
    m.vy = c.vy;
    m.active = 1;
    EXPECT_EQ(m.Move(arena, ship), c.left) << "from " << c.x << ", " << c.y;
    EXPECT_EQ(m.x, c.x + c.vx);
    EXPECT_EQ(m.y, c.y + c.vy);
    EXPECT_EQ(m.active, c.left ? 0 : 1);
  }
}

TEST(MissileSteering, WorkedExample) {
  CShip ship;
  CentreShip(ship, 100.0, 150.0);
  CMissile m;
  m.x = 100.0;
  m.y = 50.0;
  m.vx = 3.0;
  m.kind = MISSILE_GUIDED;
  m.active = 1;
  m.guideTicks = 200;
  EXPECT_FALSE(m.Move(RECT{0, 0, 327, 277}, ship));
  EXPECT_EQ(m.x, 103.0);
  EXPECT_EQ(m.y, 50.0);
  EXPECT_NEAR(m.vx, 2.993329, 5e-7);
  EXPECT_NEAR(m.vy, 0.199955, 5e-7);
  EXPECT_NEAR(Length(m.vx, m.vy), 3.0, 1e-12);
  EXPECT_EQ(m.guideTicks, 199);
  EXPECT_EQ(m.kind, MISSILE_GUIDED);
}

TEST(MissileSteering, SlowSteeredSpeeds) {
  // Each case: a guided missile's place and velocity, the ship's centre, and
  // the velocity after one move.
  struct Case {
    const char* what;
    double x, y, vx, vy;
    double cx, cy;
    double wantVx, wantVy;
  } const cases[] = {
      // Steered to (0.05, 0): below 0.1, re-aimed at the centre, speed kept.
      {"re-aim", 200.0, 200.0, -0.15, -0.1, 100.0 + 199.85, 50.0 + 199.9,
       0.18027756377319945 * 100.0 / 111.80339887498948,
       0.18027756377319945 * 50.0 / 111.80339887498948},
      // Steered to exactly (0, 0.1): kept, rescaled to 0.25.
      {"exactly 0.1", 200.0, 200.0, 0.0, 0.25, 200.0, 125.25, 0.0, 0.25},
      // Moved onto the centre with a speed below 0.1: nothing to aim at,
      // the velocity of before the step is kept.
      {"on the centre", 100.0, 100.0, 0.0625, 0.0, 100.0625, 100.0, 0.0625, 0.0},
  };
  for (const auto& c : cases) {
    CShip ship;
    CentreShip(ship, c.cx, c.cy);
    CMissile m;
    m.x = c.x;
    m.y = c.y;
    m.vx = c.vx;
    m.vy = c.vy;
    m.kind = MISSILE_GUIDED;
    m.active = 1;
    m.guideTicks = 200;
    m.Move(RECT{0, 0, 327, 277}, ship);
    EXPECT_NEAR(m.vx, c.wantVx, 1e-9) << c.what;
    EXPECT_NEAR(m.vy, c.wantVy, 1e-9) << c.what;
    EXPECT_EQ(m.guideTicks, 199) << c.what;
  }
}

TEST(MissileSteering, GuidesForExactly200MovesThenFliesStraight) {
  CShip ship;
  CentreShip(ship, 50000.0, 50000.0);
  CMissile m;
  game_random::ScriptDraws({0, 100, 0, 20, 20});
  m.Launch(RECT{0, 0, 100000, 100000}, ship, 2.0, MISSILE_GUIDED);
  for (int move = 1; move <= 200; ++move) {
    ASSERT_EQ(m.kind, MISSILE_GUIDED) << "before move " << move;
    m.Move(RECT{0, 0, 100000, 100000}, ship);
    EXPECT_NEAR(Length(m.vx, m.vy), 3.0, 1e-9);
  }
  EXPECT_EQ(m.kind, MISSILE_NORMAL);
  EXPECT_EQ(m.guideTicks, 0);
  const double vx = m.vx;
  const double vy = m.vy;
  m.Move(RECT{0, 0, 100000, 100000}, ship);
  EXPECT_EQ(m.vx, vx);
  EXPECT_EQ(m.vy, vy);
  EXPECT_EQ(m.guideTicks, 0);
}

TEST(MissileRelaunch, KindAndItsDraws) {
  struct Case {
    MissileKind special;
    std::vector<int> draws;
    MissileKind kind;
    std::uint64_t drawn;
  } const cases[] = {
      {MISSILE_NORMAL, {5}, MISSILE_NORMAL, 1},  {MISSILE_NORMAL, {199}, MISSILE_NORMAL, 1},
      {MISSILE_NORMAL, {0, 4}, MISSILE_FAST, 2}, {MISSILE_NORMAL, {32700, 7}, MISSILE_GUIDED, 2},
      {MISSILE_FAST, {0, 7}, MISSILE_NORMAL, 0}, {MISSILE_GUIDED, {0, 7}, MISSILE_NORMAL, 0},
  };
  for (const auto& c : cases) {
    game_random::ResetDrawCount();
    game_random::ScriptDraws(c.draws);
    EXPECT_EQ(CGame::RelaunchKind(c.special), c.kind);
    EXPECT_EQ(game_random::DrawCount(), c.drawn);
  }
  game_random::ScriptDraws({});
}

}  // namespace
