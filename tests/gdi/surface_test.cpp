// Bitmaps, the resource registry, fills, pixels and blits.
#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "platform/gdi/gdi.h"
#include "platform/gdi/resources.h"
#include "tests/gdi/bmp_builder.h"
#include "tests/gdi/unsupported.h"
#include "tests/support/canvas.h"

using bmp_test::MakeBmp;

namespace {

// The decode tests cut their palettes from the front of this list, so entry 0 must stay exact
// black and the two leading entries must differ for 1-bit files. Entry 9, pure red, is also
// expected by the resource test. The 16 colours are distinct, so a wrong palette index shows up as
// a wrong colour.
const std::vector<COLORREF> kVga16 = {
    RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
    RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};

using test_support::Canvas;

// A DC drawing into caller-owned memory: a w x h surface in the middle of a
// buffer with a guard border of `kGuard` pixels, to see writes outside it.
class GuardedDC : public CDC {
 public:
  static constexpr int kGuard = 3;
  // Must differ from the colours the tests draw with, since a stray write in this same colour
  // would go unnoticed.
  static constexpr COLORREF kGuardColour = 0x00ABCDEF;
  GuardedDC(int w, int h, COLORREF fill)
      : m_w(w),
        m_h(h),
        m_stride(w + 2 * kGuard),
        m_buffer(static_cast<std::size_t>(m_stride) * (h + 2 * kGuard), kGuardColour) {
    // The origin lies kGuard rows down and kGuard columns in: with w = 6 the stride is 12 and
    // pixel (0, 0) is element 3 * 12 + 3 = 39. The surface keeps pointing into m_buffer, so the
    // vector must not be resized afterwards.
    AttachSurface(GdiSurface{&m_buffer[kGuard * m_stride + kGuard], w, h, m_stride});
    FillSolidRect(0, 0, w, h, fill);
  }
  // Walks the whole buffer in surface coordinates, from -3 to size + 2 on each axis, and tests
  // just the border. It reads through Raw because GetPixel answers CLR_INVALID outside the
  // surface.
  bool GuardIntact() const {
    for (int y = -kGuard; y < m_h + kGuard; ++y)
      for (int x = -kGuard; x < m_w + kGuard; ++x)
        if ((x < 0 || y < 0 || x >= m_w || y >= m_h) && Raw(x, y) != kGuardColour) return false;
    return true;
  }
  // Takes surface coordinates from -kGuard up to size + kGuard - 1, without a range check. A
  // negative x wraps in the unsigned sum and adding kGuard brings it back: (-1, -3) gives element
  // 2.
  COLORREF Raw(int x, int y) const {
    return m_buffer[static_cast<std::size_t>(y + kGuard) * m_stride + x + kGuard];
  }

 private:
  // Declared before m_buffer because members are initialised in declaration order and the buffer's
  // size is computed from m_stride.
  int m_w, m_h, m_stride;
  std::vector<COLORREF> m_buffer;
};

// Row by row from the top. A pixel outside the surface contributes CLR_INVALID, so comparing
// against an expected list also catches a surface that is too small.
std::vector<COLORREF> Pixels(const CDC& dc, int w, int h) {
  std::vector<COLORREF> out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.push_back(dc.GetPixel(x, y));
  return out;
}

// ---------------------------------------------------------------- decoding

struct DecodeCase {
  // Up to 8 bits the file stores palette indices; above that it stores the colours themselves and
  // has no table.
  int bpp;
  int w, h;
  // MakeBmp stores such a picture with a negative height and its top row first.
  bool topDown;
};

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

// Every stored form decodes to the same picture, row 0 at the top, with
// black exactly 0 and the padding of odd row lengths skipped.
TEST_P(DecodeTest, PictureMatchesStoredPixels) {
  const DecodeCase c = GetParam();
  // An 8-bit file also gets just 16 table entries, which exercises a colour table shorter than the
  // 256 its depth allows.
  const int colours = c.bpp == 1 ? 2 : 16;
  const std::vector<COLORREF> palette(kVga16.begin(), kVga16.begin() + colours);
  // Steps of 3 across and 5 down make neighbours differ: (1, 0) gives 3 and (0, 1) gives 5. With
  // 16 colours, swapped rows or a shifted column therefore change the picture.
  auto index = [&](int x, int y) { return static_cast<std::uint32_t>((x * 3 + y * 5) % colours); };
  auto colour = [&](int x, int y) { return palette[index(x, y)]; };
  const std::vector<BYTE> file = c.bpp <= 8 ? MakeBmp(c.bpp, c.w, c.h, c.topDown, palette, index)
                                            : MakeBmp(c.bpp, c.w, c.h, c.topDown, {}, colour);
  CBitmap bmp;
  ASSERT_TRUE(bmp.LoadFromMemory(file.data(), file.size()));
  BITMAP bm;
  ASSERT_NE(bmp.GetBitmap(&bm), 0);
  EXPECT_EQ(bm.bmWidth, c.w);
  EXPECT_EQ(bm.bmHeight, c.h);
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  dc.SelectObject(&bmp);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) ASSERT_EQ(dc.GetPixel(x, y), colour(x, y)) << x << "," << y;
}

