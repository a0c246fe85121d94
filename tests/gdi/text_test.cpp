// CString, code page 936, fonts and text.  The font tests expect
// fonts-wqy-zenhei (./check installs it).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/gdi/gdi.h"
#include "tests/gdi/unsupported.h"
#include "tests/support/canvas.h"
#include "tests/support/code_page.h"

namespace {

std::string Bytes(const std::string& s) {
  std::string out;
  char buf[4];
  for (unsigned char c : s) {
    std::snprintf(buf, sizeof buf, "%02X ", c);
    out += buf;
  }
  return out;
}

// ---------------------------------------------------------------- CString

TEST(CodePage, LiteralsAreStoredAsGbk) {
  EXPECT_EQ(Bytes("\xBE\xF8\xC3\xEE\xA3\xA1" /* 绝妙！ */), "BE F8 C3 EE A3 A1 ");
  EXPECT_EQ(CString("\xBE\xF8\xC3\xEE\xA3\xA1" /* 绝妙！ */).GetLength(), 6);
}

TEST(CodePage, ConvertsBothWays) {
  const std::pair<const char*, const char8_t*> texts[] = {
      {"\xBE\xF8\xC3\xEE\xA3\xA1" /* 绝妙！ */, u8"绝妙！"},
      {"\xB9\xD8\xD3\xDA Drovane(&A)..." /* 关于 Drovane(&A)... */, u8"关于 Drovane(&A)..."},
      {"\xCE\xE5\xD0\xC7\xC9\xCF\xBD\xAB" /* 五星上将 */, u8"五星上将"},
      {"", u8""}};
  for (const auto& [gbk, utf8] : texts) {
    const std::string u(reinterpret_cast<const char*>(utf8));
    EXPECT_EQ(GbkToUtf8(gbk), u);
    EXPECT_EQ(Utf8ToGbk(utf8), gbk);
  }
  EXPECT_EQ(GbkToUtf32("A\xBE\xF8" /* A绝 */), std::u32string(U"A绝"));
}

// Bytes that are not code page 936 become U+FFFD, one per offending byte,
// and decoding goes on; nothing is read past the end.
TEST(CodePage, InvalidBytesBecomeReplacementCharacters) {
  // clang-format off
  const std::pair<std::string, std::u32string> cases[] = {
      {"\x81", U"\uFFFD"},                       // lead byte cut off by the end
      {"A\xBE", U"A\uFFFD"},                     // likewise after ASCII
      {"\x81\x20" "B", U"\uFFFD B"},              // bad trail byte: it is read again
      {"\xFF" "C", U"\uFFFDC"},                   // a byte that starts nothing
      {"\x80", U"\u20AC"},                         // code page 936's euro sign
      {"\xBE\xF8\xFF\xC3\xEE", U"绝\uFFFD妙"},
  };
  for (const auto& [gbk, want] : cases) EXPECT_EQ(GbkToUtf32(gbk), want) << Bytes(gbk);
  // Malformed UTF-8, and characters code page 936 lacks, become '?'.
  EXPECT_EQ(Utf8ToGbk(std::string("\xC0\xAF" "a\xE4\xB8")), "??a??");
  // clang-format on
  EXPECT_EQ(Utf8ToGbk(std::string("x\xF0\x9F\x98\x80y")), "x?y");  // U+1F600
}

// UTF-8 at each edge of its lengths; what is no character becomes U+FFFD.
TEST(CodePage, EncodesUtf8AtTheEdgesOfEachLength) {
  // clang-format off
  const std::pair<char32_t, const char*> cases[] = {
      {0x7F, "7F "},         {0x80, "C2 80 "},          {0x7FF, "DF BF "},
      {0x800, "E0 A0 80 "},  {0xFFFF, "EF BF BF "},     {0x10000, "F0 90 80 80 "},
      {0x10FFFF, "F4 8F BF BF "},
      {0xD800, "EF BF BD "}, {0x110000, "EF BF BD "},
  };
  // clang-format on
  for (const auto& [c, want] : cases)
    EXPECT_EQ(Bytes(Utf32ToUtf8(std::u32string(1, c))), want) << std::hex << "U+" << +c;
}

TEST(CString, FormatsAsC) {
  const double almost120 = 119.99999999999034;
  struct {
    std::function<void(CString&)> format;
    const char* want;
  } cases[] = {
      {[](CString& s) {
         s.Format("\xC9\xFA\xB4\xE6\xCA\xB1\xBC\xE4 %.3lf \xC3\xEB" /* 生存时间 %.3lf 秒 */,
                  12.3456);
       },
       "\xC9\xFA\xB4\xE6\xCA\xB1\xBC\xE4 12.346 \xC3\xEB" /* 生存时间 12.346 秒 */},
      {[&](CString& s) {
         s.Format("\xBB\xEE\xB6\xAF\xCA\xB1\xBC\xE4 %.3lf \xC3\xEB" /* 活动时间 %.3lf 秒 */,
                  almost120);
       },
       "\xBB\xEE\xB6\xAF\xCA\xB1\xBC\xE4 120.000 \xC3\xEB" /* 活动时间 120.000 秒 */},
      {[](CString& s) { s.Format("%.3lf", 0.0); }, "0.000"},
      {[](CString& s) {
         s.Format("\xB5\xBC\xB5\xAF\xCA\xFD\xC1\xBF %d \xC3\xB6" /* 导弹数量 %d 枚 */, 60);
       },
       "\xB5\xBC\xB5\xAF\xCA\xFD\xC1\xBF 60 \xC3\xB6" /* 导弹数量 60 枚 */},
      {[](CString& s) {
         s.Format("\xBE\xF8\xC3\xEE\xB6\xE3\xB1\xDC %d\xB4\xCE" /* 绝妙躲避 %d次 */, -7);
       },
       "\xBE\xF8\xC3\xEE\xB6\xE3\xB1\xDC -7\xB4\xCE" /* 绝妙躲避 -7次 */},
  };
  for (auto& c : cases) {
    CString s("old");
    c.format(s);
    EXPECT_EQ(s, c.want) << GbkToUtf8(c.want);
  }
  const std::string longText(1000, 'x');
  CString s;
  s.Format("[%s]", longText.c_str());
  EXPECT_EQ(s.str(), "[" + longText + "]");
}

TEST(CString, ComparesBytewise) {
  CString a("abc"), b("abd");
  EXPECT_TRUE(a == CString("abc"));
  EXPECT_TRUE(a != b);
  EXPECT_LT(a.Compare("abd"), 0);
  EXPECT_EQ(a.Compare("abc"), 0);
  EXPECT_GT(b.Compare(nullptr), 0);
  EXPECT_TRUE(CString(nullptr).IsEmpty());
}

// ---------------------------------------------------------------- text

constexpr COLORREF kBack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

struct Canvas : test_support::Canvas {
  Canvas(int width, int height, COLORREF fill = kBack)
      : test_support::Canvas(width, height, fill) {}
  // The bounding box of pixels that differ from `fill`; left > right when none.
  RECT Touched(COLORREF fill = kBack) const {
    RECT r{w, h, -1, -1};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (dc.GetPixel(x, y) != fill) {
          r.left = std::min<LONG>(r.left, x);
          r.right = std::max<LONG>(r.right, x);
          r.top = std::min<LONG>(r.top, y);
          r.bottom = std::max<LONG>(r.bottom, y);
        }
    return r;
  }
};

bool GameFont(CFont& font, int height, int weight) {
  return font.CreateFont(height, 0, 0, 0, weight, FALSE, FALSE, 0, DEFAULT_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                         DEFAULT_PITCH | FF_DONTCARE, "\xBA\xDA\xCC\xE5" /* 黑体 */);
}

class Text : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(GameFont(small, 12, FW_NORMAL)) << "is fonts-wqy-zenhei installed?";
    ASSERT_TRUE(GameFont(medium, 16, FW_NORMAL));
    ASSERT_TRUE(GameFont(large, 64, FW_BOLD));
  }
  CFont small, medium, large;
};

