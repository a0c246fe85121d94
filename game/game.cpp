// The game flow: window initialisation's game part, the Enter command, the
// tick and the message timer.
#include "game/game.h"

#include "game/collision.h"
#include "game/random.h"

namespace {

constexpr const char* kBrilliant = "\xBE\xF8\xC3\xEE\xA3\xA1" /* 绝妙！ */;
constexpr const char* kGuidedReleased = "\xD6\xC6\xB5\xBC\xB5\xAF\xB7\xC5\xCF\xC2" /* 制导弹放下 */;
constexpr const char* kFastReleased = "\xB8\xDF\xCB\xD9\xB5\xAF\xB7\xC5\xCF\xC2" /* 高速弹放下 */;

}  // namespace

const char* const STATUS_TEXTS[STATUS_TEXT_COUNT] = {kBrilliant, kGuidedReleased, kFastReleased};

void CGame::InitGame(const RECT& arena) {
  game_random::Seed(static_cast<std::uint32_t>(game_random::CalendarTime()));
  m_nState = STATE_TITLE;
  for (CStar& star : m_stars) star.Place(arena);
}

bool CGame::EnterCommand() {
  bool started = true;
  m_host.StopTimer(TIMER_TICK);
  if (m_nState == STATE_RUNNING) {
    m_nState = STATE_PAUSED;
  } else if (m_nState == STATE_PAUSED) {
    m_nState = STATE_RUNNING;
  } else if (m_nState == STATE_TITLE) {
    started = NewGame();
  } else {
    // Exploding or on the results screen: back to the title at once.
    m_nState = STATE_TITLE;
  }
  if (m_nState == STATE_RUNNING) m_host.StartTimer(TIMER_TICK, TICK_PERIOD_MS);
  m_host.RequestRepaint();
  return started;
}

bool CGame::NewGame() {
  if (m_ship.mask == nullptr) {
    // The first game: the sheet gives the frame size the launches aim with,
    // and its pixels the masks, which then serve every later game.  Without
    // it no game starts, and the record stays as it was.
    bool loaded = false;
    {
      std::unique_ptr<CDC> clientDC = m_host.OpenClientDC();
      loaded = m_ship.LoadSheet(clientDC.get());
    }
    if (!loaded) return false;
    m_ship.BuildMasks([this](int px, int py) { return m_ship.dc.GetPixel(px, py); });
  }
  m_dLiveTime = 0.0;
  m_dActiveTime = 0.0;
  m_dMissileSpeed = 2.0;
  m_nDodgeCount = 0;
  m_nMissileCount = 0;
  const RECT arena = m_host.GetArena();
  m_nState = STATE_RUNNING;
  m_ship.Reset(arena);
  for (CMissile& missile : m_missiles) {
    missile.Launch(arena, m_ship, m_dMissileSpeed, MISSILE_NORMAL);
    m_nMissileCount += 1;
  }
  return true;
}

MissileKind CGame::SpecialKind() const {
  MissileKind special = MISSILE_NORMAL;
  for (const CMissile& missile : m_missiles) {
    if (missile.kind != MISSILE_NORMAL) special = missile.kind;
  }
  return special;
}

MissileKind CGame::RelaunchKind(MissileKind special) {
  // A special missile can join only while none is in flight; then no draw
  // at all is taken.
  if (special != MISSILE_NORMAL) return MISSILE_NORMAL;
  if (game_random::Draw() % 100 != 0) return MISSILE_NORMAL;
  return game_random::Draw() % 2 + 1;
}

void CGame::NearMissPass() {
  for (const CMissile& missile : m_missiles) {
    switch (MaskTest(m_ship, missile.x, missile.y)) {
      case MaskOutcome::Hit:
        // The pass goes on: a near miss after the hit still counts.
        m_nState = STATE_EXPLODING;
        break;
      case MaskOutcome::Near:
        if (!(m_strLeftMsg == kBrilliant)) {
          m_strLeftMsg = kBrilliant;
          m_host.StopTimer(TIMER_MESSAGE);
          m_host.StartTimer(TIMER_MESSAGE, MESSAGE_PERIOD_MS);
          m_nDodgeCount += 1;
        }
        break;
      case MaskOutcome::Outside: break;
    }
  }
}

void CGame::Tick() {
  const RECT arena = m_host.GetArena();

  for (CStar& star : m_stars) star.Move(arena);

  const MissileKind special = SpecialKind();
  if (special == MISSILE_GUIDED) {
    m_strRightMsg = kGuidedReleased;
  } else if (special == MISSILE_FAST) {
    m_strRightMsg = kFastReleased;
  } else {
    m_strRightMsg.Empty();
  }

  for (CMissile& missile : m_missiles) {
    // Tested where it stands before it moves; after a hit no more tests.
    if (m_nState == STATE_RUNNING && MaskTest(m_ship, missile.x, missile.y) == MaskOutcome::Hit) {
      m_nState = STATE_EXPLODING;
    }
    if (missile.Move(arena, m_ship)) {
      missile.Launch(arena, m_ship, m_dMissileSpeed, RelaunchKind(special));
      m_nMissileCount += 1;
    }
  }

  if (m_nState == STATE_RUNNING) NearMissPass();

  if (m_nState == STATE_RUNNING) {
    m_ship.Move(arena, m_host.GetArrowKeys());
    m_dLiveTime += TICK_CLOCK_SECONDS;
    if (m_ship.GetSpeed() > 0.3) m_dActiveTime += TICK_CLOCK_SECONDS;
  } else if (m_nState > STATE_RUNNING) {
    if (m_nState < STATE_RESULT) {
      m_nState += 1;
    } else {
      m_host.StopTimer(TIMER_TICK);
    }
  }
  // A tick delivered on the title screen or while paused (the window never
  // runs the timer then) moves stars and missiles but changes no state.

  m_host.RequestRepaint();
}

void CGame::MessageTimer() {
  m_strLeftMsg.Empty();
  m_host.RequestRepaint();
}

void CGame::GameTimer(UINT nIDEvent) {
  if (nIDEvent == TIMER_TICK) {
    Tick();
  } else if (nIDEvent == TIMER_MESSAGE) {
    MessageTimer();
  }
}