// Widths are picked for their row tails. Nine 1-bit pixels spill one bit into a second byte, five
// 4-bit pixels end on half a byte, and five 24-bit pixels take 15 bytes padded to 16. Three 32-bit
// pixels fill 12 bytes and need no padding.
INSTANTIATE_TEST_SUITE_P(Forms, DecodeTest,
                         ::testing::Values(DecodeCase{1, 9, 3, false}, DecodeCase{4, 5, 4, false},
                                           DecodeCase{4, 6, 3, true}, DecodeCase{8, 3, 5, false},
                                           DecodeCase{8, 7, 2, true}, DecodeCase{24, 5, 3, false},
                                           DecodeCase{24, 2, 2, true}, DecodeCase{32, 3, 3, false},
                                           DecodeCase{32, 3, 2, true}));

// The base file that each reject case damages: 54 header bytes, 16 table entries (64 bytes) and 3
// rows of 5 pixels padded to 8, so pixels start at 118 and the file is 142 bytes. The largest
// index is 4 + 2 = 6. Changing these sizes can alter why a case in the table below fails.
std::vector<BYTE> Valid8Bit() {
  return MakeBmp(8, 5, 3, false, kVga16, [](int x, int y) { return (x + y) % 16u; });
}

struct RejectCase {
  // Doubles as the test's name once punctuation is replaced, so two cases must not differ in
  // punctuation alone.
  const char* what;
  // Edits a fresh copy of the valid file in place and may also change its length.
  std::function<void(std::vector<BYTE>&)> mangle;
};

class RejectTest : public ::testing::TestWithParam<RejectCase> {};

// Unreadable data fails and leaves the bitmap empty, even one that held a
// picture before.
TEST_P(RejectTest, FailsAndLeavesBitmapEmpty) {
  std::vector<BYTE> file = Valid8Bit();
  GetParam().mangle(file);
  CBitmap bmp;
  // Gives the bitmap a picture first, so the emptiness checked below has to come from the failed
  // load.
  ASSERT_TRUE(bmp.CreateCompatibleBitmap(nullptr, 4, 4));
  EXPECT_FALSE(bmp.LoadFromMemory(file.data(), file.size()));
  EXPECT_TRUE(bmp.IsEmpty());
  BITMAP bm;
  EXPECT_EQ(bmp.GetBitmap(&bm), 0);
}