struct AnchorCase {
  const char* name;
  UINT align;
  int x;
  int surfaceWidth;
};

class Anchor : public Text, public ::testing::WithParamInterface<AnchorCase> {};

// Left: the advance starts at x.  Right: it ends at x, so the last column
// touched is x - 1.  Centre: it is centred on x (half the advance truncated).
// The opaque background shows the advance box; the ink of a transparent
// draw stays inside it, within two columns of the anchored edge.
TEST_P(Anchor, PlacesTheAdvance) {
  const AnchorCase c = GetParam();
  const CString text("\xB8\xDF\xCB\xD9\xB5\xAF\xB7\xC5\xCF\xC2" /* 高速弹放下 */);
  Canvas ink(c.surfaceWidth, 30), box(c.surfaceWidth, 30);
  for (CDC* dc : {&ink.dc, &box.dc}) {
    dc->SelectObject(&small);
    dc->SetTextAlign(c.align);
    dc->SetTextColor(kWhite);
  }
  const SIZE extent = ink.dc.GetTextExtent(text);
  ASSERT_GT(extent.cx, 40);
  EXPECT_EQ(extent.cy, 12);
  ink.dc.SetBkMode(TRANSPARENT);
  box.dc.SetBkMode(OPAQUE);
  box.dc.SetBkColor(RGB(0, 0, 255));
  ASSERT_TRUE(ink.dc.TextOut(c.x, 5, text));
  ASSERT_TRUE(box.dc.TextOut(c.x, 5, text));

  const int start = c.align == TA_RIGHT    ? c.x - extent.cx
                    : c.align == TA_CENTER ? c.x - extent.cx / 2
                                           : c.x;
  const RECT b = box.Touched(), i = ink.Touched();
  EXPECT_EQ(b.left, start);
  EXPECT_EQ(b.right, start + extent.cx - 1);
  EXPECT_EQ(b.top, 5);
  EXPECT_EQ(b.bottom, 5 + extent.cy - 1);
  EXPECT_GE(i.left, start);
  EXPECT_LE(i.right, start + extent.cx - 1);
  if (c.align == TA_RIGHT) {
    EXPECT_GE(i.right, c.x - 2);
  } else if (c.align == TA_LEFT) {
    EXPECT_LE(i.left, c.x + 2);
  } else {
    EXPECT_NEAR((i.left + i.right) / 2.0, c.x, 2.0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Alignments, Anchor,
    ::testing::Values(AnchorCase{"left", TA_LEFT, 10, 200},
                      AnchorCase{"right_edge_of_a_wider_surface", TA_RIGHT, 327, 400},
                      AnchorCase{"right_edge_of_the_surface", TA_RIGHT, 327, 327},
                      AnchorCase{"centre", TA_CENTER, 163, 327},
                      AnchorCase{"centre_odd", TA_CENTER, 150, 301}),
    [](const auto& test) { return std::string(test.param.name); });

struct CellCase {
  int height;
  int weight;
  const char* text;
};

class Cell : public ::testing::TestWithParam<CellCase> {};

// A positive height is the whole cell: with TA_TOP the glyphs lie within the
// `height` rows below y, and the reported cell is no taller.
TEST_P(Cell, GlyphsStayWithinTheCell) {
  const CellCase c = GetParam();
  CFont font;
  ASSERT_TRUE(GameFont(font, c.height, c.weight));
  Canvas canvas(400, c.height + 40);
  canvas.dc.SelectObject(&font);
  canvas.dc.SetBkMode(TRANSPARENT);
  canvas.dc.SetTextColor(kWhite);
  const CString text(c.text);
  EXPECT_LE(canvas.dc.GetTextExtent(text).cy, c.height);
  ASSERT_TRUE(canvas.dc.TextOut(10, 20, text));
  const RECT r = canvas.Touched();
  ASSERT_LE(r.left, r.right) << "nothing drawn";
  EXPECT_GE(r.top, 20);
  EXPECT_LE(r.bottom, 20 + c.height - 1);
  // A glyph fills most of its cell: a much smaller mapping would show here.
  EXPECT_GE(r.bottom - r.top + 1, c.height * 6 / 10);
}

INSTANTIATE_TEST_SUITE_P(
    GameFonts, Cell,
    ::testing::Values(CellCase{16, FW_NORMAL, "\xC9\xFA\xB4\xE6\xCA\xB1\xBC\xE4" /* 生存时间 */},
                      CellCase{12, FW_NORMAL,
                               "\xC4\xFA\xB5\xC4\xBC\xB6\xB1\xF0\xCA\xC7" /* 您的级别是 */},
                      CellCase{64, FW_BOLD, "\xB5\xC8\xBC\xB6\xBF\xBC\xCA\xD4" /* 等级考试 */},
                      CellCase{16, FW_NORMAL, "Enter 123.456"}));

// TRANSPARENT changes only the glyphs' pixels, blending the text colour over
// what was there (anti-aliased: some pixels lie between the two colours).
// OPAQUE first fills the cell box with the background colour.
TEST_F(Text, TransparentBlendsOpaqueFillsTheCell) {
  constexpr COLORREF kGrey = RGB(40, 80, 120);
  Canvas c(250, 80, kGrey);
  c.dc.SelectObject(&large);
  c.dc.SetBkMode(TRANSPARENT);
  c.dc.SetTextColor(RGB(240, 200, 0));
  ASSERT_TRUE(c.dc.TextOut(5, 5, CString("\xB7\xC9\xD0\xD0\xD4\xB1" /* 飞行员 */)));
  int full = 0, partial = 0;
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      const COLORREF p = c.dc.GetPixel(x, y);
      if (p == kGrey) continue;
      if (p == RGB(240, 200, 0)) {
        ++full;
        continue;
      }
      ++partial;
      ASSERT_GE(GetRValue(p), 40);
      ASSERT_LE(GetRValue(p), 240);
      ASSERT_GE(GetGValue(p), 80);
      ASSERT_LE(GetGValue(p), 200);
      ASSERT_LE(GetBValue(p), 120);
    }
  EXPECT_GT(full, 0);
  EXPECT_GT(partial, 0);

  Canvas o(200, 40, kGrey);
  o.dc.SelectObject(&medium);
  o.dc.SetBkColor(RGB(0, 0, 0));
  o.dc.SetTextColor(kWhite);
  ASSERT_TRUE(o.dc.TextOut(5, 5, CString("\xB7\xC9\xD0\xD0\xD4\xB1" /* 飞行员 */)));
  const SIZE e = o.dc.GetTextExtent(CString("\xB7\xC9\xD0\xD0\xD4\xB1" /* 飞行员 */));
  for (int y = 0; y < o.h; ++y)
    for (int x = 0; x < o.w; ++x) {
      const bool inCell = x >= 5 && x < 5 + e.cx && y >= 5 && y < 5 + e.cy;
      const COLORREF p = o.dc.GetPixel(x, y);
      if (inCell) {
        ASSERT_EQ(GetRValue(p), GetBValue(p)) << x << "," << y;  // grey level over black
      } else {
        ASSERT_EQ(p, kGrey) << x << "," << y;
      }
    }
}

int InkPixels(CFont& font, const char* text) {
  Canvas c(300, 80);
  c.dc.SelectObject(&font);
  c.dc.SetBkMode(TRANSPARENT);
  c.dc.SetTextColor(kWhite);
  c.dc.TextOut(0, 0, CString(text));
  int n = 0;
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) n += c.dc.GetPixel(x, y) != kBack;
  return n;
}

