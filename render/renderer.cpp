// One whole frame of the game into the back buffer: clear, stars, missiles
// and ship or the explosion frame, then the texts of the state.
#include "render/renderer.h"

#include "game/rank.h"

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// The text pass's texts (code page 936); the results' value lines are
// printf formats.
constexpr char kYourRank[] = "\xC4\xFA\xB5\xC4\xBC\xB6\xB1\xF0\xCA\xC7" /* 您的级别是 */;
constexpr char kLiveTimeLine[] =
    "\xC9\xFA\xB4\xE6\xCA\xB1\xBC\xE4 %.3lf \xC3\xEB" /* 生存时间 %.3lf 秒 */;
constexpr char kActiveTimeLine[] =
    "\xBB\xEE\xB6\xAF\xCA\xB1\xBC\xE4 %.3lf \xC3\xEB" /* 活动时间 %.3lf 秒 */;
constexpr char kMissileCountLine[] =
    "\xB5\xBC\xB5\xAF\xCA\xFD\xC1\xBF %d \xC3\xB6" /* 导弹数量 %d 枚 */;
constexpr char kDodgeCountLine[] =
    "\xBE\xF8\xC3\xEE\xB6\xE3\xB1\xDC %d\xB4\xCE" /* 绝妙躲避 %d次 */;
constexpr char kPressEnter[] =
    "\xB0\xB4"
    "Enter\xBC\xFC\xBF\xAA\xCA\xBC" /* 按Enter键开始 */;
constexpr char kPilot[] = "\xB7\xC9\xD0\xD0\xD4\xB1" /* 飞行员 */;
constexpr char kGradeExam[] = "\xB5\xC8\xBC\xB6\xBF\xBC\xCA\xD4" /* 等级考试 */;

// The explosion sheet's frames are 16 x 16, cell pixel (7, 7) on the centre.
constexpr int kExplosionCell = 16;
constexpr int kExplosionHotspot = 7;

struct MissileColors {
  COLORREF core;
  COLORREF rim;
  COLORREF light;
};

MissileColors ColorsOf(int kind) {
  switch (kind) {
    case MISSILE_FAST: return {RGB(0, 0, 128), RGB(0, 0, 255), RGB(128, 128, 255)};
    case MISSILE_GUIDED: return {RGB(0, 128, 0), RGB(0, 255, 0), RGB(128, 255, 128)};
    default:  // MISSILE_NORMAL, and any value that is not a known kind
      return {RGB(128, 0, 0), RGB(255, 0, 0), RGB(255, 128, 128)};
  }
}

// The 4 x 4 dot around (X, Y) with its corners left as they were: eight
// fills in this order, so the white highlight lands on the core's corner.
void DrawMissile(CDC& dc, const CMissile& m) {
  const int x = ToPixel(m.x);
  const int y = ToPixel(m.y);
  const MissileColors c = ColorsOf(m.kind);
  dc.FillSolidRect(x - 1, y - 1, 2, 2, c.core);
  dc.FillSolidRect(x - 1, y - 2, 2, 1, c.rim);
  dc.FillSolidRect(x - 2, y - 1, 1, 2, c.rim);
  dc.FillSolidRect(x + 1, y - 1, 1, 1, c.rim);
  dc.FillSolidRect(x - 1, y + 1, 1, 1, c.rim);
  dc.FillSolidRect(x + 1, y, 1, 1, c.light);
  dc.FillSolidRect(x, y + 1, 1, 1, c.light);
  dc.FillSolidRect(x - 1, y - 1, 1, 1, kWhite);
}

void DrawShip(CDC& dc, const CShip& ship) {
  const int frame = ship.GetFrame();
  // The blit only reads its source; the ship's surface is not changed.
  CDC* sheet = const_cast<CDC*>(&ship.dc);
  dc.TransparentBlt(ToPixel(ship.x), ToPixel(ship.y), ship.width, ship.height, sheet,
                    frame * ship.width, 0, ship.width, ship.height, kBlack);
}

// Frame state / 2 - 1 of the explosion sheet on the ship's centre: none on
// the title screen (-2), 0 to 6 while exploding, 7 under the results.
void DrawExplosion(CDC& dc, CDC& explode, const CGame& game) {
  const int frame = game.m_nState / 2 - 1;
  if (frame < 0) return;
  const CenterPoint center = game.m_ship.GetCenter();
  dc.TransparentBlt(ToPixel(center.cx) - kExplosionHotspot, ToPixel(center.cy) - kExplosionHotspot,
                    kExplosionCell, kExplosionCell, &explode, kExplosionCell * frame, 0,
                    kExplosionCell, kExplosionCell, kBlack);
}