using bmp_test::Put16;
using bmp_test::Put32;
// Values are set against the 142-byte base file. With 4 colours the table still fits, but indices
// 4 to 6 lie past it. Offset 60 falls inside the table at 54 to 117. Offset 0xFFFFFFF0 plus the 24
// pixel bytes would wrap to 8 in 32 bits. Width 0xFFFFFFFB is -5. Height 0x80000000 has no
// positive counterpart in 32 bits, and 16384 rows would need 131072 bytes.
INSTANTIATE_TEST_SUITE_P(
    Bad, RejectTest,
    ::testing::Values(
        RejectCase{"pixel data one byte short", [](auto& f) { f.pop_back(); }},
        RejectCase{"only the file header", [](auto& f) { f.resize(14); }},
        RejectCase{"no magic", [](auto& f) { f[0] = 'X'; }},
        RejectCase{"palette index past the table",
                   [](auto& f) { Put32(f, bmp_test::kClrUsed, 4); }},  // pixels use 0..7
        RejectCase{"more colours than the depth allows",
                   [](auto& f) { Put32(f, bmp_test::kClrUsed, 257); }},
        RejectCase{"pixel data starts inside the colour table",
                   [](auto& f) { Put32(f, bmp_test::kOffBits, 60); }},
        RejectCase{"pixel data offset past the end",
                   [](auto& f) { Put32(f, bmp_test::kOffBits, 0xFFFFFFF0u); }},
        RejectCase{"info header larger than the file",
                   [](auto& f) { Put32(f, bmp_test::kInfoSize, 0x7FFFFFFF); }},
        RejectCase{"core header", [](auto& f) { Put32(f, bmp_test::kInfoSize, 12); }},
        RejectCase{"two planes", [](auto& f) { Put16(f, bmp_test::kPlanes, 2); }},
        RejectCase{"run-length compressed", [](auto& f) { Put32(f, bmp_test::kCompression, 1); }},
        RejectCase{"16 bits per pixel", [](auto& f) { Put16(f, bmp_test::kBitCount, 16); }},
        RejectCase{"zero width", [](auto& f) { Put32(f, bmp_test::kWidth, 0); }},
        RejectCase{"negative width", [](auto& f) { Put32(f, bmp_test::kWidth, 0xFFFFFFFBu); }},
        RejectCase{"width over the limit", [](auto& f) { Put32(f, bmp_test::kWidth, 16385); }},
        RejectCase{"zero height", [](auto& f) { Put32(f, bmp_test::kHeight, 0); }},
        RejectCase{"most negative height",
                   [](auto& f) { Put32(f, bmp_test::kHeight, 0x80000000u); }},
        RejectCase{"height larger than the data",
                   [](auto& f) { Put32(f, bmp_test::kHeight, 16384); }}),
    [](const auto& test) {
      std::string name = test.param.what;
      // Test names may hold only letters, digits and underscores: "16 bits per pixel" becomes
      // "16_bits_per_pixel". The cast matters because isalnum is undefined for negative char
      // values.
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(Decode, NullData) {
  CBitmap bmp;
  // The size is nonzero, so the load has to reject the pointer itself.
  EXPECT_FALSE(bmp.LoadFromMemory(nullptr, 100));
  EXPECT_TRUE(bmp.IsEmpty());
}

// Mangled variants of small valid 4-bit and 8-bit files: each one either
// fails with an empty bitmap or decodes to exactly the declared size, and
// never reads outside the data (the asan build watches that).
TEST(Decode, MangledFilesNeverMisread) {
  // Between them the seeds cover both depths and both row orders. The tables of 9 and 200 entries
  // are shorter than their depths allow, so a changed pixel byte can also produce an index past
  // the table.
  const std::vector<std::vector<BYTE>> seeds = {
      MakeBmp(4, 13, 7, false, kVga16, [](int x, int y) { return (x * y + x) % 16u; }),
      MakeBmp(4, 6, 5, true, {kVga16.begin(), kVga16.begin() + 9},
              [](int x, int y) { return (x + 2 * y) % 9u; }),
      MakeBmp(8, 11, 6, false, std::vector<COLORREF>(200, RGB(1, 2, 3)),
              [](int x, int y) { return (x * 17 + y * 31) % 200u; }),
      MakeBmp(8, 4, 3, true, kVga16, [](int x, int y) { return (x ^ y) % 16u; })};
  // Values at which size arithmetic tends to go wrong: zero, both sides of the 16384 limit, and
  // numbers that turn negative or wrap in 32 bits. 0xFFFFFFFF, for instance, reads as -1 in a
  // width or height.
  const std::uint32_t interesting[] = {
      0,  1,   2,   4,     8,     12,         16,          24,          32,         40,
      54, 255, 256, 16384, 16385, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, 0xFFFFFFF0u};
  // Offset 2 is the file size field. Put32 writes four bytes, so an edit to the 16-bit plane count
  // also overwrites the bit count, and one to the bit count reaches into the compression field.
  const std::size_t fields[] = {2,
                                bmp_test::kOffBits,
                                bmp_test::kInfoSize,
                                bmp_test::kWidth,
                                bmp_test::kHeight,
                                bmp_test::kPlanes,
                                bmp_test::kBitCount,
                                bmp_test::kCompression,
                                bmp_test::kClrUsed};
  // The fixed seed makes each run repeat the same variants, so the iteration number in a failure
  // message is enough to find the file again.
  std::mt19937 rng(20261222);
  int decoded = 0;
  for (int iteration = 0; iteration < 8000; ++iteration) {
    std::vector<BYTE> f = seeds[iteration % seeds.size()];
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
      switch (rng() % 5) {
        case 0:  // flip one bit
          f[rng() % f.size()] ^= static_cast<BYTE>(1u << (rng() % 8));
          break;
        case 1:  // overwrite one byte
          f[rng() % f.size()] = static_cast<BYTE>(rng());
          break;
        case 2:  // a header field gets an edge value
          Put32(f, fields[rng() % std::size(fields)], interesting[rng() % std::size(interesting)]);
          break;
        case 3:  // a header field gets a small value
          Put32(f, fields[rng() % std::size(fields)], rng() % 300);
          break;
        case 4:  // truncate
          // The new length runs from 0 to the current size inclusive, so this can empty the file
          // or leave it whole.
          f.resize(rng() % (f.size() + 1));
          break;
      }
      // With no bytes left, the next edit's rng() % f.size() would divide by zero.
      if (f.empty()) break;
    }
    // Copy into an allocation of exactly the file's size, so that any read
    // past the end is an error the sanitizer sees.
    std::unique_ptr<BYTE[]> exact(new BYTE[f.size() + (f.empty() ? 1 : 0)]);
    std::copy(f.begin(), f.end(), exact.get());
    CBitmap bmp;
    if (!bmp.LoadFromMemory(exact.get(), f.size())) {
      ASSERT_TRUE(bmp.IsEmpty()) << "iteration " << iteration;
      continue;
    }
    ++decoded;
    // 14 bytes of file header plus 40 of info header. The size fields read next lie inside them.
    ASSERT_GE(f.size(), 54u);
    // Read from the mangled bytes, not taken from the seed, because an edit may have changed the
    // size to another that still decodes. The bytes are little-endian and signed: FB FF FF FF is
    // -5.
    const auto declaredWidth =
        static_cast<std::int32_t>(f[18] | f[19] << 8 | f[20] << 16 | f[21] << 24);
    const auto declaredHeight =
        static_cast<std::int32_t>(f[22] | f[23] << 8 | f[24] << 16 | f[25] << 24);
    BITMAP bm;
    ASSERT_NE(bmp.GetBitmap(&bm), 0);
    ASSERT_EQ(bm.bmWidth, declaredWidth) << "iteration " << iteration;
    // Negating is possible because the most negative height is among the values the loader must
    // reject.
    ASSERT_EQ(bm.bmHeight, declaredHeight < 0 ? -declaredHeight : declaredHeight);
    CDC dc;
    dc.SelectObject(&bmp);
    // A colour leaves the top byte zero, while CLR_INVALID has it set. The check thus catches both
    // a stray fourth byte from the file and a declared pixel that the surface does not hold.
    for (int y = 0; y < bm.bmHeight; ++y)
      for (int x = 0; x < bm.bmWidth; ++x) ASSERT_EQ(dc.GetPixel(x, y) & 0xFF000000u, 0u);
  }
  // The mutations must leave a fair share readable, or the test proves little.
  EXPECT_GT(decoded, 500);
}

// ---------------------------------------------------------------- resources

TEST(Resources, LookupsFindOnlyRegisteredItems) {
  // The registry is shared by the whole process, so the test starts from no set at all and puts
  // that state back at its end.
  AfxSetResourceSet(nullptr);
  EXPECT_EQ(AfxFindResource(RT_BITMAP, 7), nullptr);
  EXPECT_EQ(AfxFindString(9), nullptr);
  CBitmap before;
  EXPECT_FALSE(before.LoadBitmap(7));

  // Static, like the tables below, because the registered set refers to this memory by pointer.
  // Odd columns use entry 9, red, and even ones are black.
  static const std::vector<BYTE> picture =
      MakeBmp(4, 6, 2, false, kVga16, [](int x, int) { return x % 2 ? 9u : 0u; });
  // The icon has the same id and comes first, so a lookup by id alone would return the wrong
  // entry.
  static const RESOURCE_BLOB blobs[] = {{RT_ICON, 7, picture.data(), 3},
                                        {RT_BITMAP, 7, picture.data(), picture.size()}};
  static const RESOURCE_STRING strings[] = {{9, "nine"}};
  static const RESOURCE_SET set = {blobs, 2, strings, 1};
  AfxSetResourceSet(&set);

  // Compares addresses: the lookup returns the registered entry itself, not a copy.
  EXPECT_EQ(AfxFindResource(RT_BITMAP, 7), &blobs[1]);  // the type matters
  EXPECT_EQ(AfxFindResource(RT_BITMAP, 8), nullptr);
  EXPECT_STREQ(AfxFindString(9), "nine");
  EXPECT_EQ(AfxFindString(10), nullptr);

  CBitmap bmp;
  ASSERT_TRUE(bmp.LoadBitmap(7));
  BITMAP bm;
  EXPECT_EQ(bmp.GetObject(sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 6);
  EXPECT_EQ(bm.bmHeight, 2);
  CDC dc;
  dc.SelectObject(&bmp);
  EXPECT_EQ(dc.GetPixel(0, 0), 0u);
  EXPECT_EQ(dc.GetPixel(1, 1), RGB(255, 0, 0));
  // A failed load also discards the picture loaded earlier, just as the failed LoadString below
  // clears the text.
  EXPECT_FALSE(bmp.LoadBitmap(8));
  EXPECT_TRUE(bmp.IsEmpty());

  CString text;
  EXPECT_TRUE(text.LoadString(9));
  EXPECT_EQ(text, "nine");
  EXPECT_FALSE(text.LoadString(10));
  EXPECT_TRUE(text.IsEmpty());
  AfxSetResourceSet(nullptr);
}

// ---------------------------------------------------------------- surfaces

TEST(Surface, CreatedBitmapIsBlackAndSizesAreChecked) {
  CBitmap bmp;
  ASSERT_TRUE(bmp.CreateCompatibleBitmap(nullptr, 3, 2));
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  dc.SelectObject(&bmp);
  EXPECT_EQ(Pixels(dc, 3, 2), std::vector<COLORREF>(6, 0));
  // One side zero, negative, one past the 16384 limit, or INT_MIN. Only the first element names
  // std::pair; the others take its type.
  for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {-1, 5}, {16385, 1}, {1, INT_MIN}}) {
    CBitmap bad;
    EXPECT_FALSE(bad.CreateCompatibleBitmap(nullptr, w, h)) << w << "x" << h;
    EXPECT_TRUE(bad.IsEmpty());
  }
}

