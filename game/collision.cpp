// Collision masks: every solid pixel of a frame marks the 4 x 4 block of cells
// whose top-left cell is that pixel; a missile's point is looked up in them.
#include "game/collision.h"

#include <cstddef>
#include <cstring>
#include <new>

namespace {

constexpr int kFrames = 3;
constexpr int kBlock = 4;  // a pixel marks kBlock x kBlock cells

}  // namespace

unsigned char*** BuildMaskSet(int width, int height, const SheetPixelReader& readPixel) {
  const int cols = width + kBlock;
  const int rows = height + kBlock;
  // Layout of the one block: the 3 frame pointers, then the 3 * cols column
  // pointers, then the cells.  The pointer parts keep the cells aligned.
  const std::size_t frameBytes = kFrames * sizeof(unsigned char**);
  const std::size_t columnBytes = static_cast<std::size_t>(kFrames) * cols * sizeof(unsigned char*);
  const std::size_t cellBytes = static_cast<std::size_t>(kFrames) * cols * rows;
  auto* block = static_cast<unsigned char*>(::operator new(frameBytes + columnBytes + cellBytes));
  auto* frames = reinterpret_cast<unsigned char***>(block);
  auto* columns = reinterpret_cast<unsigned char**>(block + frameBytes);
  unsigned char* cells = block + frameBytes + columnBytes;
  std::memset(cells, 0, cellBytes);

  for (int f = 0; f < kFrames; ++f) {
    new (&frames[f]) unsigned char**(columns + static_cast<std::ptrdiff_t>(f) * cols);
    for (int c = 0; c < cols; ++c) {
      new (&frames[f][c]) unsigned char*(cells +
                                         (static_cast<std::ptrdiff_t>(f) * cols + c) * rows);
    }
    for (int j = 0; j < width; ++j) {
      for (int k = 0; k < height; ++k) {
        if (readPixel(f * width + j, k) == 0) continue;
        for (int c = j; c < j + kBlock; ++c) {
          for (int r = k; r < k + kBlock; ++r) frames[f][c][r] = 1;
        }
      }
    }
  }
  return frames;
}

void FreeMaskSet(unsigned char*** masks) { ::operator delete(static_cast<void*>(masks)); }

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
  return ship.mask[f][column][row] != 0 ? MaskOutcome::Hit : MaskOutcome::Near;
}
