// CBitmap: 32-bit pixel memory, and the decoder of uncompressed .bmp files.
#include <cstring>

#include "platform/gdi/dib.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/resources.h"

namespace {

// Largest width or height the layer accepts, for decoded and created bitmaps.
constexpr std::int64_t kMaxDimension = 16384;

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kBiRgb = 0;

using dib::ReadI32;
using dib::ReadU16;
using dib::ReadU32;

// Decodes a whole .bmp file (file header, BITMAPINFOHEADER or a later
// version of it, BI_RGB at 1, 4, 8, 24 or 32 bits per pixel).  Every size
// and offset is checked against `size` before anything is read; false on
// anything that does not fit.
bool DecodeBmp(const BYTE* data, std::size_t size, std::vector<COLORREF>& out, int& outWidth,
               int& outHeight) {
  // These 54 bytes cover every fixed header field read below, so the reads need no checks of their
  // own.
  if (data == nullptr || size < kFileHeaderSize + kInfoHeaderSize) return false;
  if (data[0] != 'B' || data[1] != 'M') return false;
  const std::uint64_t offBits = ReadU32(data + 10);

  const BYTE* info = data + kFileHeaderSize;
  const std::uint64_t infoSize = ReadU32(info);
  // A longer, later header is accepted, but only its first 40 bytes are read. The subtraction
  // cannot wrap, since size is at least 54 here.
  if (infoSize < kInfoHeaderSize || infoSize > size - kFileHeaderSize) return false;
  const std::int64_t width = ReadI32(info + 4);
  const std::int64_t rawHeight = ReadI32(info + 8);
  const std::uint16_t planes = ReadU16(info + 12);
  const std::uint16_t bitCount = ReadU16(info + 14);
  const std::uint32_t compression = ReadU32(info + 16);
  const std::uint32_t clrUsed = ReadU32(info + 32);

  if (planes != 1 || compression != kBiRgb) return false;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
    return false;
  // A negative height marks rows stored top first. It is held in 64 bits so that negating the
  // lowest 32-bit value cannot overflow.
  const bool topDown = rawHeight < 0;
  const std::int64_t height = topDown ? -rawHeight : rawHeight;
  if (width <= 0 || width > kMaxDimension || height <= 0 || height > kMaxDimension) return false;

  // Colour table: right after the info header, 4 bytes (B, G, R, unused) a
  // colour, and it must end before the pixel data.
  const std::uint64_t tableOffset = kFileHeaderSize + infoSize;
  // Stays 0 at 24 and 32 bits, where clrUsed is ignored and the pixels may follow the header
  // directly.
  std::uint64_t tableCount = 0;
  if (bitCount <= 8) {
    const std::uint64_t maxColours = std::uint64_t{1} << bitCount;
    // Zero means a full palette, 16 colours at 4 bits. A shorter palette is allowed, and DecodeRow
    // then rejects indices past its end.
    tableCount = clrUsed == 0 ? maxColours : clrUsed;
    if (tableCount > maxColours) return false;
  }
  const std::uint64_t tableEnd = tableOffset + tableCount * 4;
  if (tableEnd > size || offBits < tableEnd) return false;
  COLORREF table[256] = {};
  dib::ReadColourTable(data + tableOffset, tableCount, table);

  const std::uint64_t rowBytes = dib::RowBytes(static_cast<std::uint64_t>(width), bitCount);
  const std::uint64_t pixelBytes = rowBytes * static_cast<std::uint64_t>(height);
  // Testing offBits first keeps size - offBits from wrapping. A 24-bit image 3 wide and 2 high has
  // rows of 12 bytes, 9 used and 3 padding, so 24 bytes must remain.
  if (offBits > size || pixelBytes > size - offBits) return false;

  const int w = static_cast<int>(width);
  const int h = static_cast<int>(height);
  std::vector<COLORREF> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  const BYTE* bits = data + offBits;
  for (int row = 0; row < h; ++row) {
    // Output is always top row first. In a bottom-up file of 3 rows, output row 0 comes from
    // stored row 2.
    const BYTE* src = bits + rowBytes * static_cast<std::uint64_t>(topDown ? row : h - 1 - row);
    COLORREF* dst = pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(w);
    if (!dib::DecodeRow(src, w, bitCount, table, tableCount, dst)) return false;
  }
  // The outputs change only here, once every row has decoded.
  out.swap(pixels);
  outWidth = w;
  outHeight = h;
  return true;
}

}  // namespace

