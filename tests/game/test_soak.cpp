// A million ticks of seeded random play: random arrow keys, Enter presses,
// the message timer, and now and then a minimised or tiny window.  After
// every event the record must hold together.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "game/game.h"
#include "game/random.h"
#include "game_test_util.h"

namespace {

bool Finite(double d) { return std::isfinite(d); }

// Checks what holds after every event; returns the first fault found.
std::string Check(const CGame& g, const FakeHost& host) {
  const int s = g.m_nState;
  if (!(s == STATE_TITLE || s == STATE_PAUSED || (s >= STATE_RUNNING && s <= STATE_RESULT)))
    return "state " + std::to_string(s);
  // The exploding state may only be passed through inside one event, so seeing it here means the
  // event stopped half way.
  if (s == STATE_EXPLODING) return "state 1 seen after an event";
  const bool ticking = host.Running(TIMER_TICK);
  // The tick timer must run from STATE_RUNNING up to but not including STATE_RESULT and be stopped
  // on the title and while paused; in the result state either is accepted.
  if ((s >= STATE_RUNNING && s < STATE_RESULT) != ticking && s != STATE_RESULT)
    return "tick timer " + std::string(ticking ? "running" : "stopped") + " in state " +
           std::to_string(s);
  if (!Finite(g.m_dLiveTime) || !Finite(g.m_dActiveTime)) return "clock not finite";
  if (!Finite(g.m_ship.x) || !Finite(g.m_ship.y) || !Finite(g.m_ship.vx) || !Finite(g.m_ship.vy))
    return "ship not finite";
  for (const CMissile& m : g.m_missiles) {
    if (!Finite(m.x) || !Finite(m.y) || !Finite(m.vx) || !Finite(m.vy)) return "missile not finite";
    // A missile that left the Arena must already have been launched again by the time the event
    // returns.
    if (m.active != 1) return "a missile not in flight";
    if (m.kind < MISSILE_NORMAL || m.kind > MISSILE_GUIDED) return "missile kind";
    if (m.guideTicks < 0 || m.guideTicks > 200) return "guideTicks";
  }
  for (const CStar& st : g.m_stars) {
    if (!Finite(st.x) || !Finite(st.y)) return "star not finite";
  }
  return "";
}

TEST(Soak, AMillionTicksOfRandomPlay) {
  FakeHost host;
  CGame game(host);
  // With the clock pinned, whatever is taken from the calendar time is the same in each run.
  game_random::SetCalendarTimeSource([] { return std::time_t{20240601}; });
  game.InitGame(host.arena);

  std::mt19937 rng(12345);
  // True about once in n calls. Each call uses up a number, so adding, removing or reordering
  // calls changes all the play that follows.
  auto chance = [&](unsigned n) { return rng() % n == 0; };
  const RECT normal{0, 0, 327, 277};
  // An empty Arena, one smaller than the 14 x 13 ship, a small one that still holds it, and one
  // with width but no height.
  const RECT odd[] = {{0, 0, 0, 0}, {0, 0, 10, 8}, {0, 0, 60, 40}, {0, 0, 327, 0}};

  constexpr long kTicks = 1000000;
  long ticks = 0;
  long games = 0;
  long dodges = 0;
  long specials = 0;
  // The record at the previous event of the same game: nothing may fall.
  double live = 0.0, active = 0.0;
  int launched = 0, dodged = 0;

  auto fail = [&](const std::string& what) {
    return ::testing::AssertionFailure() << what << " at tick " << ticks;
  };
  auto check = [&]() -> ::testing::AssertionResult {
    const std::string fault = Check(game, host);
    if (!fault.empty()) return fail(fault);
    // Compared with the previous event before the new values are stored; a fall is legal only
    // across the start of a new game, where enter() clears the stored values.
    if (game.m_nMissileCount < launched || game.m_nDodgeCount < dodged || game.m_dLiveTime < live ||
        game.m_dActiveTime < active)
      return fail("a count fell within a game");
    if (game.m_nMissileCount < 60) return fail("fewer than 60 launches");
    launched = game.m_nMissileCount;
    dodged = game.m_nDodgeCount;
    live = game.m_dLiveTime;
    active = game.m_dActiveTime;
    return ::testing::AssertionSuccess();
  };
  auto enter = [&]() -> ::testing::AssertionResult {
    // Read before the command, which changes the state. The stored values must be zeroed before
    // check(), or the new game's restarted counts would look like a fall.
    const bool newGame = game.m_nState == STATE_TITLE;
    game.EnterCommand();
    if (newGame) {
      ++games;
      launched = 0;
      dodged = 0;
      live = 0.0;
      active = 0.0;
    }
    return game.m_nState == STATE_TITLE ? ::testing::AssertionSuccess() : check();
  };

  while (ticks < kTicks) {
    // With the tick timer stopped only Enter can bring the game on, and such a pass does not count
    // as a tick.
    if (!host.Running(TIMER_TICK)) {
      ASSERT_TRUE(enter());
      continue;
    }
    if (chance(40)) {
      const unsigned k = rng();
      host.keys = ArrowKeys{(k & 1) != 0, (k & 2) != 0, (k & 4) != 0, (k & 8) != 0};
    }
    if (chance(4000)) {
      ASSERT_TRUE(enter());
      continue;
    }
    // An odd window comes about once in 50000 ticks and lasts about 300, so most play happens at
    // the normal size.
    if (host.arena.right == normal.right && host.arena.bottom == normal.bottom) {
      if (chance(50000)) host.arena = odd[rng() % 4];
    } else if (chance(300)) {
      host.arena = normal;
    }

    // Taken before the tick, which may itself end the running state; the position check below
    // needs a tick that both began and ended in it.
    const bool shipStep = game.m_nState == STATE_RUNNING;
    const int dodgesBefore = game.m_nDodgeCount;
    game.GameTimer(TIMER_TICK);
    ++ticks;
    dodges += game.m_nDodgeCount - dodgesBefore;
    if (game.SpecialKind() != MISSILE_NORMAL) ++specials;
    if (game.m_nState > STATE_TITLE) {
      ASSERT_TRUE(check());
    }

    const CShip& ship = game.m_ship;
    const RECT& a = host.arena;
    // An Arena narrower or lower than the ship is left out, because there the wall stops push it
    // past the left or top edge.
    if (shipStep && game.m_nState == STATE_RUNNING && a.right - a.left >= ship.width &&
        a.bottom - a.top >= ship.height) {
      ASSERT_TRUE(ship.x >= a.left && ship.x <= a.right - ship.width && ship.y >= a.top &&
                  ship.y <= a.bottom - ship.height)
          << "ship at " << ship.x << ", " << ship.y << " at tick " << ticks;
    }
    if (ticks % 33 == 0 && host.Running(TIMER_MESSAGE)) game.GameTimer(TIMER_MESSAGE);
  }
  // The run reached what it is meant to exercise.
  EXPECT_GT(games, 100);
  // These floors make the test fail if the play stops reaching dodges and special missiles, when
  // the checks above would pass without proving much.
  EXPECT_GT(dodges, 10);
  EXPECT_GT(specials, 1000);
}

}  // namespace
