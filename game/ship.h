// CShip: the player's craft, its placement, its inertial motion under the
// arrow keys, and the values derived from it.
#pragma once

#include "game/host.h"
#include "game/mask_set.h"
#include "platform/gdi/gdi.h"

struct CenterPoint {
  double cx;
  double cy;
};

class CShip {
 public:
  double x = 0.0;   // left edge of the frame
  double y = 0.0;   // top edge of the frame
  double vx = 0.0;  // pixels per tick, positive rightwards
  double vy = 0.0;  // pixels per tick, positive downwards
  CDC dc;           // memory surface holding the sprite sheet
  CBitmap sheet;    // IDB_SHIP
  int width = 0;    // one frame: the sheet's width / 3
  int height = 0;   // the sheet's height
  // The collision masks, mask.At(frame, column, row); empty until built.
  MaskSet mask;

  CShip() = default;
  CShip(const CShip&) = delete;
  CShip& operator=(const CShip&) = delete;

  void Reset(const RECT& arena);
  void Move(const RECT& arena, const ArrowKeys& keys);
  // Loads IDB_SHIP into `dc`/`sheet` (compatible with pClientDC) and sets
  // `width` and `height`.  False, with both 0, when the bitmap cannot be
  // loaded.
  bool LoadSheet(CDC* pClientDC);
  // Builds the three collision masks from the sheet's pixels, read through
  // `readPixel` (the ship's own `dc` in play, any source in tests).  Needs
  // `width` and `height`; called once, while `mask` is empty.
  void BuildMasks(const SheetPixelReader& readPixel);
  CenterPoint GetCenter() const;
  int GetFrame() const;  // 0 level, 1 banking right, 2 banking left
  double GetSpeed() const;
};
