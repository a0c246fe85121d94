// The text pass: which texts, where, in which font; the rank bar.  Glyph
// shapes belong to the installed font, so texts are checked by position and
// extent, or against the same string drawn at the expected anchor.
#include <algorithm>

#include "tests/render/render_fixture.h"

namespace {

// Renders the title, running and results screens and checks their texts without storing any glyph
// shapes. Most expected pictures are drawn on a second canvas with the same fonts at the anchors
// the frame should use, then compared whole; elsewhere only the bounding box of the non-black
// pixels, or a picture at another width, is examined. The fixture creates its own set of frame
// fonts for this, since RenderFrame is not handed any. The comparisons rely on the base fixture
// keeping stars, missiles and ship out of view until a test places them.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlue = RGB(0, 0, 255);

struct Box {
  // The starting values are reversed so that the first pixel replaces all four. Columns are never
  // negative, so right stays -1 exactly when nothing was found.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive
  bool empty() const { return right < 0; }
};

// The touched (non-black) pixels within rows [y0, y1).
Box Touched(const Picture& p, int y0, int y1) {
  // Picture::At does not check bounds, so y1 must not exceed the picture's height.
  Box b;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < p.width; ++x)
      if (p.At(x, y) != 0) {
        b.left = std::min(b.left, x), b.right = std::max(b.right, x);
        b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
      }
  return b;
}

class TextTest : public RenderTest {
 protected:
  TextTest() { fonts.Create(); }
  ~TextTest() override { fonts.Release(); }

  // `text` in white on a transparent background at anchor (x, y).
  static void Text(Canvas& c, CFont& font, UINT align, int x, int y, const char* text) {
    c.dc.SetBkMode(TRANSPARENT);
    c.dc.SetTextColor(kWhite);
    c.dc.SetTextAlign(align | TA_TOP);
    // May be null on a fresh canvas; selecting it again leaves the canvas without a reference to
    // the font.
    CFont* previous = c.dc.SelectObject(&font);
    c.dc.TextOut(x, y, CString(text));
    c.dc.SelectObject(previous);
  }
  static int Advance(CFont& font, const char* text) {
    // Measuring draws nothing, so one pixel is enough.
    Canvas c(1, 1);
    c.dc.SelectObject(&font);
    const int cx = c.dc.GetTextExtent(CString(text)).cx;
    // The cast picks the font overload of SelectObject, which also takes bitmaps.
    c.dc.SelectObject(static_cast<CFont*>(nullptr));
    return cx;
  }

  CFrameFonts fonts;
};

