// Colour tables and rows of pixels of .bmp and .ico images.
#include "platform/gdi/dib.h"

namespace dib {

// Slots from count upwards are left as they were, so the caller must fill them beforehand if they
// matter.
void ReadColourTable(const BYTE* entries, std::size_t count, COLORREF table[256]) {
  for (std::size_t i = 0; i < count && i < 256; ++i) {
    const BYTE* e = entries + i * 4;
    table[i] = FromBgr(e[0], e[1], e[2]);
  }
}

bool DecodeRow(const BYTE* row, int width, unsigned bitCount, const COLORREF* table,
               std::size_t tableCount, COLORREF* out) {
  switch (bitCount) {
    case 1:
    case 4:
    case 8: {
      const unsigned perByte = 8 / bitCount;
      const unsigned mask = (1u << bitCount) - 1;
      for (int x = 0; x < width; ++x) {
        // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by
        // 0.
        const unsigned shift = 8 - bitCount * (static_cast<unsigned>(x) % perByte + 1);
        const unsigned index = (row[static_cast<unsigned>(x) / perByte] >> shift) & mask;
        // Pixels before the bad index have already been written to out.
        if (index >= tableCount) return false;
        out[x] = table[index];
      }
      return true;
    }
    case 24:
      for (int x = 0; x < width; ++x, row += 3) out[x] = FromBgr(row[0], row[1], row[2]);
      return true;
    case 32:
      // The fourth byte is dropped, leaving the top byte of each COLORREF zero, as CDC's masked
      // colours have it.
      for (int x = 0; x < width; ++x, row += 4) out[x] = FromBgr(row[0], row[1], row[2]);
      return true;
    default: return false;
  }
}

}  // namespace dib
