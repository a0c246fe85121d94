// Dialog units, dialog templates, the system menu's popup, icon decoding,
// and the icon sizes a desktop is given.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win/dialog_template.h"
#include "platform/win/dialog_units.h"
#include "platform/win/icon.h"
#include "platform/win/menu.h"

namespace {

TEST(DialogUnits, ConvertWithTheBaseUnitsOfTheDialogFontTruncating) {
  struct Case {
    int cx, cy, px, py;
  } const cases[] = {
      {218, 185, 327, 277},  // the main window
      {235, 55, 352, 82},    // the About box
      {50, 14, 75, 21},      // the OK button
      {1, 1, 1, 1},         {3, 3, 4, 4}, {0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(winlayer::DialogToPixelsX(c.cx), c.px) << c.cx;
    EXPECT_EQ(winlayer::DialogToPixelsY(c.cy), c.py) << c.cy;
  }
  // The arguments are position and size, the result is edges. The left edge 178 becomes 267, and
  // 50 units of width add 75 to give a right edge of 342.
  const RECT r = winlayer::DialogRectToPixels(178, 7, 50, 14);
  EXPECT_EQ(r.left, 267);
  EXPECT_EQ(r.top, 10);
  EXPECT_EQ(r.right, 342);
  EXPECT_EQ(r.bottom, 31);
}

// The registered table is shared by the whole program, so the test clears it before it starts and
// again at the end.
TEST(DialogTemplates, LookupsFindOnlyRegisteredTemplates) {
  AfxSetDialogTemplates(nullptr, 0);
  EXPECT_EQ(AfxFindDialog(5), nullptr);
  // Lookups return pointers into this array rather than copies, as the address checks below show.
  // It is static so that it outlives its registration.
  static const DLGTEMPLATE_RES dialogs[] = {
      {5, false, "five", 0, 0, 10, 10, 0, 0, 9, "x", 400, false, 0, nullptr, 0},
      {6, false, "six", 0, 0, 10, 10, 0, 0, 9, "x", 400, false, 0, nullptr, 0}};
  AfxSetDialogTemplates(dialogs, 2);
  EXPECT_EQ(AfxFindDialog(5), &dialogs[0]);
  EXPECT_EQ(AfxFindDialog(6), &dialogs[1]);
  EXPECT_EQ(AfxFindDialog(7), nullptr);
  AfxSetDialogTemplates(nullptr, 0);
  EXPECT_EQ(AfxFindDialog(5), nullptr);
}

TEST(Menu, AppendMenuKeepsItemsAndRefusesWhatItDoesNotSupport) {
  CMenu m;
  EXPECT_TRUE(
      m.AppendMenu(MF_STRING, 0xF060, "\xB9\xD8\xB1\xD5(&C)\tAlt+F4" /* 关闭(&C)\tAlt+F4 */));
  EXPECT_TRUE(m.AppendMenu(MF_SEPARATOR));
  EXPECT_TRUE(
      m.AppendMenu(MF_STRING, 0x10, "\xB9\xD8\xD3\xDA Drovane(&A)..." /* 关于 Drovane(&A)... */));
  // A string item without text is refused and not added, so the count below stays at 3.
  EXPECT_FALSE(m.AppendMenu(MF_STRING, 0x20, nullptr));
  ASSERT_EQ(m.GetMenuItemCount(), 3);
  EXPECT_EQ(m.GetMenuItemID(0), 0xF060u);
  // A separator takes up a position like any item and reports id 0. A position past the end gives
  // -1 as an unsigned value, so the two cases can be told apart.
  EXPECT_EQ(m.GetMenuItemID(1), 0u);
  EXPECT_EQ(m.GetMenuItemID(2), 0x10u);
  EXPECT_EQ(m.GetMenuItemID(3), static_cast<UINT>(-1));
}

// A single ampersand is dropped and marks the character after it, a doubled one becomes a plain
// ampersand, and a tab starts the accelerator text.
TEST(Menu, TextsSplitIntoLabelAcceleratorAndAccessLetter) {
  struct Case {
    const char* text;
    const char* label;
    const char* accel;
    // This is a byte index into the finished label, not a count of characters. Two double-byte
    // characters fill bytes 0 to 3 and the bracket is byte 4, so the marked C is at 5. It is -1
    // when nothing is marked.
    int access;
    char letter;
  } const cases[] = {
      {"\xB9\xD8\xB1\xD5(&C)\tAlt+F4" /* 关闭(&C)\tAlt+F4 */, "\xB9\xD8\xB1\xD5(C)" /* 关闭(C) */,
       "Alt+F4", 5, 'c'},
      {"\xB9\xD8\xD3\xDA Drovane(&A)..." /* 关于 Drovane(&A)... */,
       "\xB9\xD8\xD3\xDA Drovane(A)..." /* 关于 Drovane(A)... */, "", 13, 'a'},
      {"Fish && &Chips", "Fish & Chips", "", 7, 'c'},
      {"plain", "plain", "", -1, 0},
  };
  for (const Case& c : cases) {
    std::string label, accel;
    int access;
    winlayer::SplitMenuText(c.text, label, accel, access);
    EXPECT_EQ(label, c.label) << c.text;
    EXPECT_EQ(accel, c.accel) << c.text;
    EXPECT_EQ(access, c.access) << c.text;
    // The letter comes back in lower case whatever the text has, and as 0 when there is none.
    EXPECT_EQ(winlayer::AccessLetter(c.text), c.letter) << c.text;
  }
}

// The menu has a string at index 0, a separator at 1 and a string at 2, so moves and clicks can be
// tested across an entry that cannot be chosen.
class PopupTest : public ::testing::Test {
 protected:
  PopupTest() {
    menu.AppendMenu(MF_STRING, 0xF060, "\xB9\xD8\xB1\xD5(&C)\tAlt+F4" /* 关闭(&C)\tAlt+F4 */);
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, 0x10, "\xB9\xD8\xD3\xDA Drovane(&A)..." /* 关于 Drovane(&A)... */);
  }
  // Every byte 6 pixels wide.
  static int Measure(const std::string& s) { return 6 * static_cast<int>(s.size()); }
  // It is filled afresh for each test by the constructor. Widths come from Measure instead of a
  // font, so the expected layout does not depend on installed fonts.
  CMenu menu;
};

using Result = winlayer::PopupMenu::Result;

TEST_F(PopupTest, KeysMoveOverTheStringsChooseAndDismiss) {
  struct Step {
    // The key code and the typed letter are passed separately, and letter is 0 for keys that type
    // nothing. The access letter matches in either case: both a and C choose an item.
    int vk;
    char letter;
    int highlight;  // after the key
    Result result;
    // Only a Choose result carries an id; the other results have 0.
    UINT_PTR id;
  };
  const std::vector<std::vector<Step>> scripts = {
      {{VK_DOWN, 0, 0, Result::Stay, 0},
       {VK_DOWN, 0, 2, Result::Stay, 0},  // skips the separator
       {VK_DOWN, 0, 0, Result::Stay, 0},  // wraps
       {VK_UP, 0, 2, Result::Stay, 0},
       {VK_RETURN, 0, 2, Result::Choose, 0x10}},
      {{VK_RETURN, 0, -1, Result::Dismiss, 0}},  // nothing highlighted
      {{VK_DOWN, 0, 0, Result::Stay, 0}, {VK_ESCAPE, 0, 0, Result::Dismiss, 0}},
      {{'A', 'a', -1, Result::Choose, 0x10}},
      {{'C', 'C', -1, Result::Choose, 0xF060}},
      {{'X', 'x', -1, Result::Stay, 0}},
  };
  for (const auto& script : scripts) {
    // Each script gets a new popup, because the highlight carries over from one key to the next
    // and has to start at -1.
    winlayer::PopupMenu popup(menu, 0, 0, Measure);
    for (const Step& s : script) {
      const auto a = popup.OnKey(s.vk, s.letter);
      EXPECT_EQ(a.result, s.result) << s.vk;
      EXPECT_EQ(a.id, s.id) << s.vk;
      EXPECT_EQ(popup.Highlight(), s.highlight) << s.vk;
    }
  }
}

TEST_F(PopupTest, LayoutAndClicks) {
  winlayer::PopupMenu popup(menu, 0, 0, Measure);
  using P = winlayer::PopupMenu;
  const int labelWidth = Measure("\xB9\xD8\xD3\xDA Drovane(A)..." /* 关于 Drovane(A)... */);
  const RECT b = popup.Bounds();
  EXPECT_EQ(b.left, 0);
  EXPECT_EQ(b.top, 0);
  // The label and accelerator columns are each as wide as their widest text, even when these
  // belong to different items. Here the second string has the longer label, 18 bytes or 108
  // pixels, and the first has the only accelerator, 6 bytes or 36 pixels.
  EXPECT_EQ(b.right, 2 * P::kBorder + P::kLeftMargin + labelWidth + P::kAccelGap +
                         Measure("Alt+F4") + P::kRightMargin);
  EXPECT_EQ(b.bottom, 2 * P::kBorder + 2 * P::kItemHeight + P::kSeparatorHeight);

  const RECT close = popup.ItemRect(0), sep = popup.ItemRect(1), about = popup.ItemRect(2);
  // The rectangles join without a gap, so no point between two items belongs to neither.
  EXPECT_EQ(sep.top, close.bottom);
  EXPECT_EQ(about.top, sep.bottom);

  struct Case {
    int x, y;
    Result result;
    UINT_PTR id;
  } const cases[] = {
      {close.left + 5, close.top + 5, Result::Choose, 0xF060},
      {about.right - 1, about.bottom - 1, Result::Choose, 0x10},
      {sep.left + 5, sep.top + 2, Result::Stay, 0},
      {1, 1, Result::Stay, 0},  // the border
      {b.right, 5, Result::Dismiss, 0},
      {5, b.bottom + 10, Result::Dismiss, 0},
  };
  for (const Case& c : cases) {
    const auto a = popup.OnClick(c.x, c.y);
    EXPECT_EQ(a.result, c.result) << c.x << "," << c.y;
    EXPECT_EQ(a.id, c.id) << c.x << "," << c.y;
  }
  popup.OnMouseMove(about.left + 3, about.top + 3);
  EXPECT_EQ(popup.Highlight(), 2);
  popup.OnMouseMove(sep.left + 3, sep.top + 3);
  EXPECT_EQ(popup.Highlight(), -1);  // over a separator no item is lit
}

// A .ico file with one 4-bit image of w x h: pixel (x, y) has palette index
// (x + y) % 16, palette entry i is RGB(i * 16, 255 - i * 16, i), the mask is
// set on the top row only.
std::vector<BYTE> MakeIcon(int w, int h, int bpp = 4) {
  // Rows of both bitmaps are padded to whole 32-bit words. A 16-pixel row takes 8 bytes of colour
  // and 4 of mask, which makes the image 40 + 64 + 128 + 64 = 296 bytes and the file 318.
  const int colourStride = ((w * bpp + 31) / 32) * 4, maskStride = ((w + 31) / 32) * 4;
  const int imageSize = 40 + 16 * 4 + colourStride * h + maskStride * h;
  // The file is a 6-byte header, one 16-byte directory entry and the image. Fields not written
  // below stay 0.
  std::vector<BYTE> d(6 + 16 + imageSize, 0);
  // Values are stored low byte first, as the icon format requires.
  auto put16 = [&](std::size_t at, unsigned v) { d[at] = v & 0xFF, d[at + 1] = (v >> 8) & 0xFF; };
  auto put32 = [&](std::size_t at, unsigned v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
  };
  // Type 1 is an icon, followed by the number of images.
  put16(2, 1);
  put16(4, 1);
  d[6] = static_cast<BYTE>(w), d[7] = static_cast<BYTE>(h), d[8] = 16;
  put16(10, 1);
  put16(12, bpp);
  // The directory entry ends with the size of the image and its offset, 22 = 6 + 16.
  put32(14, imageSize);
  put32(18, 22);
  const std::size_t img = 22;
  put32(img, 40);
  put32(img + 4, w);
  // The bitmap header counts the colour rows and the mask rows together, so its height is twice
  // that of the picture.
  put32(img + 8, 2 * h);
  put16(img + 12, 1);
  put16(img + 14, bpp);
  for (int i = 0; i < 16; ++i) {
    d[img + 40 + 4 * i] = static_cast<BYTE>(i);                 // blue
    d[img + 40 + 4 * i + 1] = static_cast<BYTE>(255 - i * 16);  // green
    d[img + 40 + 4 * i + 2] = static_cast<BYTE>(i * 16);        // red
  }
  const std::size_t colours = img + 40 + 64, masks = colours + colourStride * h;
  for (int y = 0; y < h; ++y) {
    // The picture's top row is stored last, in both the colours and the mask.
    const int row = h - 1 - y;  // bottom-up
    for (int x = 0; x < w; ++x) {
      const int index = (x + y) % 16;
      // A byte holds two pixels, the even x in its high half. Or-ing works because the buffer
      // starts zeroed. The mask has eight pixels to a byte, leftmost in the top bit.
      d[colours + row * colourStride + x / 2] |= static_cast<BYTE>(x % 2 ? index : index << 4);
      if (y == 0) d[masks + row * maskStride + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    }
  }
  return d;
}

TEST(Icon, DecodesFourBitImagesTopDownWithTheirMask) {
  const auto file = MakeIcon(32, 32);
  IconImageSet set;
  std::string error;
  ASSERT_TRUE(winlayer::DecodeIcon(file.data(), file.size(), set, error)) << error;
  ASSERT_EQ(set.images.size(), 1u);
  const IconImage& img = set.images[0];
  ASSERT_EQ(img.width, 32);
  ASSERT_EQ(img.height, 32);
  // The points cover both halves of a colour byte, the masked top row and the far corner. Pixel
  // (5, 3) is in stored row 28, in the low half of its byte, with index 8 and so colour RGB(128,
  // 127, 8).
  for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {5, 3}, {31, 31}, {16, 7}}) {
    const int i = (x + y) % 16;
    EXPECT_EQ(img.colour[y * 32 + x], RGB(i * 16, 255 - i * 16, i)) << x << "," << y;
    EXPECT_EQ(img.mask[y * 32 + x], y == 0 ? 1 : 0) << x << "," << y;
  }
  // Best returns a pointer into the set's own images, so it is good only while that list is
  // unchanged.
  EXPECT_EQ(set.Best(32, 32), &img);
  EXPECT_EQ(set.Best(16, 16), &img);  // the largest when the size is missing
}