TEST(Surface, PixelsOutsideAreInvalid) {
  Canvas c(4, 3, RGB(1, 2, 3));
  EXPECT_EQ(c.dc.GetPixel(3, 2), RGB(1, 2, 3));
  // One step past each edge, then the extreme values, where arithmetic done before the range check
  // could overflow.
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {INT_MIN, INT_MAX}}) {
    EXPECT_EQ(c.dc.GetPixel(x, y), CLR_INVALID) << x << "," << y;
    EXPECT_EQ(c.dc.SetPixel(x, y, RGB(9, 9, 9)), CLR_INVALID) << x << "," << y;
  }
  EXPECT_EQ(c.dc.SetPixel(0, 0, RGB(7, 8, 9)), RGB(7, 8, 9));
  EXPECT_EQ(c.dc.GetPixel(0, 0), RGB(7, 8, 9));
  // With no bitmap selected, even (0, 0) lies outside.
  CDC empty;
  EXPECT_EQ(empty.GetPixel(0, 0), CLR_INVALID);
}

struct FillCase {
  // Origin and size, not right and bottom; the test derives those for the RECT form.
  int x, y, cx, cy;
};

class FillTest : public ::testing::TestWithParam<FillCase> {};

// A fill reaching over any edge paints exactly its inside part; both forms
// agree.
TEST_P(FillTest, ClipsToSurface) {
  const FillCase f = GetParam();
  constexpr int W = 6, H = 5;
  constexpr COLORREF kBack = RGB(10, 20, 30), kFill = RGB(200, 100, 50);
  GuardedDC a(W, H, kBack), b(W, H, kBack);
  a.FillSolidRect(f.x, f.y, f.cx, f.cy, kFill);
  // Summed in 64 bits because INT_MAX - 1 + 5 overflows an int.
  const std::int64_t right = std::int64_t{f.x} + f.cx, bottom = std::int64_t{f.y} + f.cy;
  // A RECT holds 32-bit edges, so a far edge beyond INT_MAX is clamped. That changes nothing
  // visible on a surface 6 pixels wide.
  const RECT rc{f.x, f.y, static_cast<LONG>(std::min<std::int64_t>(right, INT_MAX)),
                static_cast<LONG>(std::min<std::int64_t>(bottom, INT_MAX))};
  b.FillSolidRect(&rc, kFill);
  EXPECT_TRUE(a.GuardIntact());
  EXPECT_TRUE(b.GuardIntact());
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      // Right and bottom are exclusive: a fill at x = -2 with width 4 paints columns 0 and 1.
      const bool inside = x >= f.x && x < right && y >= f.y && y < bottom;
      ASSERT_EQ(a.GetPixel(x, y), inside ? kFill : kBack) << x << "," << y;
      ASSERT_EQ(b.GetPixel(x, y), a.GetPixel(x, y));
    }
}

