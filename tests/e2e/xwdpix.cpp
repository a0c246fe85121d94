// Reads window captures written by xwd (ZPixmap, 24 or 32 bits per pixel)
// and answers the end-to-end tests' questions about their pixels.
//
//   xwdpix size FILE                         -> "W H"
//   xwdpix count FILE X0 Y0 X1 Y1 COLOURS    -> pixels in [X0,X1) x [Y0,Y1) of any
//                                              of the comma-separated RRGGBB colours
//   xwdpix centre FILE X0 Y0 X1 Y1 COLOURS   -> "X Y" mean position of those pixels
//                                              ("none" when there are none)
//   xwdpix diff FILE1 FILE2 [X0 Y0 X1 Y1]    -> number of pixels that differ
//                                              (in that region)
//   xwdpix at FILE X Y                       -> RRGGBB of one pixel
//   xwdpix scaled SMALL BIG K [X Y]          -> pixels of BIG's region at (X, Y)
//                                              (default 0 0) that differ from
//                                              SMALL enlarged K times
//   xwdpix bbox FILE X0 Y0 X1 Y1 COLOURS     -> "X Y W H" of the smallest box
//                                              holding those pixels ("none")
//   xwdpix blocks FILE X Y W H K             -> K x K blocks of that region
//                                              that are not of one colour
//
// A FILE may also be a PNG (drovane-sim's shot), to hold against a capture.
//
// Among the colours, "text" stands for the neutral greys from 0x80 up that
// anti-aliased white text leaves (the stars' greys 7F7F7F and FEFEFE excluded).
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgb;  // 0xRRGGBB
};

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "xwdpix: %s\n", why.c_str());
  std::exit(2);
}

std::uint32_t Be32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

int Shift(std::uint32_t mask) {
  int s = 0;
  while (mask && !(mask & 1)) mask >>= 1, ++s;
  return s;
}

Image LoadPng(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) Fail(path + ": " + png.message);
  png.format = PNG_FORMAT_RGB;
  if (png.width == 0 || png.height == 0 || png.width > 16384 || png.height > 16384) {
    png_image_free(&png);
    Fail(path + ": bad size");
  }
  std::vector<unsigned char> d(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, d.data(), 0, nullptr)) Fail(path + ": " + png.message);
  Image img;
  img.width = static_cast<int>(png.width);
  img.height = static_cast<int>(png.height);
  img.rgb.resize(d.size() / 3);
  for (std::size_t i = 0; i < img.rgb.size(); ++i)
    img.rgb[i] =
        (std::uint32_t{d[3 * i]} << 16) | (std::uint32_t{d[3 * i + 1]} << 8) | d[3 * i + 2];
  return img;
}

Image Load(const std::string& path) {
  {
    std::ifstream sig(path, std::ios::binary);
    char head[8] = {};
    if (sig.read(head, 8) && std::string(head, 8) == "\x89PNG\r\n\x1a\n") return LoadPng(path);
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot read " + path);
  std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)), {});
  if (d.size() < 100) Fail(path + ": too short for an xwd file");
  auto field = [&](int i) { return Be32(&d[4 * i]); };
  const std::uint32_t headerSize = field(0), version = field(1), format = field(2);
  const std::uint32_t width = field(4), height = field(5), byteOrder = field(7);
  const std::uint32_t bpp = field(11), bpl = field(12);
  const std::uint32_t rmask = field(14), gmask = field(15), bmask = field(16);
  const std::uint32_t ncolors = field(19);
  if (version != 7 || format != 2) Fail(path + ": not an xwd ZPixmap file");
  if (bpp != 32 && bpp != 24) Fail(path + ": unsupported bits per pixel");
  if (width == 0 || height == 0 || width > 16384 || height > 16384) Fail(path + ": bad size");
  const std::size_t data = std::size_t{headerSize} + 12 * std::size_t{ncolors};
  if (data + std::size_t{bpl} * height > d.size() || bpl < width * (bpp / 8))
    Fail(path + ": pixel data runs short");
  Image img;
  img.width = static_cast<int>(width);
  img.height = static_cast<int>(height);
  img.rgb.resize(std::size_t{width} * height);
  const int rs = Shift(rmask), gs = Shift(gmask), bs = Shift(bmask);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const unsigned char* p = &d[data + std::size_t{bpl} * y + x * (bpp / 8)];
      std::uint32_t v = 0;
      const int n = static_cast<int>(bpp / 8);
      for (int i = 0; i < n; ++i)
        v |= std::uint32_t{p[i]} << (8 * (byteOrder == 0 ? i : n - 1 - i));
      const std::uint32_t r = (v & rmask) >> rs, g = (v & gmask) >> gs, b = (v & bmask) >> bs;
      img.rgb[std::size_t{y} * width + x] = (r << 16) | (g << 8) | b;
    }
  }
  return img;
}

constexpr std::uint32_t kText = 0xFF000000;  // stands for the text greys

bool IsTextGrey(std::uint32_t c) {
  const std::uint32_t r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
  return r == g && g == b && r >= 0x80 && r != 0xFE;
}

std::vector<std::uint32_t> Colours(const std::string& list) {
  std::vector<std::uint32_t> out;
  std::stringstream ss(list);
  std::string item;
  while (std::getline(ss, item, ',')) {
    if (item == "text") {
      out.push_back(kText);
      continue;
    }
    char* end = nullptr;
    const unsigned long v = std::strtoul(item.c_str(), &end, 16);
    if (item.size() != 6 || *end != 0) Fail("bad colour " + item);
    out.push_back(static_cast<std::uint32_t>(v));
  }
  if (out.empty()) Fail("no colours given");
  return out;
}

