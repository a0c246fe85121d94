// Building the collision masks from a sheet's pixels.
#include "game/mask_set.h"

// Scans the sheet frame by frame and spreads each non-black pixel right and down over zeroed
// cells.
MaskSet MaskSet::Build(int width, int height, const SheetPixelReader& readPixel) {
  MaskSet masks;
  // The furthest write is column width + 2, so the last column and row stay clear.
  masks.m_columns = width + kBlock;
  masks.m_rows = height + kBlock;
  masks.m_cells.assign(static_cast<std::size_t>(kFrames) * masks.m_columns * masks.m_rows, 0);
  for (int f = 0; f < kFrames; ++f) {
    for (int j = 0; j < width; ++j) {
      for (int k = 0; k < height; ++k) {
        if (readPixel(f * width + j, k) == 0) continue;
        for (int c = j; c < j + kBlock; ++c) {
          for (int r = k; r < k + kBlock; ++r) masks.m_cells[masks.Index(f, c, r)] = 1;
        }
      }
    }
  }
  return masks;
}