// Besides partial overlaps, some fills only touch an edge and must paint nothing: {6, 0, 3, 3}
// starts at the right edge and {0, -4, 3, 4} ends at row 0. The last case ends at INT_MIN +
// INT_MAX = -1.
INSTANTIATE_TEST_SUITE_P(Edges, FillTest,
                         ::testing::Values(FillCase{-2, 1, 4, 2}, FillCase{4, 1, 5, 2},
                                           FillCase{1, -3, 2, 4}, FillCase{1, 3, 2, 9},
                                           FillCase{-5, -5, 20, 20}, FillCase{6, 0, 3, 3},
                                           FillCase{0, -4, 3, 4}, FillCase{2, 2, 0, 3},
                                           FillCase{INT_MAX - 1, 0, 5, 1},
                                           FillCase{INT_MIN, INT_MIN, INT_MAX, INT_MAX}));

// The sprite used by the blit tests: 4 x 3, black (transparent) in two places.
constexpr int kSpriteW = 4, kSpriteH = 3;
// Indexed [y][x]. Red counts the positions from 1 to 12, with 2 and 12 replaced by black, so a
// drawn pixel tells which source pixel it came from.
constexpr COLORREF kSprite[kSpriteH][kSpriteW] = {
    {RGB(1, 0, 0), 0, RGB(3, 0, 0), RGB(4, 0, 0)},
    {RGB(5, 0, 0), RGB(6, 0, 0), RGB(7, 0, 0), RGB(8, 0, 0)},
    {RGB(9, 0, 0), RGB(10, 0, 0), RGB(11, 0, 0), 0}};