bool Matches(std::uint32_t pixel, std::uint32_t colour) {
  return colour == kText ? IsTextGrey(pixel) : pixel == colour;
}

int Int(const char* s) { return static_cast<int>(std::strtol(s, nullptr, 10)); }

}  // namespace

int main(int argc, char** argv) {
  const std::string cmd = argc > 1 ? argv[1] : "";
  if (cmd == "size" && argc == 3) {
    const Image img = Load(argv[2]);
    std::printf("%d %d\n", img.width, img.height);
  } else if ((cmd == "count" || cmd == "centre") && argc == 8) {
    const Image img = Load(argv[2]);
    const int x0 = Int(argv[3]), y0 = Int(argv[4]), x1 = Int(argv[5]), y1 = Int(argv[6]);
    const auto colours = Colours(argv[7]);
    long n = 0;
    double sx = 0, sy = 0;
    for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x)
        for (std::uint32_t c : colours)
          if (Matches(img.rgb[std::size_t(y) * img.width + x], c)) {
            ++n, sx += x, sy += y;
            break;
          }
    if (cmd == "count")
      std::printf("%ld\n", n);
    else if (n == 0)
      std::printf("none\n");
    else
      std::printf("%.2f %.2f\n", sx / n, sy / n);
  } else if (cmd == "diff" && (argc == 4 || argc == 8)) {
    const Image a = Load(argv[2]), b = Load(argv[3]);
    if (a.width != b.width || a.height != b.height) Fail("the images differ in size");
    int x0 = 0, y0 = 0, x1 = a.width, y1 = a.height;
    if (argc == 8) x0 = Int(argv[4]), y0 = Int(argv[5]), x1 = Int(argv[6]), y1 = Int(argv[7]);
    long n = 0;
    for (int y = std::max(0, y0); y < std::min(a.height, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(a.width, x1); ++x) {
        const std::size_t i = std::size_t(y) * a.width + x;
        n += a.rgb[i] != b.rgb[i];
      }
    std::printf("%ld\n", n);
  } else if (cmd == "at" && argc == 5) {
    const Image img = Load(argv[2]);
    const int x = Int(argv[3]), y = Int(argv[4]);
    if (x < 0 || y < 0 || x >= img.width || y >= img.height) Fail("outside the image");
    std::printf("%06X\n", img.rgb[std::size_t(y) * img.width + x]);
  } else if (cmd == "scaled" && (argc == 5 || argc == 7)) {
    const Image small = Load(argv[2]), big = Load(argv[3]);
    const int k = Int(argv[4]);
    const int ox = argc == 7 ? Int(argv[5]) : 0, oy = argc == 7 ? Int(argv[6]) : 0;
    if (k < 1 || ox < 0 || oy < 0 || ox + small.width * k > big.width ||
        oy + small.height * k > big.height)
      Fail("the enlarged image does not fit there");
    long n = 0;
    for (int y = 0; y < small.height * k; ++y)
      for (int x = 0; x < small.width * k; ++x)
        n += big.rgb[std::size_t(oy + y) * big.width + ox + x] !=
             small.rgb[std::size_t(y / k) * small.width + x / k];
    std::printf("%ld\n", n);
  } else if (cmd == "bbox" && argc == 8) {
    const Image img = Load(argv[2]);
    const int x0 = Int(argv[3]), y0 = Int(argv[4]), x1 = Int(argv[5]), y1 = Int(argv[6]);
    const auto colours = Colours(argv[7]);
    int lx = img.width, ly = img.height, hx = -1, hy = -1;
    for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x)
        for (std::uint32_t c : colours)
          if (Matches(img.rgb[std::size_t(y) * img.width + x], c)) {
            lx = std::min(lx, x), ly = std::min(ly, y), hx = std::max(hx, x), hy = std::max(hy, y);
            break;
          }
    if (hx < 0)
      std::printf("none\n");
    else
      std::printf("%d %d %d %d\n", lx, ly, hx - lx + 1, hy - ly + 1);
  } else if (cmd == "blocks" && argc == 8) {
    const Image img = Load(argv[2]);
    const int x0 = Int(argv[3]), y0 = Int(argv[4]), w = Int(argv[5]), h = Int(argv[6]);
    const int k = Int(argv[7]);
    if (k < 1 || x0 < 0 || y0 < 0 || x0 + w > img.width || y0 + h > img.height || w % k || h % k)
      Fail("the blocks do not fit the image");
    long n = 0;
    for (int by = y0; by < y0 + h; by += k)
      for (int bx = x0; bx < x0 + w; bx += k) {
        const std::uint32_t c = img.rgb[std::size_t(by) * img.width + bx];
        bool same = true;
        for (int y = by; y < by + k && same; ++y)
          for (int x = bx; x < bx + k; ++x)
            if (img.rgb[std::size_t(y) * img.width + x] != c) {
              same = false;
              break;
            }
        n += !same;
      }
    std::printf("%ld\n", n);
  } else {
    std::fprintf(stderr,
                 "usage: xwdpix size FILE | count|centre FILE X0 Y0 X1 Y1 RRGGBB[,..] | "
                 "diff FILE1 FILE2 [X0 Y0 X1 Y1] | at FILE X Y | scaled SMALL BIG K [X Y] | "
                 "bbox FILE X0 Y0 X1 Y1 RRGGBB[,..] | blocks FILE X Y W H K\n");
    return 2;
  }
  return 0;
}
