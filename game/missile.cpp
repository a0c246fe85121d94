// Missiles: launched from just beyond a random edge at the ship's centre, give
// or take 20 pixels; guided ones steer after the ship for 200 moves.
#include "game/missile.h"

#include <cmath>

#include "game/random.h"
#include "game/ship.h"

namespace {

bool Outside(const RECT& arena, double x, double y) {
  return x < static_cast<double>(arena.left) || y < static_cast<double>(arena.top) ||
         x > static_cast<double>(arena.right) || y > static_cast<double>(arena.bottom);
}

}  // namespace

void CMissile::Launch(const RECT& arena, const CShip& ship, double speed, MissileKind newKind) {
  const int w = arena.right - arena.left;
  const int h = arena.bottom - arena.top;

  // Every draw of the edge's row is taken, in order, even where its value
  // is not used.
  const int edge = game_random::Draw() % 4;
  int px = 0;
  int py = 0;
  switch (edge) {
    case 0: {  // top
      const int r2 = game_random::Draw();
      const int r3 = game_random::Draw();
      px = arena.left + game_random::Remainder(r2, w);
      py = arena.top - r3 % 100;
      break;
    }
    case 1: {  // bottom
      const int r2 = game_random::Draw();
      game_random::Draw();
      const int r4 = game_random::Draw();
      px = arena.left + game_random::Remainder(r2, w);
      py = arena.bottom + r4 % 100;
      break;
    }
    case 2: {  // left
      const int r2 = game_random::Draw();
      const int r3 = game_random::Draw();
      px = arena.left - r2 % 100;
      py = arena.top + game_random::Remainder(r3, h);
      break;
    }
    default: {  // right
      game_random::Draw();
      const int r3 = game_random::Draw();
      const int r4 = game_random::Draw();
      px = arena.right + r4 % 100;
      py = arena.top + game_random::Remainder(r3, h);
      break;
    }
  }
  x = static_cast<double>(px);
  y = static_cast<double>(py);

  const CenterPoint c = ship.GetCenter();
  const int rx = game_random::Draw();
  const double ax = (c.cx - x - 20.0) + static_cast<double>(rx % 41);
  const int ry = game_random::Draw();
  const double ay = (c.cy - y - 20.0) + static_cast<double>(ry % 41);

  if (ax == 0.0 && ay == 0.0) {
    // No direction to aim in: fly straight inward from the edge at the
    // kind's speed rather than dividing by zero.
    double s = speed;
    if (newKind == MISSILE_FAST) s = s * 2.0;
    if (newKind == MISSILE_GUIDED) s = s * 1.5;
    vx = edge == 2 ? s : edge == 3 ? -s : 0.0;
    vy = edge == 0 ? s : edge == 1 ? -s : 0.0;
  } else {
    double f = speed / std::sqrt(ax * ax + ay * ay);
    if (newKind == MISSILE_FAST) f = f * 2.0;
    if (newKind == MISSILE_GUIDED) f = f * 1.5;
    vx = f * ax;
    vy = f * ay;
  }
  kind = newKind;
  active = 1;
  guideTicks = 200;
}

bool CMissile::Move(const RECT& arena, const CShip& ship) {
  const bool wasOutside = Outside(arena, x, y);
  x += vx;
  y += vy;

  if (kind == MISSILE_GUIDED) {
    const double s0 = std::sqrt(vx * vx + vy * vy);
    const CenterPoint c = ship.GetCenter();
    const double ox = c.cx - x;
    const double oy = c.cy - y;
    const double oldVx = vx;
    const double oldVy = vy;
    vx += 0.002 * ox;
    vy += 0.002 * oy;
    double s = std::sqrt(vx * vx + vy * vy);
    bool keep = false;
    if (s < 0.1) {
      if (ox == 0.0 && oy == 0.0) {
        // On the ship's centre there is nothing to re-aim at: keep the
        // velocity of before this step instead of dividing by zero.
        vx = oldVx;
        vy = oldVy;
        keep = true;
      } else {
        vx = ox;
        vy = oy;
        s = std::sqrt(ox * ox + oy * oy);
      }
    }
    if (!keep) {
      // The steered direction at the speed of before the step.
      const double ratio = s0 / s;
      vx *= ratio;
      vy *= ratio;
    }
    guideTicks -= 1;
    if (guideTicks == 0) kind = MISSILE_NORMAL;
  }

  if (wasOutside) return false;
  if (Outside(arena, x, y)) {
    active = 0;
    return true;
  }
  return false;
}