struct BlitCase {
  int xDest, yDest;
  // May be negative or reach past the sprite; the part without source pixels leaves the
  // destination as it was.
  int xSrc, ySrc;
  // Used for both rectangles of TransparentBlt, so nothing is stretched.
  int w, h;
};

class BlitTest : public ::testing::TestWithParam<BlitCase> {};

// Half off the destination on any side, or reading half off the source:
// only the part inside both is drawn; TransparentBlt also skips black.
TEST_P(BlitTest, ClipsToDestinationAndSource) {
  const BlitCase b = GetParam();
  Canvas src(kSpriteW, kSpriteH, 0);
  for (int y = 0; y < kSpriteH; ++y)
    for (int x = 0; x < kSpriteW; ++x) src.dc.SetPixel(x, y, kSprite[y][x]);
  constexpr int W = 7, H = 6;
  // Neither black nor a sprite colour, so a copied black pixel can be told from an untouched one.
  constexpr COLORREF kBack = RGB(0, 50, 0);
  for (bool transparent : {false, true}) {
    GuardedDC dst(W, H, kBack);
    const BOOL ok = transparent
                        ? dst.TransparentBlt(b.xDest, b.yDest, b.w, b.h, &src.dc, b.xSrc, b.ySrc,
                                             b.w, b.h, RGB(0, 0, 0))
                        : dst.BitBlt(b.xDest, b.yDest, b.w, b.h, &src.dc, b.xSrc, b.ySrc, SRCCOPY);
    // Clipping everything away still counts as success: {7, 0, 0, 0, 4, 3} draws nothing and must
    // return TRUE.
    EXPECT_TRUE(ok);
    EXPECT_TRUE(dst.GuardIntact());
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        // Maps a destination pixel back to its source pixel, in 64 bits for the case with extreme
        // coordinates. For {-1, 3, 2, -1, 4, 3}, x = 0 gives sx = 3 and y = 4 gives sy = 0, so
        // only (0, 4) and (0, 5) are drawn, with reds 4 and 8.
        const std::int64_t sx = std::int64_t{x} - b.xDest + b.xSrc;
        const std::int64_t sy = std::int64_t{y} - b.yDest + b.ySrc;
        COLORREF want = kBack;
        // The range tests on sx and sy must come before the sprite lookup, which they keep inside
        // the array.
        if (x >= b.xDest && x < std::int64_t{b.xDest} + b.w && y >= b.yDest &&
            y < std::int64_t{b.yDest} + b.h && sx >= 0 && sx < kSpriteW && sy >= 0 &&
            sy < kSpriteH && (!transparent || kSprite[sy][sx] != 0))
          want = kSprite[sy][sx];
        ASSERT_EQ(dst.GetPixel(x, y), want)
            << (transparent ? "TransparentBlt" : "BitBlt") << " at " << x << "," << y;
      }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Edges, BlitTest,
    ::testing::Values(BlitCase{2, 2, 0, 0, 4, 3},    // inside
                      BlitCase{-2, 1, 0, 0, 4, 3},   // half off the left
                      BlitCase{5, 1, 0, 0, 4, 3},    // half off the right
                      BlitCase{1, -1, 0, 0, 4, 3},   // off the top
                      BlitCase{1, 4, 0, 0, 4, 3},    // off the bottom
                      BlitCase{-3, -2, 0, 0, 4, 3},  // off a corner
                      BlitCase{6, 5, 0, 0, 4, 3},    // one pixel in the far corner
                      BlitCase{7, 0, 0, 0, 4, 3},    // entirely off
                      BlitCase{1, 1, -2, 0, 4, 3},   // source rectangle half off the left
                      BlitCase{1, 1, 2, 0, 4, 3},    // half off the source's right
                      BlitCase{1, 1, 0, -1, 4, 3},   // off the source's top
                      BlitCase{1, 1, 1, 2, 4, 3},    // off the source's bottom
                      BlitCase{-1, 3, 2, -1, 4, 3},  // off both at once
                      BlitCase{0, 0, 0, 0, 0, 0},    // empty
                      BlitCase{INT_MIN, INT_MAX, INT_MAX, INT_MIN, 4, 3}));

