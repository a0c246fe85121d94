// Icons: decoding a whole .ico file (every image in it), choosing the image
// drawn at a size, and drawing one through its mask; the icon resources,
// decoded once, and DrawIcon.
#include "platform/win/icon.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "platform/gdi/dib.h"
#include "platform/gdi/resources.h"
#include "platform/win/wnd.h"

// An exact match returns at once, so the first of several equal ones wins. Otherwise areas are
// compared with a strict greater-than, and the first of equal areas stays. Nothing is scaled: a
// caller asking for 32 x 32 may get a 48 x 48 image and must use its own width and height.
const IconImage* IconImageSet::Best(int w, int h) const {
  const IconImage* best = nullptr;
  for (const IconImage& img : images) {
    if (img.width == w && img.height == h) return &img;
    if (!best || img.width * img.height > best->width * best->height) best = &img;
  }
  return best;
}

namespace winlayer {

// For 48 from a set of 16 and 32, 32 is skipped because 48 % 32 is 16, and 16 is taken with k = 3.
// The test for width <= 0 stands before the modulo, which would otherwise divide by zero.
std::vector<IconImage> DesktopIconImages(const IconImageSet& set) {
  std::vector<IconImage> out;
  for (const int size : {16, 32, 48, 64, 128, 256}) {
    const IconImage* from = nullptr;
    for (const IconImage& img : set.images) {
      if (img.width != img.height || img.width <= 0 || size % img.width != 0) continue;
      if (!from || img.width > from->width) from = &img;
    }
    if (!from) continue;
    const int k = size / from->width;
    IconImage big;
    big.width = big.height = size;
    big.colour.resize(static_cast<std::size_t>(size) * size);
    big.mask.resize(big.colour.size());
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        // Integer division repeats each source pixel k times both ways: with k = 3, columns 0 to 2
        // read source column 0 and columns 3 to 5 read column 1.
        const std::size_t src = static_cast<std::size_t>(y / k) * from->width + x / k;
        const std::size_t dst = static_cast<std::size_t>(y) * size + x;
        big.colour[dst] = from->colour[src];
        big.mask[dst] = from->mask[src];
      }
    }
    out.push_back(std::move(big));
  }
  return out;
}

namespace {

using dib::ReadU16;
using dib::ReadU32;

// One image: a BITMAPINFOHEADER, a palette, the colour rows and the mask rows,
// both bottom-up, each row padded to four bytes.
bool DecodeImage(const BYTE* p, std::size_t size, IconImage& img, std::string& error) {
  // The length is tested before anything is read; 40 bytes cover every fixed header field used
  // below, the last of which ends at byte 36.
  if (size < 40 || ReadU32(p) < 40) {
    error = "image header too short (PNG-compressed images are not supported)";
    return false;
  }
  const std::uint32_t headerSize = ReadU32(p);
  const auto width = static_cast<std::int32_t>(ReadU32(p + 4));
  const auto height2 = static_cast<std::int32_t>(ReadU32(p + 8));
  const std::uint32_t bpp = ReadU16(p + 14);
  const std::uint32_t compression = ReadU32(p + 16);
  std::uint32_t colours = ReadU32(p + 32);
  // The stored height counts the colour rows and the mask rows together, so a 32 x 32 image says
  // 64 and an odd value cannot be halved. Negative heights are refused, and the upper limits keep
  // the sizes computed below small.
  if (width <= 0 || width > 256 || height2 <= 0 || height2 > 512 || height2 % 2 != 0) {
    error = "bad image size";
    return false;
  }
  if (compression != 0) {
    error = "compressed images are not supported";
    return false;
  }
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) {
    error = "unsupported bit depth " + std::to_string(bpp);
    return false;
  }
  const int height = height2 / 2;
  // A count of 0 stands for the full palette of the depth, such as 16 entries at 4 bits. Above 8
  // bits the count is ignored and the colour rows are read from right after the header.
  if (bpp <= 8 && colours == 0) colours = 1u << bpp;
  if (bpp > 8) colours = 0;
  // The local palette array holds 256 entries, so a larger count must stop here.
  if (colours > 256) {
    error = "bad palette size";
    return false;
  }
  const std::size_t paletteAt = headerSize;
  const std::size_t colourAt = paletteAt + 4 * std::size_t{colours};
  const std::size_t colourStride = dib::RowBytes(std::uint64_t(width), bpp);
  // One bit per pixel, rounded up to whole 32-bit words: a width of 48 gives (79 / 32) * 4 = 8
  // bytes.
  const std::size_t maskStride = ((std::size_t(width) + 31) / 32) * 4;
  const std::size_t maskAt = colourAt + colourStride * height;
  // The mask comes last, so this one test covers the palette and both sets of rows. A 32 x 32
  // image at 4 bits needs 40 + 64 + 512 + 128 = 744 bytes.
  if (maskAt + maskStride * height > size) {
    error = "image data runs short";
    return false;
  }
  img.width = width;
  img.height = height;
  img.colour.assign(std::size_t(width) * height, 0);
  img.mask.assign(std::size_t(width) * height, 0);
  COLORREF palette[256] = {};
  dib::ReadColourTable(p + paletteAt, colours, palette);
  for (int row = 0; row < height; ++row) {
    // Row 0 of the result is the top one, which is stored last, hence the reversed row number for
    // both colour and mask.
    const BYTE* src = p + colourAt + colourStride * (height - 1 - row);
    const BYTE* msk = p + maskAt + maskStride * (height - 1 - row);
    if (!dib::DecodeRow(src, width, bpp, palette, colours,
                        img.colour.data() + std::size_t(row) * width)) {
      error = "palette index out of range";
      return false;
    }
    // The leftmost pixel is the highest bit of its byte: x = 10 reads bit 5 of byte 1.
    for (int x = 0; x < width; ++x)
      img.mask[std::size_t(row) * width + x] = (msk[x / 8] >> (7 - x % 8)) & 1;
  }
  return true;
}

}  // namespace

