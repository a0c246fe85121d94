// MaskSet: the ship's three collision masks, one cell a byte, in one flat
// buffer indexed by frame, column and row.  Built once from the sprite
// sheet's pixels; read by the mask test of every missile's point.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "platform/gdi/windef.h"

// The colour of sheet pixel (x, y), 0x00BBGGRR; black (0) is empty.
using SheetPixelReader = std::function<COLORREF(int x, int y)>;

class MaskSet {
 public:
  static constexpr int kFrames = 3;
  static constexpr int kBlock = 4;  // a solid pixel marks kBlock x kBlock cells

  MaskSet() = default;  // empty: no masks built yet
  MaskSet(MaskSet&& other) noexcept = default;
  MaskSet& operator=(MaskSet&& other) noexcept = default;
  MaskSet(const MaskSet&) = delete;
  MaskSet& operator=(const MaskSet&) = delete;

  // The masks of frames `width` x `height` pixels side by side in a sheet:
  // 3 masks of (width + 4) columns by (height + 4) rows, every cell 1 where
  // a solid frame pixel's 4 x 4 block reaches it.
  static MaskSet Build(int width, int height, const SheetPixelReader& readPixel);

  bool empty() const { return m_cells.empty(); }
  // The cell of `frame` at (column, row), within the mask's columns and rows.
  unsigned char At(int frame, int column, int row) const {
    return m_cells[Index(frame, column, row)];
  }
  // The buffer, for telling two sets apart.
  const void* data() const { return m_cells.data(); }

  friend bool operator==(const MaskSet& masks, std::nullptr_t) { return masks.empty(); }

 private:
  // Frame after frame, column after column within a frame, the rows of a
  // column one after another.
  std::size_t Index(int frame, int column, int row) const {
    return (static_cast<std::size_t>(frame) * m_columns + static_cast<std::size_t>(column)) *
               m_rows +
           static_cast<std::size_t>(row);
  }

  std::vector<unsigned char> m_cells;
  int m_columns = 0;
  int m_rows = 0;
};
