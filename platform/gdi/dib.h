// The pieces that .bmp files and the images inside .ico files share: their
// little-endian fields, their colour tables and their rows of pixels (packed
// palette indices at 1, 4 or 8 bits per pixel, or B, G, R bytes at 24 or 32).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gdi/windef.h"

namespace dib {

inline std::uint16_t ReadU16(const BYTE* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t ReadU32(const BYTE* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::int32_t ReadI32(const BYTE* p) { return static_cast<std::int32_t>(ReadU32(p)); }

constexpr COLORREF FromBgr(BYTE b, BYTE g, BYTE r) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
         (static_cast<COLORREF>(b) << 16);
}

// A row's bytes: rows are padded to a multiple of four.
constexpr std::uint64_t RowBytes(std::uint64_t width, unsigned bitCount) {
  return ((width * bitCount + 31) / 32) * 4;
}

// The colour table of `count` entries (B, G, R, unused; at most 256) into
// `table`.  The caller has checked that the entries lie inside the data.
void ReadColourTable(const BYTE* entries, std::size_t count, COLORREF table[256]);

// One row of `width` pixels at `bitCount` bits per pixel (1, 4, 8, 24 or 32)
// into `out`; an index at or beyond `tableCount` makes it false.
bool DecodeRow(const BYTE* row, int width, unsigned bitCount, const COLORREF* table,
               std::size_t tableCount, COLORREF* out);

}  // namespace dib
