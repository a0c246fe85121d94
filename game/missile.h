// CMissile: launch from beyond an edge, straight or guided flight, and the
// report of leaving the Arena.
#pragma once

#include <cstdint>

#include "platform/gdi/windef.h"

class CShip;

using MissileKind = std::int32_t;
constexpr MissileKind MISSILE_NORMAL = 0;
constexpr MissileKind MISSILE_FAST = 1;
constexpr MissileKind MISSILE_GUIDED = 2;

class CMissile {
 public:
  double x = 0.0;
  double y = 0.0;
  double vx = 0.0;
  double vy = 0.0;
  std::int32_t kind = MISSILE_NORMAL;
  std::int32_t active = 0;
  std::int32_t guideTicks = 0;

  // Five or six draws from the shared random source.
  void Launch(const RECT& arena, const CShip& ship, double speed, MissileKind kind);
  // True when this move took the missile out of the Arena.  No draws.
  bool Move(const RECT& arena, const CShip& ship);
};