TEST_F(TextTest, FrameFontsHaveTheirCellHeightsAndTheLargeOneIsBold) {
  struct Case {
    CFont* font;
    int height;
  };
  const Case cases[] = {{&fonts.large, 64}, {&fonts.medium, 16}, {&fonts.small, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    ASSERT_FALSE(c.font->IsEmpty());
    Canvas canvas(1, 1);
    canvas.dc.SelectObject(c.font);
    // The layer fits the face's cell within the request, whole pixels only.
    const int cell = canvas.dc.GetTextExtent(CString("\xB7\xC9\xD0\xD0\xD4\xB1" /* 飞行员 */)).cy;
    EXPECT_LE(cell, c.height);
    EXPECT_GE(cell, c.height - 1);
    canvas.dc.SelectObject(static_cast<CFont*>(nullptr));
  }
  // Bold: more ink than the same face at weight 400.
  CFont normal;
  normal.CreateFont(64, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0,
                    "\xBA\xDA\xCC\xE5" /* 黑体 */);
  // Sums the red channel of white text on black, so partly covered edge pixels count in
  // proportion. The canvas is 200 wide, enough for three characters of about 64 pixels each.
  const auto ink = [](CFont& font) {
    Canvas c(200, 64);
    Text(c, font, TA_LEFT, 0, 0, "\xB7\xC9\xD0\xD0\xD4\xB1" /* 飞行员 */);
    long sum = 0;
    for (COLORREF p : c.Read().pixels) sum += GetRValue(p);
    return sum;
  };
  // Asks for over a tenth more ink: if the normal face sums to 1000, the bold one must exceed
  // 1100.
  EXPECT_GT(ink(fonts.large), ink(normal) * 11 / 10);
}

TEST_F(TextTest, StatusTextsSitLeftAndFlushRightWhateverTheBufferLastHeld) {
  game.m_strLeftMsg = "\xBE\xF8\xC3\xEE\xA3\xA1" /* 绝妙！ */;
  game.m_strRightMsg = "\xB8\xDF\xCB\xD9\xB5\xAF\xB7\xC5\xCF\xC2" /* 高速弹放下 */;
  // Both stars lie in the rows of the texts, one near each end, so an opaque text background would
  // wipe them out.
  game.m_stars[0].x = 2.0, game.m_stars[0].y = 6.0, game.m_stars[0].color = RGB(0, 0, 90);
  game.m_stars[1].x = 320.0, game.m_stars[1].y = 5.0, game.m_stars[1].color = RGB(0, 0, 90);

  // The stars go in before the texts, as in the frame, so that a glyph covering one wins.
  Canvas expected(327, 277);
  expected.dc.SetPixel(2, 6, RGB(0, 0, 90));
  expected.dc.SetPixel(320, 5, RGB(0, 0, 90));
  Text(expected, fonts.small, TA_LEFT, 0, 0, "\xBE\xF8\xC3\xEE\xA3\xA1" /* 绝妙！ */);
  // Flush right means anchoring left at the width less the advance: an advance of 72 would start
  // at column 255.
  Text(expected, fonts.small, TA_LEFT,
       327 - Advance(fonts.small, "\xB8\xDF\xCB\xD9\xB5\xAF\xB7\xC5\xCF\xC2" /* 高速弹放下 */), 0,
       "\xB8\xDF\xCB\xD9\xB5\xAF\xB7\xC5\xCF\xC2" /* 高速弹放下 */);

  // Text settings left behind by someone else are set again.
  Canvas buffer(327, 277);
  // Each leftover would show: centring would move the texts, opaque mode would erase the stars,
  // and red would change the glyphs.
  buffer.dc.SetTextAlign(TA_CENTER);
  buffer.dc.SetBkMode(OPAQUE);
  buffer.dc.SetTextColor(RGB(255, 0, 0));
  // Called directly because Render makes a fresh canvas, which would lack these settings.
  RenderFrame(buffer.dc, explode, game, RECT{0, 0, 327, 277});
  const Picture actual = buffer.Read();
  EXPECT_TRUE(SamePicture(actual, expected.Read()));

  const Box right = Touched(actual, 0, 12);
  // Column 326 is the last of 327. The star at 320 cannot satisfy this, so the text itself must
  // reach the edge.
  EXPECT_EQ(right.right, 326);
  EXPECT_LE(right.bottom, 11);
  EXPECT_TRUE(Touched(actual, 12, 277).empty());

  game.m_strLeftMsg.Empty();
  game.m_strRightMsg.Empty();
  // With texts and stars gone, nothing is left in view and the whole buffer must be black.
  game.m_stars[0].x = game.m_stars[1].x = -1000.0;
  EXPECT_TRUE(Touched(Render(327, 277), 0, 277).empty());
}

TEST_F(TextTest, ResultsScreenShowsItsLinesTheRankAndTheBar) {
  struct Case {
    int dodges;
    // Shown with three decimals, rounded and not cut: 12.3456 reads 12.346, and 72.9999 reads
    // 73.000.
    double live, active;
    int missiles;
    const char* lines[4];  // the dodge line only when there were dodges
    const char* rank;
    // Blue columns inside the bar, from 4 in the lowest case to 120, the whole interior.
    int fill;
  };
  // clang-format off
  const Case cases[] = {
      {0, 5.0, 0.0, 60,
       {"\xC9\xFA\xB4\xE6\xCA\xB1\xBC\xE4 5.000 \xC3\xEB" /* 生存时间 5.000 秒 */,
        "\xBB\xEE\xB6\xAF\xCA\xB1\xBC\xE4 0.000 \xC3\xEB" /* 活动时间 0.000 秒 */,
        "\xB5\xBC\xB5\xAF\xCA\xFD\xC1\xBF 60 \xC3\xB6" /* 导弹数量 60 枚 */, nullptr},
       "\xC8\xFD\xB5\xC8\xB1\xF8" /* 三等兵 */, 4},
      {4, 12.3456, 7.25, 75,
       {"\xC9\xFA\xB4\xE6\xCA\xB1\xBC\xE4 12.346 \xC3\xEB" /* 生存时间 12.346 秒 */,
        "\xBB\xEE\xB6\xAF\xCA\xB1\xBC\xE4 7.250 \xC3\xEB" /* 活动时间 7.250 秒 */,
        "\xB5\xBC\xB5\xAF\xCA\xFD\xC1\xBF 75 \xC3\xB6" /* 导弹数量 75 枚 */,
        "\xBE\xF8\xC3\xEE\xB6\xE3\xB1\xDC 4\xB4\xCE" /* 绝妙躲避 4次 */},
       "\xCF\xC2\xCA\xBF" /* 下士 */, 19},
      {0, 73.0, 72.9999, 1234,
       {"\xC9\xFA\xB4\xE6\xCA\xB1\xBC\xE4 73.000 \xC3\xEB" /* 生存时间 73.000 秒 */,
        "\xBB\xEE\xB6\xAF\xCA\xB1\xBC\xE4 73.000 \xC3\xEB" /* 活动时间 73.000 秒 */,
        "\xB5\xBC\xB5\xAF\xCA\xFD\xC1\xBF 1234 \xC3\xB6" /* 导弹数量 1234 枚 */, nullptr},
       "\xB6\xFE\xBC\xB6\xD7\xBC\xCE\xBE" /* 二级准尉 */, 62},
      {100, 160.0, 0.0005, 999,
       {"\xC9\xFA\xB4\xE6\xCA\xB1\xBC\xE4 160.000 \xC3\xEB" /* 生存时间 160.000 秒 */,
        "\xBB\xEE\xB6\xAF\xCA\xB1\xBC\xE4 0.001 \xC3\xEB" /* 活动时间 0.001 秒 */,
        "\xB5\xBC\xB5\xAF\xCA\xFD\xC1\xBF 999 \xC3\xB6" /* 导弹数量 999 枚 */,
        "\xBE\xF8\xC3\xEE\xB6\xE3\xB1\xDC 100\xB4\xCE" /* 绝妙躲避 100次 */},
       "\xCE\xE5\xD0\xC7\xC9\xCF\xBD\xAB" /* 五星上将 */, 120},
  };
  // clang-format on
  game.m_nState = STATE_RESULT;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines[0]);
    game.m_nDodgeCount = c.dodges;
    game.m_dLiveTime = c.live;
    game.m_dActiveTime = c.active;
    game.m_nMissileCount = c.missiles;

    Canvas expected(327, 277);
    Text(expected, fonts.small, TA_LEFT, 0, 0,
         "\xC4\xFA\xB5\xC4\xBC\xB6\xB1\xF0\xCA\xC7" /* 您的级别是 */);
    // Lines start at rows 140, 170, 200 and 230. The dodge line is last, so leaving it out moves
    // no other line.
    for (int i = 0; i < 4; ++i)
      if (c.lines[i] != nullptr)
        Text(expected, fonts.medium, TA_LEFT, 95, 140 + 30 * i, c.lines[i]);
    // The centre of 327 columns truncates to 163. A 64-pixel cell from row 40 ends at row 103,
    // clear of the bar.
    Text(expected, fonts.large, TA_CENTER, 163, 40, c.rank);
    // Covers columns 100 to 221 and rows 115 to 122. The fill is drawn over it one pixel in, so a
    // full 120 ends at column 220 and leaves a white border; a shorter fill leaves the rest white.
    expected.dc.FillSolidRect(100, 115, 122, 8, kWhite);
    expected.dc.FillSolidRect(101, 116, c.fill, 6, kBlue);
    const Picture actual = Render(327, 277);
    EXPECT_TRUE(SamePicture(actual, expected.Read()));
    // Without dodges nothing lies where the dodge line would be.
    EXPECT_EQ(Touched(actual, 230, 246).empty(), c.dodges == 0);
  }
}

