// The mask test: a missile's point looked up in the masks of the frame the
// ship is drawn in, where every solid pixel marks the 4 x 4 block of cells
// whose top-left cell is that pixel.
#include "game/collision.h"

namespace {

constexpr int kBlock = MaskSet::kBlock;

}  // namespace

MaskOutcome MaskTest(const CShip& ship, double mx, double my) {
  const int f = ship.GetFrame();
  // The cell is the offset less one, truncated toward zero.  Whether the cell
  // lies in the box is decided on the doubles first, so that no offset (a
  // missile far away, or one that never comes back) is ever truncated to an
  // int it does not fit: truncation gives a column below 0 exactly when the
  // offset is -1 or less, and one of width + 4 or more exactly when it is
  // width + 4 or more.
  const double dc = mx - ship.x - 1.0;
  const double dr = my - ship.y - 1.0;
  if (!(dc > -1.0 && dc < static_cast<double>(ship.width + kBlock))) return MaskOutcome::Outside;
  if (!(dr > -1.0 && dr < static_cast<double>(ship.height + kBlock))) return MaskOutcome::Outside;
  const int column = static_cast<int>(dc);
  const int row = static_cast<int>(dr);
  return ship.mask.At(f, column, row) != 0 ? MaskOutcome::Hit : MaskOutcome::Near;
}