// Weight 700 on a face without a bold of its own is emboldened.
TEST_F(Text, BoldIsThicker) {
  CFont regular;
  ASSERT_TRUE(GameFont(regular, 64, FW_NORMAL));
  EXPECT_GT(InkPixels(large, "\xB7\xC9\xD0\xD0\xD4\xB1" /* 飞行员 */),
            InkPixels(regular, "\xB7\xC9\xD0\xD0\xD4\xB1" /* 飞行员 */) * 11 / 10);
}

// Text partly off the surface draws its inside part; text with no usable
// font draws nothing and reports FALSE.
TEST_F(Text, ClipsAndNeedsAFont) {
  Canvas c(20, 10);
  c.dc.SelectObject(&large);
  c.dc.SetBkMode(TRANSPARENT);
  c.dc.SetTextColor(kWhite);
  EXPECT_TRUE(c.dc.TextOut(-30, -20, CString("\xCE\xE5\xD0\xC7\xC9\xCF\xBD\xAB" /* 五星上将 */)));
  EXPECT_LE(c.Touched().left, c.Touched().right);

  Canvas none(20, 10);
  EXPECT_FALSE(none.dc.TextOut(0, 0, CString("A")));
  CFont deleted;
  ASSERT_TRUE(GameFont(deleted, 16, FW_NORMAL));
  none.dc.SelectObject(&deleted);
  deleted.DeleteObject();
  EXPECT_FALSE(none.dc.TextOut(0, 0, CString("A")));
  {
    CFont gone;
    ASSERT_TRUE(GameFont(gone, 16, FW_NORMAL));
    none.dc.SelectObject(&gone);
  }
  EXPECT_EQ(none.dc.SelectObject(&medium), nullptr);  // the destroyed font was deselected
  EXPECT_EQ(none.Touched().left, 20);
}

