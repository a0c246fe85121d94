// CStar: one pixel of the falling background star field.
#pragma once

#include "platform/gdi/windef.h"

class CStar {
 public:
  double x = 0.0;
  double y = 0.0;
  double vx = 0.0;
  double vy = 0.0;
  COLORREF color = 255;

  void Place(const RECT& arena);  // six draws
  void Move(const RECT& arena);
  void Recolor();  // three draws: blue, green, red
};
