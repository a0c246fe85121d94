// The collision masks of the ship and the mask test of one missile's point.
#pragma once

#include "game/ship.h"

enum class MaskOutcome {
  Outside,  // outside the (width + 4) x (height + 4) box
  Near,     // inside the box, on a clear cell: a near miss
  Hit,      // on a solid cell
};

// One allocation holding mask[3][width + 4][height + 4], every cell 1 where a
// solid frame pixel's 4 x 4 block reaches it.  Freed with FreeMaskSet.
unsigned char*** BuildMaskSet(int width, int height, const SheetPixelReader& readPixel);
void FreeMaskSet(unsigned char*** masks);

// The point (mx, my) against the ship where it stands, with the mask of the
// frame the ship is drawn in.  The ship's masks must have been built.
MaskOutcome MaskTest(const CShip& ship, double mx, double my);
