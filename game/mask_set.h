// MaskSet: the ship's three collision masks, mask[frame][column][row], in one
// allocation that it owns.  Built once from the sprite sheet's pixels; read
// by the mask test of every missile's point.
#pragma once

#include <cstddef>
#include <functional>

#include "platform/gdi/windef.h"

// The colour of sheet pixel (x, y), 0x00BBGGRR; black (0) is empty.
using SheetPixelReader = std::function<COLORREF(int x, int y)>;

class MaskSet {
 public:
  static constexpr int kFrames = 3;
  static constexpr int kBlock = 4;  // a solid pixel marks kBlock x kBlock cells

  MaskSet() = default;  // empty: no masks built yet
  ~MaskSet();
  MaskSet(MaskSet&& other) noexcept;
  MaskSet& operator=(MaskSet&& other) noexcept;
  MaskSet(const MaskSet&) = delete;
  MaskSet& operator=(const MaskSet&) = delete;

  // The masks of frames `width` x `height` pixels side by side in a sheet:
  // mask[3][width + 4][height + 4], every cell 1 where a solid frame pixel's
  // 4 x 4 block reaches it.
  static MaskSet Build(int width, int height, const SheetPixelReader& readPixel);

  bool empty() const { return m_frames == nullptr; }
  // The column pointers of one frame: (*this)[frame][column][row].
  unsigned char* const* operator[](int frame) const { return m_frames[frame]; }
  // The one allocation, for telling two sets apart.
  const void* data() const { return m_frames; }

  friend bool operator==(const MaskSet& masks, std::nullptr_t) { return masks.empty(); }

 private:
  // Layout of the one block: the 3 frame pointers, then the 3 * columns
  // column pointers, then the cells.  The pointer parts keep the cells aligned.
  unsigned char*** m_frames = nullptr;
};