// A copy within one surface reads every source pixel before overwriting it.
TEST(Blit, OverlappingCopyWithinOneSurface) {
  // The offsets cover moves in differing directions, because a copy order that works for one
  // overwrites unread pixels in another. Each keeps the 4 x 4 block inside the 8 x 8 surface.
  for (auto [dx, dy] : {std::pair{1, 1}, {-1, -1}, {2, 0}, {0, -2}, {-2, 1}}) {
    Canvas c(8, 8, 0);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) c.dc.SetPixel(x, y, RGB(x + 1, y + 1, 0));
    c.dc.BitBlt(2 + dx, 2 + dy, 4, 4, &c.dc, 2, 2, SRCCOPY);
    // Source pixel (2 + x, 2 + y) was set to (x + 3, y + 3). For offset (1, 1), a plain top-left
    // to bottom-right copy would overwrite (3, 3) before reading it, leaving (3, 3, 0) at (4, 4)
    // where (4, 4, 0) is expected.
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
        ASSERT_EQ(c.dc.GetPixel(2 + dx + x, 2 + dy + y), RGB(x + 3, y + 3, 0))
            << dx << "," << dy << " at " << x << "," << y;
  }
}

// An empty bitmap, a DC with nothing selected, a bitmap deleted or
// destroyed while selected: nothing is drawn or read, nothing crashes.
TEST(Blit, EmptySurfacesDrawNothing) {
  Canvas dst(4, 4, RGB(5, 5, 5));
  CDC none;
  CBitmap empty;
  CDC withEmpty;
  withEmpty.SelectObject(&empty);
  EXPECT_FALSE(dst.dc.BitBlt(0, 0, 4, 4, &none, 0, 0, SRCCOPY));
  EXPECT_FALSE(dst.dc.TransparentBlt(0, 0, 4, 4, &withEmpty, 0, 0, 4, 4, 0));
  EXPECT_FALSE(dst.dc.BitBlt(0, 0, 4, 4, nullptr, 0, 0, SRCCOPY));
  // Here the missing surface is the destination, not the source.
  EXPECT_FALSE(none.BitBlt(0, 0, 4, 4, &dst.dc, 0, 0, SRCCOPY));
  none.FillSolidRect(0, 0, 4, 4, RGB(1, 1, 1));
  EXPECT_EQ(Pixels(dst.dc, 4, 4), std::vector<COLORREF>(16, RGB(5, 5, 5)));

  CDC dc;
  {
    CBitmap shortLived;
    shortLived.CreateCompatibleBitmap(nullptr, 2, 2);
    dc.SelectObject(&shortLived);
    EXPECT_EQ(dc.GetPixel(1, 1), 0u);
    shortLived.DeleteObject();
    EXPECT_EQ(dc.GetPixel(1, 1), CLR_INVALID);
    // Gives the bitmap pixels again, so that its destructor at the end of the scope has something
    // to release while the DC lives on.
    shortLived.CreateCompatibleBitmap(nullptr, 2, 2);
  }
  EXPECT_EQ(dc.GetPixel(1, 1), CLR_INVALID);
  // The null result shows that the DC holds no pointer to the destroyed bitmap. The cast selects
  // the bitmap overload, since SelectObject accepts other object types too.
  EXPECT_EQ(dc.SelectObject(static_cast<CBitmap*>(nullptr)), nullptr);
}

