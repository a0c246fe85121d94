// The mask test of one missile's point against the ship's collision masks.
#pragma once

#include "game/ship.h"

enum class MaskOutcome {
  Outside,  // outside the (width + 4) x (height + 4) box
  Near,     // inside the box, on a clear cell: a near miss
  Hit,      // on a solid cell
};

// The point (mx, my) against the ship where it stands, with the mask of the
// frame the ship is drawn in.  The ship's masks must have been built.
MaskOutcome MaskTest(const CShip& ship, double mx, double my);