TEST(Icon, RefusesBrokenFilesWithAReason) {
  const auto good = MakeIcon(16, 16);
  struct Case {
    const char* what;
    std::vector<BYTE> data;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  // The directory still gives the full image size, so the image now runs 10 bytes past the end of
  // the data.
  cases.push_back({"truncated", std::vector<BYTE>(good.begin(), good.end() - 10)});
  auto wrongType = good;
  wrongType[2] = 2;  // a cursor file
  cases.push_back({"not an icon", wrongType});
  auto outside = good;
  // Only the low byte of the offset changes, from 22 to 240. The image would start inside the
  // 318-byte file but end at 536.
  outside[18] = 0xF0;  // image offset beyond the file
  cases.push_back({"offset outside", outside});
  auto depth = good;
  // This is the depth in the bitmap header; the directory entry still says 4.
  depth[22 + 14] = 16;  // 16 bits per pixel
  cases.push_back({"bit depth", depth});
  auto png = good;
  std::memcpy(&png[22], "\x89PNG", 4);
  cases.push_back({"png image", png});
  for (const Case& c : cases) {
    IconImageSet set;
    std::string error;
    EXPECT_FALSE(winlayer::DecodeIcon(c.data.data(), c.data.size(), set, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_TRUE(set.images.empty()) << c.what;
  }
}

// A file of two images whose first decodes: however the second fails, the
// output is left empty, also when it held images before.
TEST(Icon, AFailureAfterAGoodImageLeavesTheOutputEmpty) {
  const auto one = MakeIcon(16, 16);
  // The image without its file header and directory entry: 318 - 22 = 296 bytes.
  const std::size_t imageSize = one.size() - 22;
  // Two directory entries (6 + 2 * 16 bytes), the image after them.
  const auto twoImages = [&](std::uint32_t secondOffset, bool breakSecond) {
    // The header and first entry are copied, the count raised to 2, the entry repeated, and the
    // image put behind both. The entries start at 6 and 22, each with its offset field 12 bytes
    // in.
    std::vector<BYTE> d(one.begin(), one.begin() + 22);
    d[4] = 2;
    d.insert(d.end(), one.begin() + 6, one.begin() + 22);
    d.insert(d.end(), one.begin() + 22, one.end());
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
      for (int i = 0; i < 4; ++i) d[at + i] = static_cast<BYTE>(v >> (8 * i));
    };
    put32(6 + 12, 38);
    put32(22 + 12, secondOffset);
    if (breakSecond) {  // a copy of the image with 16 bits per pixel
      d.insert(d.end(), one.begin() + 22, one.end());
      d[38 + imageSize + 14] = 16;
    }
    return d;
  };
  const std::pair<const char*, std::vector<BYTE>> cases[] = {
      {"second image outside the file", twoImages(0xFFFF0000u, false)},
      {"second image undecodable", twoImages(static_cast<std::uint32_t>(38 + imageSize), true)},
  };
  IconImageSet set;
  std::string error;
  // Both entries point at the same image at 38, which is allowed and yields two images. It shows
  // that the layout itself is sound, so the failures below come from the second image.
  const auto good = twoImages(38, false);
  ASSERT_TRUE(winlayer::DecodeIcon(good.data(), good.size(), set, error)) << error;
  ASSERT_EQ(set.images.size(), 2u);
  for (const auto& [what, data] : cases) {
    // Clearing the text keeps a message from the round before from passing the check below. Images
    // are numbered from 0 there, so the second is image 1.
    error.clear();
    EXPECT_FALSE(winlayer::DecodeIcon(data.data(), data.size(), set, error)) << what;
    EXPECT_NE(error.find("icon image 1"), std::string::npos) << what << ": " << error;
    EXPECT_TRUE(set.images.empty()) << what;
    set.images.resize(1);  // held before the next call
  }
}

TEST(Icon, DrawsThroughItsMaskAndClips) {
  IconImage img;
  img.width = img.height = 2;
  img.colour = {RGB(255, 0, 0), 0, RGB(0, 0, 255), RGB(0, 255, 0)};
  img.mask = {0, 1, 0, 1};  // right column: dest AND 1 XOR colour
  std::vector<COLORREF> px(9, RGB(10, 20, 30));
  // At (1, 1) the 2 x 2 image covers indexes 4, 5, 7 and 8 of the 3 x 3 buffer. A clear mask
  // replaces the pixel; a set mask keeps it and XORs the colour in, so black leaves it alone and
  // green turns RGB(10, 20, 30) into RGB(10, 235, 30).
  winlayer::DrawIconImage(img, px.data(), 3, 3, 3, 1, 1);
  EXPECT_EQ(px[4], RGB(255, 0, 0));
  EXPECT_EQ(px[5], RGB(10, 20, 30));  // transparent: mask set, colour black
  EXPECT_EQ(px[7], RGB(0, 0, 255));
  EXPECT_EQ(px[8], RGB(10, 20, 30) ^ RGB(0, 255, 0));  // inverted
  EXPECT_EQ(px[0], RGB(10, 20, 30));
  std::vector<COLORREF> edge(9, RGB(10, 20, 30));
  // Only the image's lower left pixel lands in the buffer, at column 2 of row 0. The others must
  // be dropped and not wrap into a neighbouring row.
  winlayer::DrawIconImage(img, edge.data(), 3, 3, 3, 2, -1);  // three of four pixels outside
  EXPECT_EQ(edge[2], RGB(0, 0, 255));
  for (int i : {0, 1, 3, 4, 5, 6, 7, 8}) EXPECT_EQ(edge[i], RGB(10, 20, 30)) << i;
}

// The window manager gets the icon at every size the package installs, the
// very pictures of res/icons/drovane-N.png.
TEST(Icon, TheDesktopGetsEverySizeThePackageInstalls) {
  std::ifstream in(DROVANE_SOURCE_DIR "/res/drovane.ico", std::ios::binary);
  // If the file cannot be opened the vector is empty, and DecodeIcon then refuses it with a
  // reason.
  const std::vector<BYTE> file((std::istreambuf_iterator<char>(in)), {});
  IconImageSet set;
  std::string error;
  ASSERT_TRUE(winlayer::DecodeIcon(file.data(), file.size(), set, error)) << error;
  const std::vector<IconImage> images = winlayer::DesktopIconImages(set);
  std::vector<int> sizes(images.size());
  std::transform(images.begin(), images.end(), sizes.begin(),
                 [](const IconImage& img) { return img.width; });
  ASSERT_EQ(sizes, (std::vector<int>{16, 32, 48, 64, 128, 256}));
  for (const IconImage& img : images) {
    SCOPED_TRACE(img.width);
    const std::string path =
        DROVANE_SOURCE_DIR "/res/icons/drovane-" + std::to_string(img.width) + ".png";
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&png, path.c_str())) << path;
    // The format has to be set between the two libpng calls and before PNG_IMAGE_SIZE, which works
    // out the buffer size from it. A row stride of 0 means rows packed from the top down, the
    // order of img.colour.
    png.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> rgba(PNG_IMAGE_SIZE(png));
    ASSERT_TRUE(png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) << path;
    ASSERT_EQ(static_cast<int>(png.width), img.width);
    ASSERT_EQ(static_cast<int>(png.height), img.height);
    int differ = 0;
    for (std::size_t i = 0; i < img.colour.size(); ++i) {
      const png_byte* p = &rgba[i * 4];
      // Mask set with colour black is the icon's way to say transparent, and it must match alpha
      // 0. Colours are compared only where the icon is not transparent, since a hidden pixel's
      // colour does not matter.
      const bool clear = img.mask[i] && img.colour[i] == 0;
      if (clear != (p[3] == 0) ||
          (!clear && img.colour[i] != static_cast<COLORREF>(p[0] | p[1] << 8 | p[2] << 16)))
        ++differ;
    }
    EXPECT_EQ(differ, 0);
  }

  // A set with a 16-pixel image alone: 32 and up from it, x2 and so on.
  IconImageSet small;
  // Best may return null; the empty image then fails the width check below instead of the test
  // crashing.
  small.images.push_back(set.Best(16, 16) ? *set.Best(16, 16) : IconImage{});
  ASSERT_EQ(small.images[0].width, 16);
  EXPECT_EQ(winlayer::DesktopIconImages(small).size(), 6u);
  EXPECT_TRUE(winlayer::DesktopIconImages(IconImageSet{}).empty());
}

}  // namespace