TEST(Blit, SelectObjectReturnsThePreviousBitmap) {
  // Neither bitmap has pixels: selection tracks the objects themselves, so the previous one is
  // returned even when empty.
  CBitmap a, b;
  CDC dc;
  EXPECT_EQ(dc.SelectObject(&a), nullptr);
  EXPECT_EQ(dc.SelectObject(&b), &a);
  EXPECT_EQ(dc.SelectObject(&a), &b);
}

// Calls the layer does not support fail loudly in debug builds and return
// FALSE, drawing nothing, in release builds.
TEST(Unsupported, BlitArguments) {
  Canvas src(4, 4, RGB(1, 1, 1));
  Canvas dst(4, 4, RGB(2, 2, 2));
  // In order: a raster operation other than SRCCOPY, a negative width, source and destination of
  // different sizes, equal but negative heights, and a fill of negative width. The last returns
  // FALSE by hand because its result does not come from the fill.
  gdi_test::ExpectEachUnsupported({
      [&] { return dst.dc.BitBlt(0, 0, 2, 2, &src.dc, 0, 0, 0x00EE0086); },
      [&] { return dst.dc.BitBlt(0, 0, -2, 2, &src.dc, 0, 0, SRCCOPY); },
      [&] { return dst.dc.TransparentBlt(0, 0, 4, 4, &src.dc, 0, 0, 2, 2, 0); },
      [&] { return dst.dc.TransparentBlt(0, 0, 2, -2, &src.dc, 0, 0, 2, -2, 0); },
      [&] {
        dst.dc.FillSolidRect(0, 0, -1, 2, RGB(3, 3, 3));
        return FALSE;
      },
  });
  // Checked once after the whole list, so any of the calls that drew something would show here.
  EXPECT_EQ(Pixels(dst.dc, 4, 4), std::vector<COLORREF>(16, RGB(2, 2, 2)));
}

}  // namespace
