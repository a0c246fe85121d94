// The ship: placement for a new game, inertial motion under the arrow keys,
// the frame it banks into, its centre and its speed.
#include "game/ship.h"

#include <cmath>

#include "res/resource.h"

void CShip::Reset(const RECT& arena) {
  // The frame's top-left corner, not its centre, goes to the midpoint.
  x = static_cast<double>((arena.left + arena.right) / 2);
  y = static_cast<double>((arena.top + arena.bottom) / 2);
  vx = 0.0;
  vy = 0.0;
}

void CShip::Move(const RECT& arena, const ArrowKeys& keys) {
  double ax = 0.0;
  double ay = 0.0;
  if (keys.left) ax = -0.2;
  if (keys.right) ax = ax + 0.2;
  if (keys.up) ay = -0.2;
  if (keys.down) ay = ay + 0.2;

  // The old velocity is damped, then the thrust is added undamped.
  vx = vx * 0.99 + ax;
  vy = vy * 0.99 + ay;

  if (vx > 3.0) vx = 3.0;
  if (vy > 3.0) vy = 3.0;
  if (vx < -3.0) vx = -3.0;
  if (vy < -3.0) vy = -3.0;

  x = x + vx;
  y = y + vy;

  // Each test sees what the ones before it left; an Arena narrower than the
  // frame therefore ends with the frame's right edge on the Arena's.
  if (x < static_cast<double>(arena.left)) {
    x = static_cast<double>(arena.left);
    vx = 0.0;
  }
  if (y < static_cast<double>(arena.top)) {
    y = static_cast<double>(arena.top);
    vy = 0.0;
  }
  if (x + static_cast<double>(width) > static_cast<double>(arena.right)) {
    x = static_cast<double>(arena.right - width);
    vx = 0.0;
  }
  if (y + static_cast<double>(height) > static_cast<double>(arena.bottom)) {
    y = static_cast<double>(arena.bottom - height);
    vy = 0.0;
  }
}

bool CShip::LoadSheet(CDC* pClientDC) {
  dc.CreateCompatibleDC(pClientDC);
  if (!sheet.LoadBitmap(IDB_SHIP)) {
    width = 0;
    height = 0;
    return false;
  }
  dc.SelectObject(&sheet);
  BITMAP bm;
  sheet.GetBitmap(&bm);
  width = bm.bmWidth / 3;
  height = bm.bmHeight;
  return true;
}

void CShip::BuildMasks(const SheetPixelReader& readPixel) {
  mask = MaskSet::Build(width, height, readPixel);
}

CenterPoint CShip::GetCenter() const {
  return CenterPoint{x + static_cast<double>(width) * 0.5, y + static_cast<double>(height) * 0.5};
}

int CShip::GetFrame() const {
  if (vx > 1.0) return 1;
  if (vx < -1.0) return 2;
  return 0;
}

double CShip::GetSpeed() const { return std::sqrt(vx * vx + vy * vy); }
