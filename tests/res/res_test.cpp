// The embedded resources: the sprite sheets pixel for pixel against the text
// grids beside this file, their stored forms, the icon, the string table, the
// dialog templates and the version data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/resources.h"
#include "platform/win/dialog_template.h"
#include "res/dialogs.h"
#include "res/embedded.h"
#include "res/resource.h"

namespace {

using Grid = std::vector<std::string>;

// SetUp runs again before each test, so a test finds the resources and dialogs installed whatever
// ran before it, even when it runs alone. Both install calls must therefore bear being repeated
// within one process.
class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DrovaneInstallResources();
    DrovaneInstallDialogs();
  }
};

// The colours of the grids' characters.
COLORREF Legend(char c) {
  switch (c) {
    case '.': return RGB(0, 0, 0);
    case 'O': return RGB(255, 255, 255);
    case 'L': return RGB(192, 192, 192);
    case 'G': return RGB(128, 128, 128);
    case 'R': return RGB(255, 0, 0);
    case 'D': return RGB(128, 0, 0);
    case 'Y': return RGB(255, 255, 0);
    case 'B': return RGB(0, 0, 255);
    case 'M': return RGB(255, 0, 255);
    case 'C': return RGB(0, 255, 255);
  }
  // The switch has no default, so an unlisted character lands here. ADD_FAILURE records the
  // failure and carries on, and CLR_INVALID equals no RGB() value, so the pixel comparison in the
  // caller fails as well.
  ADD_FAILURE() << "unknown grid character '" << c << "'";
  return CLR_INVALID;
}

// The non-empty lines of a fixture file.
Grid ReadLines(const std::string& name) {
  std::ifstream in(std::string(DROVANE_RES_FIXTURES) + "/" + name);
  // EXPECT rather than ASSERT, because the ASSERT macros need a function returning void. A file
  // that cannot be opened gives an empty grid; ReadSheet turns that into empty rows, which the
  // caller's row width check stops on.
  EXPECT_TRUE(in) << name;
  Grid lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// A sheet laid out as printed: blocks of rows, each row holding the frames of
// its block separated by single blanks.  Returns the rows of the whole sheet.
Grid ReadSheet(const std::string& name, int height) {
  const Grid lines = ReadLines(name);
  EXPECT_EQ(lines.size() % height, 0u) << name;
  Grid rows(height);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string row = lines[i];
    std::erase(row, ' ');
    rows[i % height] += row;
  }
  return rows;
}

// Little-endian values are put together byte by byte, so p needs no alignment and the byte order
// of the machine does not matter. I32 reinterprets the same 32 bits, which keeps the sign of a
// height field.
std::uint32_t U16(const BYTE* p) { return p[0] | (p[1] << 8); }
std::uint32_t U32(const BYTE* p) { return U16(p) | (U16(p + 2) << 16); }
std::int32_t I32(const BYTE* p) { return static_cast<std::int32_t>(U32(p)); }

// Reads pixel (x, y), row 0 at the top, straight from the stored bytes of a
// bottom-up palette bitmap file, independently of the drawing layer.
COLORREF StoredPixel(const RESOURCE_BLOB& blob, int x, int y) {
  // The 14-byte file header comes first, then the info header, with the width at offset 4, the
  // height at 8 and the bits per pixel at 14.
  const BYTE* info = blob.data + 14;
  const int width = I32(info + 4), height = I32(info + 8), bits = U16(info + 14);
  // Stored rows are padded to whole 4-byte units. 42 pixels of 8 bits are 336 bits, which round up
  // to 11 units or 44 bytes; 128 pixels of 4 bits fill exactly 64 bytes.
  const std::size_t stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
  // Offset 10 of the file header holds where the pixel data begins. The last picture row is stored
  // first, so y = 0 is found height - 1 rows in; this holds only for a positive height.
  const BYTE* row = blob.data + U32(blob.data + 10) + stride * (height - 1 - y);
  // Any depth other than 8 is read as 4 bits: two pixels share a byte, the left one in the high
  // half. Pixel 5 is thus the low half of byte 2.
  const int index = bits == 8 ? row[x] : (x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F);
  // The palette follows the info header, whose first field is its own size. Entries are four bytes
  // in the order blue, green, red, unused, hence the reversed indices below.
  const BYTE* entry = info + U32(info) + 4 * index;
  return RGB(entry[2], entry[1], entry[0]);
}