bool DecodeIcon(const BYTE* data, std::size_t size, IconImageSet& out, std::string& error) {
  // Decoded aside and handed over only whole: on every failure the output is
  // left empty.
  out.images.clear();
  if (!data || size < 6 || ReadU16(data) != 0 || ReadU16(data + 2) != 1) {
    error = "not an icon file";
    return false;
  }
  const std::uint32_t count = ReadU16(data + 4);
  // The directory is a 6-byte header and 16 bytes per entry, so two images need at least 38 bytes
  // before the entries may be read.
  if (count == 0 || 6 + 16 * std::size_t{count} > size) {
    error = "icon directory runs short";
    return false;
  }
  std::vector<IconImage> images;
  for (std::uint32_t i = 0; i < count; ++i) {
    const BYTE* e = data + 6 + 16 * i;
    const std::uint32_t bytes = ReadU32(e + 8);
    const std::uint32_t offset = ReadU32(e + 12);
    // The subtraction is only reached when offset <= size, so it cannot wrap, whereas the sum of
    // the two 32-bit values could.
    if (offset > size || bytes > size - offset) {
      error = "icon image " + std::to_string(i) + " lies outside the file";
      return false;
    }
    IconImage img;
    // One bad image fails the whole file. The width and height come from the image's own header,
    // not from the directory entry.
    if (!DecodeImage(data + offset, bytes, img, error)) {
      error = "icon image " + std::to_string(i) + ": " + error;
      return false;
    }
    images.push_back(std::move(img));
  }
  out.images = std::move(images);
  return true;
}

void DrawIconImage(const IconImage& img, COLORREF* pixels, int width, int height, int stride, int x,
                   int y) {
  if (!pixels) return;
  for (int row = 0; row < img.height; ++row) {
    const int dy = y + row;
    if (dy < 0 || dy >= height) continue;
    for (int col = 0; col < img.width; ++col) {
      const int dx = x + col;
      if (dx < 0 || dx >= width) continue;
      // The stride counts pixels, not bytes. Clipping is done per pixel, so x and y may be
      // negative.
      COLORREF& d = pixels[std::size_t(dy) * stride + dx];
      const std::size_t i = std::size_t(row) * img.width + col;
      // Mask 0 replaces the pixel by the colour; mask 1 with colour 0 leaves it; mask 1 with a
      // white colour inverts it, turning 0x00FF00 into 0xFF00FF. The top byte is cleared in each
      // case.
      d = ((img.mask[i] ? d : 0) ^ img.colour[i]) & 0x00FFFFFF;
    }
  }
}

// The cache owns the set, and no entry is removed, so the handle stays valid for later calls and
// the caller must not delete it. Failures are not cached: a later call looks up and decodes again.
HICON LoadIconResource(UINT id) {
  static std::map<UINT, std::unique_ptr<IconImageSet>> cache;
  auto it = cache.find(id);
  if (it != cache.end()) return it->second.get();
  const RESOURCE_BLOB* blob = AfxFindResource(RT_GROUP_ICON, id);
  if (!blob) return nullptr;
  auto set = std::make_unique<IconImageSet>();
  std::string error;
  if (!DecodeIcon(blob->data, blob->size, *set, error)) {
    std::fprintf(stderr, "icon %u: %s\n", id, error.c_str());
    return nullptr;
  }
  // The pointer is taken before the move, which leaves the local owner null.
  HICON h = set.get();
  cache.emplace(id, std::move(set));
  return h;
}

}  // namespace winlayer

BOOL DrawIcon(HDC hDC, int x, int y, HICON hIcon) {
  if (!hDC || !hIcon) return FALSE;
  const IconImage* img = hIcon->Best(32, 32);
  if (!img) return FALSE;
  const GdiSurface s = hDC->Surface();
  // An empty surface counts as success with nothing drawn; only a null handle or a set without
  // images gives FALSE.
  if (s.empty()) return TRUE;
  winlayer::DrawIconImage(*img, s.pixels, s.width, s.height, s.stride, x, y);
  return TRUE;
}
