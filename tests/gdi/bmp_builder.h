// Builds small .bmp files in memory for the decoder tests.
#pragma once

#include <functional>
#include <vector>

#include "platform/gdi/windef.h"

namespace bmp_test {

inline void Put16(std::vector<BYTE>& v, std::size_t at, unsigned x) {
  v[at] = static_cast<BYTE>(x);
  v[at + 1] = static_cast<BYTE>(x >> 8);
}
inline void Put32(std::vector<BYTE>& v, std::size_t at, std::uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<BYTE>(x >> (8 * i));
}

// Header field offsets from the start of the file.
constexpr std::size_t kOffBits = 10, kInfoSize = 14, kWidth = 18, kHeight = 22, kPlanes = 26,
                      kBitCount = 28, kCompression = 30, kClrUsed = 46, kTable = 54;

// A whole file: file header, BITMAPINFOHEADER, `palette` (for 1, 4 and 8
// bits per pixel, clrUsed = its size), rows padded to four bytes.  `value`
// gives a palette index, or a COLORREF at 24 and 32 bits, for picture pixel
// (x, y) with row 0 at the top.
inline std::vector<BYTE> MakeBmp(int bpp, int w, int h, bool topDown,
                                 const std::vector<COLORREF>& palette,
                                 const std::function<std::uint32_t(int, int)>& value) {
  const std::size_t rowBytes = ((static_cast<std::size_t>(w) * bpp + 31) / 32) * 4;
  const std::size_t tableBytes = bpp <= 8 ? palette.size() * 4 : 0;
  const std::size_t offBits = kTable + tableBytes;
  std::vector<BYTE> v(offBits + rowBytes * h, 0);
  v[0] = 'B';
  v[1] = 'M';
  Put32(v, 2, static_cast<std::uint32_t>(v.size()));
  Put32(v, kOffBits, static_cast<std::uint32_t>(offBits));
  Put32(v, kInfoSize, 40);
  Put32(v, kWidth, static_cast<std::uint32_t>(w));
  Put32(v, kHeight, static_cast<std::uint32_t>(topDown ? -h : h));
  Put16(v, kPlanes, 1);
  Put16(v, kBitCount, static_cast<unsigned>(bpp));
  Put32(v, kClrUsed, bpp <= 8 ? static_cast<std::uint32_t>(palette.size()) : 0);
  for (std::size_t i = 0; bpp <= 8 && i < palette.size(); ++i) {
    v[kTable + 4 * i] = static_cast<BYTE>(GetBValue(palette[i]));
    v[kTable + 4 * i + 1] = static_cast<BYTE>(GetGValue(palette[i]));
    v[kTable + 4 * i + 2] = static_cast<BYTE>(GetRValue(palette[i]));
  }
  for (int y = 0; y < h; ++y) {
    BYTE* row = v.data() + offBits + rowBytes * static_cast<std::size_t>(topDown ? y : h - 1 - y);
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = value(x, y);
      if (bpp <= 8) {
        const int perByte = 8 / bpp;
        const int shift = 8 - bpp * (x % perByte + 1);
        row[x / perByte] |= static_cast<BYTE>(p << shift);
      } else {
        BYTE* px = row + static_cast<std::size_t>(x) * (bpp / 8);
        px[0] = static_cast<BYTE>(GetBValue(p));
        px[1] = static_cast<BYTE>(GetGValue(p));
        px[2] = static_cast<BYTE>(GetRValue(p));
        if (bpp == 32) px[3] = 0xA5;  // the unused byte must not reach the pixel
      }
    }
  }
  return v;
}

}  // namespace bmp_test