// A CDC keeps a plain pointer to its selected bitmap, so it must be cleared before the pixels go.
CBitmap::~CBitmap() { CDC::ForgetObject(this); }

BOOL CBitmap::LoadBitmap(UINT nIDResource) {
  const RESOURCE_BLOB* blob = AfxFindResource(RT_BITMAP, nIDResource);
  if (blob == nullptr) {
    DeleteObject();
    return FALSE;
  }
  return LoadFromMemory(blob->data, blob->size);
}

// Replaces the contents only after a full decode. A failure leaves the bitmap empty rather than
// keeping the old picture; a CDC that has it selected keeps the pointer and sees an empty surface.
BOOL CBitmap::LoadFromMemory(const BYTE* data, std::size_t size) {
  std::vector<COLORREF> pixels;
  int w = 0;
  int h = 0;
  if (!DecodeBmp(data, size, pixels, w, h)) {
    DeleteObject();
    return FALSE;
  }
  m_pixels.swap(pixels);
  m_width = w;
  m_height = h;
  return TRUE;
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* /*pDC*/, int nWidth, int nHeight) {
  if (nWidth <= 0 || nHeight <= 0 || nWidth > kMaxDimension || nHeight > kMaxDimension) {
    DeleteObject();
    return FALSE;
  }
  // Every pixel starts as 0, black, even when the bitmap held a picture before.
  m_pixels.assign(static_cast<std::size_t>(nWidth) * static_cast<std::size_t>(nHeight), 0);
  m_width = nWidth;
  m_height = nHeight;
  return TRUE;
}

int CBitmap::GetBitmap(BITMAP* pBitMap) const {
  return GetObject(static_cast<int>(sizeof(BITMAP)), pBitMap);
}

// Returns the number of bytes copied, or 0 for an empty bitmap. A null pObject asks for the size
// needed, and a short buffer gets just the leading bytes of the structure.
int CBitmap::GetObject(int nCount, void* pObject) const {
  if (IsEmpty()) return 0;
  if (pObject == nullptr) return static_cast<int>(sizeof(BITMAP));
  if (nCount <= 0) return 0;
  BITMAP bm;
  bm.bmType = 0;
  bm.bmWidth = m_width;
  bm.bmHeight = m_height;
  // Four bytes a pixel need no row padding: a width of 10 gives 40.
  bm.bmWidthBytes = m_width * 4;
  bm.bmPlanes = 1;
  bm.bmBitsPixel = 32;
  bm.bmBits = nullptr;
  const std::size_t n = static_cast<std::size_t>(nCount) < sizeof(BITMAP)
                            ? static_cast<std::size_t>(nCount)
                            : sizeof(BITMAP);
  std::memcpy(pObject, &bm, n);
  return static_cast<int>(n);
}

BOOL CBitmap::DeleteObject() {
  const bool had = !IsEmpty();
  // Swapping with a temporary releases the memory, which clear() would keep as capacity.
  std::vector<COLORREF>().swap(m_pixels);
  m_width = 0;
  m_height = 0;
  return had ? TRUE : FALSE;
}

// The result borrows m_pixels, so it must not be used after a load, create or delete. Its last
// value, the stride, counts pixels, not bytes.
GdiSurface CBitmap::Surface() {
  if (IsEmpty()) return {};
  return GdiSurface{m_pixels.data(), m_width, m_height, m_width};
}
