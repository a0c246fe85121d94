// Icons: a decoded .ico file (all its images), and the choice of the image
// drawn at a given size.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/gdi/windef.h"

struct IconImage {
  int width = 0;
  int height = 0;
  std::vector<COLORREF> colour;  // the XOR image, row 0 at the top
  std::vector<BYTE> mask;        // the AND mask: 1 keeps the destination pixel
};

struct IconImageSet {
  std::vector<IconImage> images;
  // The image of exactly w x h, else the largest one; null when empty.
  const IconImage* Best(int w, int h) const;
};

namespace winlayer {

// Decodes a whole .ico file with images of 1, 4 or 8 bits per pixel (a
// palette) or 24 or 32 bits.  False, with a reason, for anything else or for
// data that runs short.
bool DecodeIcon(const BYTE* data, std::size_t size, IconImageSet& out, std::string& error);

// The images a desktop is given for the window's icon: 16, 32, 48, 64, 128
// and 256 pixels square (the sizes the package installs), each a whole-number
// enlargement of the largest square image of the set whose size divides it
// (64, 128 and 256 from 32; 48 from 16), so that none is blurred.  Sizes no
// image divides are left out.
std::vector<IconImage> DesktopIconImages(const IconImageSet& set);

// dest = (dest AND mask) XOR colour, pixel by pixel, clipped to the surface.
void DrawIconImage(const IconImage& img, COLORREF* pixels, int width, int height, int stride, int x,
                   int y);

}  // namespace winlayer