// The width covers all frames side by side, while the full bitmap height is height + guideRows: 16
// + 2 = 18 for the explosion sheet.
struct SheetCase {
  UINT id;
  const char* fixture;
  int width;
  int height;     // picture rows in the grid
  int guideRows;  // rows below the picture, not in the grid
  int frameWidth;
};

const SheetCase kSheets[] = {
    {IDB_SHIP, "ship.txt", 42, 13, 0, 14},
    {IDB_EXPLOSION, "explosion.txt", 128, 16, 2, 16},
};

// A sheet loaded through the drawing layer and selected into a memory DC.
struct LoadedSheet {
  // Members are destroyed in reverse order, so with bitmap declared first the DC goes away before
  // the bitmap selected into it. Keep this order.
  CBitmap bitmap;
  CDC dc;
  explicit LoadedSheet(UINT id) {
    EXPECT_TRUE(bitmap.LoadBitmap(id)) << id;
    EXPECT_TRUE(dc.CreateCompatibleDC(nullptr));
    dc.SelectObject(&bitmap);
  }
};

TEST_F(ResourcesTest, SheetsAreTheGridsPixelForPixel) {
  for (const SheetCase& c : kSheets) {
    SCOPED_TRACE(c.fixture);
    const Grid grid = ReadSheet(c.fixture, c.height);
    ASSERT_EQ(grid.size(), static_cast<std::size_t>(c.height));
    // The pixel loops index grid[y][x] without a bounds check, so the grid's size has to be proved
    // here first, and fatally.
    for (const std::string& row : grid) ASSERT_EQ(row.size(), static_cast<std::size_t>(c.width));

    LoadedSheet sheet(c.id);
    BITMAP bm{};
    sheet.bitmap.GetBitmap(&bm);
    EXPECT_EQ(bm.bmWidth, c.width);
    EXPECT_EQ(bm.bmHeight, c.height + c.guideRows);
    const RESOURCE_BLOB* blob = AfxFindResource(RT_BITMAP, c.id);
    ASSERT_NE(blob, nullptr);

    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        // One expected colour is held against two separate readings. If the stored pixel matches
        // and the decoded one does not, the drawing layer is at fault rather than the resource
        // data.
        const COLORREF want = Legend(grid[y][x]);
        ASSERT_EQ(StoredPixel(*blob, x, y), want) << "stored pixel " << x << "," << y;
        ASSERT_EQ(sheet.dc.GetPixel(x, y), want) << "decoded pixel " << x << "," << y;
      }
    }

    // Guide rows: white and red alternating within a frame, the pattern
    // swapped from one frame to the next, every guide row alike.
    for (int g = 0; g < c.guideRows; ++g) {
      const int y = c.height + g;
      for (int x = 0; x < c.width; ++x) {
        const COLORREF p = sheet.dc.GetPixel(x, y);
        ASSERT_EQ(StoredPixel(*blob, x, y), p) << x << "," << y;
        ASSERT_TRUE(p == RGB(255, 255, 255) || p == RGB(255, 0, 0)) << x << "," << y;
        ASSERT_EQ(p, sheet.dc.GetPixel(x, c.height)) << x << "," << y;
        // The first column of a frame is compared with the first column of the frame before it,
        // other columns with their left neighbour. For 16-pixel frames x = 17 looks at 16, but x =
        // 16 looks at 0. Column 15 would not do: with the pattern swapped, it has the same colour
        // as column 16. At x = 0 prev is -16 and nothing is compared.
        const int prev = x % c.frameWidth == 0 ? x - c.frameWidth : x - 1;
        if (prev >= 0) {
          ASSERT_NE(p, sheet.dc.GetPixel(prev, y)) << x << "," << y;
        }
      }
    }
  }
}

struct FrameCase {
  UINT id;
  int frameWidth;
  int frameHeight;
  int frame;
  int left, right, top, bottom;  // opaque extent within the frame, inclusive
  int opaque;                    // opaque pixel count; -1 when not fixed
};