// Runs `body` in a fresh process whose fontconfig sees only `fontDirs`, with
// the layer's standard error captured.  The process exits 0 when body
// returns true and the layer wrote exactly one line, containing `message`.
void WithOnlyFonts(const std::string& fontDirs, const std::function<bool()>& body,
                   const std::string& message) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // re-executes: a fresh font cache
  EXPECT_EXIT(
      {
        // The configuration and fontconfig's cache in a folder of this
        // run's own, removed before the process ends.
        std::string dir = (std::filesystem::temp_directory_path() / "gdi-fonts-XXXXXX").string();
        if (!mkdtemp(dir.data())) std::exit(2);
        const std::string conf = dir + "/fonts.conf";
        const std::string text = "<?xml version=\"1.0\"?><fontconfig>" + fontDirs + "<cachedir>" +
                                 dir + "/cache</cachedir></fontconfig>";
        std::FILE* out = std::fopen(conf.c_str(), "w");
        if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() ||
            std::fclose(out) != 0)
          std::exit(2);
        setenv("FONTCONFIG_FILE", conf.c_str(), 1);
        AfxSetFontCheck(U"飞行员等级考试", nullptr);
        std::FILE* captured = std::tmpfile();
        const int saved = dup(2);
        dup2(fileno(captured), 2);
        const bool ok = body();
        std::fflush(stderr);
        dup2(saved, 2);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
        std::string err(4096, '\0');
        std::rewind(captured);
        err.resize(std::fread(err.data(), 1, err.size(), captured));
        std::fprintf(stderr, "%s", err.c_str());
        const bool oneLine = std::count(err.begin(), err.end(), '\n') == 1 && err.back() == '\n';
        std::exit(ok && oneLine && err.find(message) != std::string::npos ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// With no font at all, fonts fail, text draws nothing, and one line says why.
TEST(MissingFonts, NoFontDrawsNothing) {
  WithOnlyFonts(
      "",
      [] {
        CFont a, b;
        const bool created = GameFont(a, 16, FW_NORMAL) || GameFont(b, 64, FW_BOLD);
        Canvas c(50, 20);
        c.dc.SelectObject(&a);
        c.dc.SetBkMode(OPAQUE);
        return !created && !c.dc.TextOut(0, 0, CString("\xB7\xC9\xD0\xD0\xD4\xB1" /* 飞行员 */)) &&
               c.Touched().left == 50 &&
               c.dc.GetTextExtent(CString("\xB7\xC9\xD0\xD0\xD4\xB1" /* 飞行员 */)).cx == 0;
      },
      "no font found");
}

// A face without the Chinese characters it is checked for is named once,
// with how many it lacks; its Latin text still draws.
TEST(MissingFonts, IncompleteFaceIsReportedOnce) {
  const char* dir = "/usr/share/fonts/truetype/dejavu";
  if (access((std::string(dir) + "/DejaVuSans.ttf").c_str(), R_OK) != 0)
    GTEST_SKIP() << "needs a Latin-only font at " << dir;
  WithOnlyFonts(
      std::string("<dir>") + dir + "</dir>",
      [] {
        CFont a, b;
        if (!GameFont(a, 16, FW_NORMAL) || !GameFont(b, 12, FW_BOLD)) return false;
        Canvas c(50, 20);
        c.dc.SelectObject(&a);
        c.dc.SetBkMode(TRANSPARENT);
        c.dc.SetTextColor(kWhite);
        return c.dc.TextOut(0, 0, CString("Ab")) && c.Touched().left < 50;
      },
      "lacks 7 of the characters checked");
}

// A cell depends on the height asked for, not only on the pixel size that
// height maps to: neighbouring heights can share a pixel size and still have
// different cells (DejaVu Sans at 1192 and 1193 pixels: both 1024 ppem, cells
// of 1192 and 1193).  Two fresh processes, each with a fresh font cache,
// create the fonts of every height, one rising and one falling: each height's
// cell must come out the same both ways and never taller than asked.
TEST(Cell, DoesNotDependOnTheOrderTheFontsWereCreatedIn) {
  const char* dir = "/usr/share/fonts/truetype/dejavu";
  if (access((std::string(dir) + "/DejaVuSans.ttf").c_str(), R_OK) != 0)
    GTEST_SKIP() << "needs DejaVu Sans at " << dir;
  constexpr int kHighest = 2048;
  // The fresh processes run this test again from its start: they take the
  // file names from the environment that the first one sets.
  const char* inherited = std::getenv("GDI_CELLS_FILES");
  const std::string base = inherited != nullptr
                               ? inherited
                               : ::testing::TempDir() + "gdi-cells-" + std::to_string(getpid());
  setenv("GDI_CELLS_FILES", base.c_str(), 1);
  const auto cells = [&](bool rising) {
    const std::string path = base + (rising ? ".rising" : ".falling");
    WithOnlyFonts(
        std::string("<dir>") + dir + "</dir>",
        [&] {
          std::vector<int> cy(kHighest + 1, -1);
          for (int i = 1; i <= kHighest; ++i) {
            const int h = rising ? i : kHighest + 1 - i;
            CFont font;
            if (!font.CreateFont(h, 0, 0, 0, FW_NORMAL, FALSE, FALSE, 0, DEFAULT_CHARSET,
                                 OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                 DEFAULT_PITCH | FF_DONTCARE, "DejaVu Sans"))
              return false;
            CDC dc;
            dc.CreateCompatibleDC(nullptr);
            dc.SelectObject(&font);
            cy[h] = static_cast<int>(dc.GetTextExtent(CString("")).cy);
          }
          std::FILE* f = std::fopen(path.c_str(), "w");
          if (f == nullptr) return false;
          for (int h = 1; h <= kHighest; ++h) std::fprintf(f, "%d\n", cy[h]);
          return std::fclose(f) == 0;
        },
        "lacks 7 of the characters checked");
    std::vector<int> cy(kHighest + 1, -1);
    if (std::FILE* f = std::fopen(path.c_str(), "r")) {
      for (int h = 1; h <= kHighest; ++h)
        if (std::fscanf(f, "%d", &cy[h]) != 1) break;
      std::fclose(f);
    }
    unlink(path.c_str());
    return cy;
  };
  const std::vector<int> rising = cells(true), falling = cells(false);
  for (int h = 1; h <= kHighest; ++h) {
    EXPECT_EQ(rising[h], falling[h]) << "height " << h;
    EXPECT_LE(falling[h], h) << "height " << h;
    EXPECT_GE(rising[h], h - 2) << "height " << h;
  }
}

TEST(Unsupported, FontAndTextArguments) {
  gdi_test::ExpectEachUnsupported({
      [] {
        CFont f;
        return f.CreateFont(-16, 0, 0, 0, 400, 0, 0, 0, 1, 0, 0, 0, 0,
                            "\xBA\xDA\xCC\xE5" /* 黑体 */);
      },
      [] {
        CFont f;
        return f.CreateFont(16, 8, 0, 0, 400, 0, 0, 0, 1, 0, 0, 0, 0,
                            "\xBA\xDA\xCC\xE5" /* 黑体 */);
      },
      [] {
        CFont f;
        return f.CreateFont(16, 0, 0, 0, 400, 1, 0, 0, 1, 0, 0, 0, 0,
                            "\xBA\xDA\xCC\xE5" /* 黑体 */);
      },
      [] {
        CDC dc;
        dc.SetTextAlign(TA_TOP | 8);
        return FALSE;
      },
      [] {
        CDC dc;
        dc.SetBkMode(3);
        return FALSE;
      },
  });
}

}  // namespace