TEST_F(TextTest, RankBarBorderAndFillAtTheirExactPixels) {
  struct Case {
    int dodges;
    double live;
    int fill;
  };
  // Nothing achieved still shows 4 columns. Either 36 dodges or 72 seconds alone gives 62, and 75
  // dodges alone fill the bar.
  const Case cases[] = {{0, 0.0, 4}, {36, 0.0, 62}, {0, 72.0, 62}, {75, 0.0, 120}};
  game.m_nState = STATE_RESULT;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dodges << ", " << c.live);
    game.m_nDodgeCount = c.dodges;
    game.m_dLiveTime = c.live;
    const Picture p = Render(327, 277);
    // Below the rank name and above the first value line lies the bar alone.
    for (int y = 106; y < 138; ++y)
      for (int x = 0; x < 327; ++x) {
        const bool inBar = x >= 100 && x <= 221 && y >= 115 && y <= 122;
        const bool inFill = x >= 101 && x < 101 + c.fill && y >= 116 && y <= 121;
        // The fill lies within the bar, so it has to be tested first.
        const COLORREF want = inFill ? kBlue : inBar ? kWhite : 0;
        // Stops at the first wrong pixel instead of reporting thousands.
        ASSERT_EQ(p.At(x, y), want) << "at (" << x << ", " << y << ")";
      }
  }
}