// Extents count from the frame's own left edge, not the sheet's. Ship frame 1 spans columns 0 to 9
// of its frame, which are sheet columns 14 to 23.
const FrameCase kFrames[] = {
    {IDB_SHIP, 14, 13, 0, 0, 13, 0, 12, 94},      {IDB_SHIP, 14, 13, 1, 0, 9, 0, 12, 71},
    {IDB_SHIP, 14, 13, 2, 4, 13, 0, 12, 73},      {IDB_EXPLOSION, 16, 16, 0, 3, 9, 4, 10, -1},
    {IDB_EXPLOSION, 16, 16, 1, 2, 10, 3, 11, -1}, {IDB_EXPLOSION, 16, 16, 2, 2, 12, 2, 12, -1},
    {IDB_EXPLOSION, 16, 16, 3, 2, 12, 2, 12, -1}, {IDB_EXPLOSION, 16, 16, 4, 1, 13, 1, 13, -1},
    {IDB_EXPLOSION, 16, 16, 5, 1, 13, 1, 13, -1}, {IDB_EXPLOSION, 16, 16, 6, 0, 14, 1, 15, -1},
    {IDB_EXPLOSION, 16, 16, 7, 0, 14, 1, 15, -1},
};

TEST_F(ResourcesTest, FrameExtentsAndOpaquePixels) {
  for (const FrameCase& c : kFrames) {
    SCOPED_TRACE(::testing::Message() << "sheet " << c.id << " frame " << c.frame);
    LoadedSheet sheet(c.id);
    // The bounds start inverted, so the first opaque pixel sets all four. A frame with no opaque
    // pixel keeps left = frameWidth and right = -1 and fails the checks below.
    int left = c.frameWidth, right = -1, top = c.frameHeight, bottom = -1, opaque = 0;
    for (int y = 0; y < c.frameHeight; ++y) {
      for (int x = 0; x < c.frameWidth; ++x) {
        // Black, RGB(0, 0, 0), is the value 0 and counts as transparent.
        if (sheet.dc.GetPixel(c.frame * c.frameWidth + x, y) == 0) continue;
        ++opaque;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(right, c.right);
    EXPECT_EQ(top, c.top);
    EXPECT_EQ(bottom, c.bottom);
    if (c.opaque >= 0) {
      EXPECT_EQ(opaque, c.opaque);
    }
  }
}

// Here height is that of the whole stored bitmap, guide rows included, unlike SheetCase::height.
struct StoredFormCase {
  UINT id;
  int width, height, bits, paletteEntries;
};

TEST_F(ResourcesTest, SheetsStoredForms) {
  const StoredFormCase cases[] = {
      {IDB_SHIP, 42, 13, 8, 256},
      {IDB_EXPLOSION, 128, 18, 4, 16},
  };
  // Compared as a set, so the order of the palette does not matter, but a duplicate does: it would
  // leave fewer than 16 colours in the table.
  const std::set<COLORREF> standard16 = {
      RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
      RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
      RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
      RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
  for (const StoredFormCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "bitmap " << c.id);
    const RESOURCE_BLOB* blob = AfxFindResource(RT_BITMAP, c.id);
    ASSERT_NE(blob, nullptr);
    // 54 bytes are the two headers, 14 + 40; the fixed-offset reads below rely on them being
    // there.
    ASSERT_GE(blob->size, 54u);
    const BYTE* d = blob->data;
    const BYTE* info = d + 14;
    EXPECT_EQ(std::memcmp(d, "BM", 2), 0);
    EXPECT_EQ(U32(d + 2), blob->size);
    EXPECT_EQ(U32(info), 40u);
    EXPECT_EQ(I32(info + 4), c.width);
    EXPECT_EQ(I32(info + 8), c.height) << "positive height: rows stored bottom-up";
    EXPECT_EQ(U16(info + 12), 1u);
    EXPECT_EQ(static_cast<int>(U16(info + 14)), c.bits);
    EXPECT_EQ(U32(info + 16), 0u) << "uncompressed";
    const std::size_t stride = (static_cast<std::size_t>(c.width) * c.bits + 31) / 32 * 4;
    // The pixels must start right after the palette: 14 + 40 + 1024 = 1078 for the ship, 14 + 40 +
    // 64 = 118 for the explosion.
    EXPECT_EQ(U32(d + 10), 14u + 40u + 4u * c.paletteEntries) << "colour table size";
    // Nothing may follow the pixels. The ship ends at 1078 + 44 * 13 = 1650 bytes, the explosion
    // at 118 + 64 * 18 = 1270.
    EXPECT_EQ(U32(d + 10) + stride * c.height, blob->size);
    if (c.paletteEntries == 16) {
      std::set<COLORREF> table;
      for (int i = 0; i < 16; ++i) {
        const BYTE* e = info + 40 + 4 * i;
        table.insert(RGB(e[2], e[1], e[0]));
      }
      EXPECT_EQ(table, standard16);
    }
  }
}

TEST_F(ResourcesTest, IconHasTwoSixteenColourImagesWithClearMasks) {
  const RESOURCE_BLOB* blob = AfxFindResource(RT_GROUP_ICON, IDR_MAINFRAME);
  ASSERT_NE(blob, nullptr);
  const BYTE* d = blob->data;
  // A 6-byte directory header and two 16-byte entries, 38 bytes, must be present before the
  // entries are read.
  ASSERT_GE(blob->size, 6u + 2 * 16u);
  EXPECT_EQ(U16(d), 0u);
  EXPECT_EQ(U16(d + 2), 1u) << "icon, not cursor";
  ASSERT_EQ(U16(d + 4), 2u);

  // The order matters: the 32-pixel image is expected as the first directory entry, the 16-pixel
  // one as the second.
  const int sizes[] = {32, 16};
  for (int i = 0; i < 2; ++i) {
    const int size = sizes[i];
    SCOPED_TRACE(::testing::Message() << size << " x " << size);
    const BYTE* entry = d + 6 + 16 * i;
    EXPECT_EQ(entry[0], size);
    EXPECT_EQ(entry[1], size);
    EXPECT_EQ(entry[2], 16) << "colour count";
    EXPECT_EQ(U16(entry + 4), 1u);
    EXPECT_EQ(U16(entry + 6), 4u);
    // The offset counts from the start of the whole blob, not from the entry, so the sum is
    // checked against the blob size before the image is touched.
    const std::size_t bytes = U32(entry + 8), offset = U32(entry + 12);
    ASSERT_LE(offset + bytes, blob->size);

    const BYTE* info = d + offset;
    EXPECT_EQ(U32(info), 40u);
    EXPECT_EQ(I32(info + 4), size);
    EXPECT_EQ(I32(info + 8), 2 * size) << "colour image and mask";
    EXPECT_EQ(U16(info + 14), 4u);
    const std::size_t xorBytes = size * size / 2;  // 4 bits per pixel, rows a multiple of 4 bytes
    // Mask rows hold one bit per pixel and are padded to 4 bytes, so both sizes use 4 bytes a row:
    // 128 bytes for 32 pixels, 64 for 16. The whole images come to 40 + 64 + 512 + 128 = 744 and
    // 40 + 64 + 128 + 64 = 296 bytes.
    const std::size_t maskBytes = (size + 31) / 32 * 4 * size;
    ASSERT_EQ(bytes, 40 + 16 * 4 + xorBytes + maskBytes);

    const BYTE* pixels = info + 40 + 16 * 4;
    std::set<int> indices;
    for (std::size_t b = 0; b < xorBytes; ++b) {
      indices.insert(pixels[b] >> 4);
      indices.insert(pixels[b] & 0x0F);
    }
    EXPECT_GE(indices.size(), 4u) << "a picture, not a blank";
    const BYTE* mask = pixels + xorBytes;
    // A mask bit of 0 marks a pixel as opaque, so an all-zero mask means the icon covers its full
    // square.
    for (std::size_t b = 0; b < maskBytes; ++b) ASSERT_EQ(mask[b], 0) << "mask byte " << b;
  }
}

TEST_F(ResourcesTest, AboutStringInCodePage936) {
  CString text;
  ASSERT_TRUE(text.LoadString(IDS_ABOUTBOX));
  // The comparison is byte for byte, and the hex escapes keep the expected text independent of
  // this source file's encoding. The blank after \xDA also ends that escape.
  EXPECT_STREQ(static_cast<const char*>(text),
               "\xB9\xD8\xD3\xDA Drovane(&A)..." /* 关于 Drovane(&A)... */);
}

TEST_F(ResourcesTest, DialogTemplates) {
  struct Case {
    UINT id;
    bool extended;
    const char* caption;
    short cx, cy;
    DWORD style, exStyle;
    int items;
  };
  const Case cases[] = {
      {IDD_MAIN_DIALOG, true, "Drovane", 218, 185,
       WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
       WS_EX_APPWINDOW, 0},
      {IDD_ABOUTBOX, false, "\xB9\xD8\xD3\xDA Drovane" /* 关于 Drovane */, 235, 55,
       WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "dialog " << c.id);
    const DLGTEMPLATE_RES* t = AfxFindDialog(c.id);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->extended, c.extended);
    EXPECT_STREQ(t->caption, c.caption);
    EXPECT_EQ(t->x, 0);
    EXPECT_EQ(t->y, 0);
    EXPECT_EQ(t->cx, c.cx);
    EXPECT_EQ(t->cy, c.cy);
    EXPECT_EQ(t->style, c.style);
    EXPECT_EQ(t->exStyle, c.exStyle);
    EXPECT_EQ(t->pointSize, 9);
    EXPECT_STREQ(t->faceName, "\xCB\xCE\xCC\xE5" /* 宋体 */);
    EXPECT_EQ(t->weight, FW_NORMAL);
    EXPECT_FALSE(t->italic);
    EXPECT_EQ(t->charset, DEFAULT_CHARSET);
    ASSERT_EQ(t->itemCount, c.items);
    // The items pointer must be null exactly when the dialog has no controls, as for the main
    // dialog.
    EXPECT_EQ(t->items == nullptr, c.items == 0);
  }

  // The About box's controls; every control is a visible child window.
  struct Item {
    // The kind decides which fields are compared: a StaticIcon is checked by iconId and its text
    // is ignored, while the other kinds are checked by text and their iconId is ignored.
    DlgControlKind kind;
    int id;
    const char* text;  // null: any non-empty text (the second line)
    UINT iconId;
    short x, y, cx, cy;
    DWORD style;
  };
  constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
  const Item items[] = {
      {DlgControlKind::StaticIcon, -1, nullptr, IDR_MAINFRAME, 11, 17, 20, 20, kChild | SS_ICON},
      {DlgControlKind::StaticText, -1, "Drovane 1.0 \xB0\xE6" /* Drovane 1.0 版 */, 0, 40, 10, 119,
       8, kChild | SS_LEFT | SS_NOPREFIX | WS_GROUP},
      {DlgControlKind::StaticText, -1, nullptr, 0, 40, 25, 119, 8, kChild | SS_LEFT | WS_GROUP},
      {DlgControlKind::PushButton, IDOK, "\xC8\xB7\xB6\xA8" /* 确定 */, 0, 178, 7, 50, 14,
       kChild | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
  };
  const DLGTEMPLATE_RES* about = AfxFindDialog(IDD_ABOUTBOX);
  ASSERT_NE(about, nullptr);
  // Fatal, because the loop below indexes about->items up to 3.
  ASSERT_EQ(about->itemCount, 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(::testing::Message() << "control " << i);
    const Item& want = items[i];
    const DLGITEM& got = about->items[i];
    EXPECT_EQ(got.kind, want.kind);
    EXPECT_EQ(got.id, want.id);
    if (want.kind == DlgControlKind::StaticIcon) {
      EXPECT_EQ(got.iconId, want.iconId);
    } else if (want.text != nullptr) {
      EXPECT_STREQ(got.text, want.text);
    } else {
      ASSERT_NE(got.text, nullptr);
      EXPECT_GT(std::strlen(got.text), 0u);
    }
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.cx, want.cx);
    EXPECT_EQ(got.cy, want.cy);
    EXPECT_EQ(got.style, want.style);
  }
}

TEST_F(ResourcesTest, VersionData) {
  const VERSION_RES* v = &DrovaneVersionResource();
  // The numeric version and its text form are separate data, so a version change has to be made in
  // both, and in the expectations here.
  const WORD version[4] = {1, 0, 0, 1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(v->fileVersion[i], version[i]);
    EXPECT_EQ(v->productVersion[i], version[i]);
  }
  EXPECT_STREQ(v->fileVersionText, "1, 0, 0, 1");
  EXPECT_STREQ(v->productVersionText, "1, 0, 0, 1");
  EXPECT_STREQ(v->internalName, "Drovane");
  // These texts only have to be present; their wording is left open. The null check is fatal
  // because strlen must not be given a null pointer.
  for (const char* text : {v->productName, v->fileDescription, v->companyName, v->legalCopyright,
                           v->originalFilename}) {
    ASSERT_NE(text, nullptr);
    EXPECT_GT(std::strlen(text), 0u);
  }
}

}  // namespace
