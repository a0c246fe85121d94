// The collision masks' one allocation: its layout, building it from a sheet's
// pixels, and giving it back.
#include "game/mask_set.h"

#include <cstring>
#include <new>
#include <utility>

// One delete frees the pointer tables and the cells together, as they share one block; an empty
// set deletes null, which does nothing.
MaskSet::~MaskSet() { ::operator delete(static_cast<void*>(m_frames)); }

MaskSet::MaskSet(MaskSet&& other) noexcept : m_frames(std::exchange(other.m_frames, nullptr)) {}

MaskSet& MaskSet::operator=(MaskSet&& other) noexcept {
  // Without this test a self-move would free the block and then keep the dangling pointer.
  if (this != &other) {
    ::operator delete(static_cast<void*>(m_frames));
    m_frames = std::exchange(other.m_frames, nullptr);
  }
  return *this;
}

MaskSet MaskSet::Build(int width, int height, const SheetPixelReader& readPixel) {
  const int cols = width + kBlock;
  const int rows = height + kBlock;
  const std::size_t frameBytes = kFrames * sizeof(unsigned char**);
  const std::size_t columnBytes = static_cast<std::size_t>(kFrames) * cols * sizeof(unsigned char*);
  const std::size_t cellBytes = static_cast<std::size_t>(kFrames) * cols * rows;
  auto* block = static_cast<unsigned char*>(::operator new(frameBytes + columnBytes + cellBytes));
  auto* frames = reinterpret_cast<unsigned char***>(block);
  auto* columns = reinterpret_cast<unsigned char**>(block + frameBytes);
  unsigned char* cells = block + frameBytes + columnBytes;
  std::memset(cells, 0, cellBytes);

  MaskSet masks;
  // Owned from here on, so the block is freed even if readPixel throws.
  masks.m_frames = frames;
  for (int f = 0; f < kFrames; ++f) {
    new (&frames[f]) unsigned char**(columns + static_cast<std::ptrdiff_t>(f) * cols);
    for (int c = 0; c < cols; ++c) {
      // With 10 x 6 frames, cols is 14 and rows is 10, so column 2 of frame 1 starts at cell (14 +
      // 2) * 10 = 160.
      new (&frames[f][c]) unsigned char*(cells +
                                         (static_cast<std::ptrdiff_t>(f) * cols + c) * rows);
    }
    for (int j = 0; j < width; ++j) {
      for (int k = 0; k < height; ++k) {
        if (readPixel(f * width + j, k) == 0) continue;
        // Needs no bounds check: the last pixel column, width - 1, marks up to column width + 2,
        // still below cols.
        for (int c = j; c < j + kBlock; ++c) {
          for (int r = k; r < k + kBlock; ++r) frames[f][c][r] = 1;
        }
      }
    }
  }
  return masks;
}