TEST_F(TextTest, CentredTextsUseTheTruncatedCentreOfAnOddWidth) {
  for (int state : {STATE_TITLE, STATE_RESULT}) {
    SCOPED_TRACE(state);
    game.m_nState = state;
    const Picture even = Render(300, 277);   // C = 150
    const Picture odd = Render(301, 277);    // C = 150, not 151
    const Picture wider = Render(302, 277);  // C = 151
    // Three findings are gathered over all pixels: the odd width matches the even one, the wider
    // picture is the even one moved right by a column, and something moved at all. The last keeps
    // a blank or uncentred screen from passing.
    bool sameAsEven = true, shiftedInWider = true, anyShift = false;
    for (int y = 0; y < 277; ++y) {
      // Column 300 exists only in the odd picture and must be black for the two to count as equal.
      sameAsEven = sameAsEven && odd.At(300, y) == 0;
      for (int x = 0; x < 300; ++x) {
        sameAsEven = sameAsEven && odd.At(x, y) == even.At(x, y);
        shiftedInWider = shiftedInWider && wider.At(x + 1, y) == even.At(x, y);
        anyShift = anyShift || wider.At(x, y) != even.At(x, y);
      }
    }
    EXPECT_TRUE(sameAsEven);
    EXPECT_TRUE(anyShift);
    // The results heading starts at the left edge and not at the centre, so that screen does not
    // shift as a whole.
    if (state == STATE_TITLE) {
      EXPECT_TRUE(shiftedInWider);
    }
  }
}

TEST_F(TextTest, TitleTextsLieInTheirRowsAroundTheCentre) {
  struct Case {
    const char* text;
    CFont* font;
    int top, height;
  };
  const Case cases[] = {{"\xB7\xC9\xD0\xD0\xD4\xB1" /* 飞行员 */, &fonts.large, 20, 64},
                        {"\xB5\xC8\xBC\xB6\xBF\xBC\xCA\xD4" /* 等级考试 */, &fonts.large, 100, 64},
                        {"\xB0\xB4"
                         "Enter\xBC\xFC\xBF\xAA\xCA\xBC" /* 按Enter键开始 */,
                         &fonts.medium, 210, 16}};
  game.m_nState = STATE_TITLE;
  const Picture p = Render(327, 277);
  int previousBottom = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.top);
    // The search starts where the previous text's rows ended, so the check on b.top also proves
    // the gap between them black. For the second text it covers rows 84 to 163, and nothing may
    // appear before row 100.
    const Box b = Touched(p, previousBottom, c.top + c.height);
    ASSERT_FALSE(b.empty());
    EXPECT_GE(b.top, c.top);
    // One pixel of slack on each side absorbs the halving and the glyph edges: an advance of 192
    // allows columns 66 to 260.
    const int half = Advance(*c.font, c.text) / 2;
    EXPECT_GE(b.left, 163 - half - 1);
    EXPECT_LE(b.right, 163 + half + 1);
    previousBottom = c.top + c.height;
  }
  EXPECT_TRUE(Touched(p, previousBottom, 277).empty());
}

TEST_F(TextTest, FrameGivesTheBufferItsFontBackAndReleasesItsOwn) {
  for (int state : {STATE_TITLE, STATE_RUNNING, STATE_RESULT}) {
    SCOPED_TRACE(state);
    game.m_nState = state;
    // Gives the running screen a text to draw; the other two states have texts of their own.
    game.m_strLeftMsg = "\xBE\xF8\xC3\xEE\xA3\xA1" /* 绝妙！ */;
    Canvas buffer(327, 277);
    RenderFrame(buffer.dc, explode, game, RECT{0, 0, 327, 277});
    // SelectObject returns the font selected until now. Null shows that the frame put back the
    // canvas's initial lack of a font; the call also leaves a known font selected for the second
    // frame to restore.
    EXPECT_EQ(buffer.dc.SelectObject(&fonts.medium), nullptr);
    RenderFrame(buffer.dc, explode, game, RECT{0, 0, 327, 277});
    EXPECT_EQ(buffer.dc.SelectObject(&fonts.small), &fonts.medium);
  }
}

}  // namespace