void TextOutString(CDC& dc, int x, int y, const char* text) { dc.TextOut(x, y, CString(text)); }

}  // namespace

// Clamping first keeps a huge position from overflowing the conversion; a
// NaN lands far outside as well, so it draws nothing.
int ToPixel(double v) {
  constexpr double kLimit = PIXEL_LIMIT;
  if (!(v > -kLimit)) return -PIXEL_LIMIT;
  if (v > kLimit) return PIXEL_LIMIT;
  return static_cast<int>(v);
}

const char* const FRAME_TEXTS[FRAME_TEXT_COUNT] = {
    kYourRank,       kLiveTimeLine, kActiveTimeLine, kMissileCountLine,
    kDodgeCountLine, kPressEnter,   kPilot,          kGradeExam,
};

void CFrameFonts::Create() {
  const auto make = [](CFont& font, int height, int weight) {
    font.CreateFont(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                    DEFAULT_PITCH | FF_DONTCARE, "\xBA\xDA\xCC\xE5" /* 黑体 */);
  };
  make(large, 64, FW_BOLD);
  make(medium, 16, FW_NORMAL);
  make(small, 12, FW_NORMAL);
}

void CFrameFonts::Release() {
  small.DeleteObject();
  medium.DeleteObject();
  large.DeleteObject();
}

void RenderFrame(CDC& buffer, CDC& explode, const CGame& game, const RECT& client) {
  CFrameFonts fonts;
  fonts.Create();

  buffer.FillSolidRect(&client, kBlack);
  for (const CStar& star : game.m_stars)
    buffer.SetPixel(ToPixel(star.x), ToPixel(star.y), star.color);

  if (game.m_nState == STATE_RUNNING || game.m_nState == STATE_PAUSED) {
    for (const CMissile& missile : game.m_missiles) DrawMissile(buffer, missile);
    DrawShip(buffer, game.m_ship);
  } else {
    DrawExplosion(buffer, explode, game);
  }

  // The text pass leaves one of the frame's fonts selected; the buffer gets
  // its previous font back before the fonts are released.
  CFont* previousFont = buffer.SelectObject(&fonts.small);
  DrawTexts(buffer, fonts.large, fonts.medium, fonts.small, client, game);
  buffer.SelectObject(previousFont);
  fonts.Release();
}

void DrawTexts(CDC& dc, CFont& large, CFont& medium, CFont& small, const RECT& client,
               const CGame& game) {
  dc.SetTextAlign(TA_LEFT | TA_TOP);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(kWhite);
  dc.SelectObject(&small);
  const int center = (client.left + client.right) / 2;

  switch (game.m_nState) {
    case STATE_RUNNING:
      dc.TextOut(0, 0, game.m_strLeftMsg);
      dc.SetTextAlign(TA_RIGHT | TA_TOP);
      dc.TextOut(client.right, 0, game.m_strRightMsg);
      dc.SetTextAlign(TA_LEFT | TA_TOP);
      break;

    case STATE_RESULT: {
      TextOutString(dc, 0, 0, kYourRank);
      dc.SelectObject(&medium);
      CString line;
      line.Format(kLiveTimeLine, game.m_dLiveTime);
      dc.TextOut(95, 140, line);
      line.Format(kActiveTimeLine, game.m_dActiveTime);
      dc.TextOut(95, 170, line);
      line.Format(kMissileCountLine, game.m_nMissileCount);
      dc.TextOut(95, 200, line);
      if (game.m_nDodgeCount > 0) {
        line.Format(kDodgeCountLine, game.m_nDodgeCount);
        dc.TextOut(95, 230, line);
      }
      const int rank = EvaluateRank(game.m_nDodgeCount, game.m_dLiveTime);
      dc.SetTextAlign(TA_CENTER | TA_TOP);
      dc.SelectObject(&large);
      TextOutString(dc, center, 40, RANK_NAMES[rank]);
      dc.FillSolidRect(100, 115, 122, 8, kWhite);
      dc.FillSolidRect(101, 116, GetRankBarFill(rank), 6, kBlue);
      break;
    }

    case STATE_TITLE:
      dc.SelectObject(&medium);
      dc.SetTextAlign(TA_CENTER | TA_TOP);
      TextOutString(dc, center, 210, kPressEnter);
      dc.SelectObject(&large);
      TextOutString(dc, center, 20, kPilot);
      TextOutString(dc, center, 100, kGradeExam);
      break;

    default:  // paused and exploding: no text
      break;
  }
}
