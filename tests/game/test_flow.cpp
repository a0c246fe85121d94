// The game flow: initialisation, the Enter command in every state, the tick's
// order (special kind, hit test before the move, near-miss pass, ship step,
// clocks), the explosion and the message timer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/random.h"
#include "game_test_util.h"
#include "platform/gdi/cstring.h"
#include "platform/gdi/resources.h"
#include "res/embedded.h"
#include "tests/support/code_page.h"

namespace {

const std::string kBrilliant = Utf8ToGbk(u8"绝妙！");
const std::string kGuided = Utf8ToGbk(u8"制导弹放下");
const std::string kFast = Utf8ToGbk(u8"高速弹放下");

// With the ship at (163, 138), flying level: a missile standing on a solid
// cell (relative (7, 1)) and one standing on a clear cell of the box.
constexpr double kSolidX = 170.0, kSolidY = 139.0;
constexpr double kNearX = 163.5, kNearY = 138.5;

void Put(CMissile& m, double x, double y, double vx = 0.0, double vy = 0.0) {
  m.x = x;
  m.y = y;
  m.vx = vx;
  m.vy = vy;
}

// Without the ship's sprite sheet no game can run: Enter on the title starts
// none, says so, and changes nothing but a repaint; once the sheet loads,
// Enter starts the game.
TEST(FlowBeforeGame, EnterStartsNoGameWhenTheShipSheetWillNotLoad) {
  FakeHost host;
  CGame game(host);
  ShowTitle(game);
  game.m_dLiveTime = 9.0;
  game.m_nDodgeCount = 4;
  AfxSetResourceSet(nullptr);
  game_random::ResetDrawCount();
  const bool started = game.EnterCommand();
  DrovaneInstallResources();
  EXPECT_FALSE(started);
  EXPECT_EQ(game.m_nState, STATE_TITLE);
  EXPECT_EQ(host.log, (std::vector<std::string>{"stop 0"}));
  EXPECT_EQ(host.repaints, 1);
  EXPECT_EQ(game_random::DrawCount(), 0u);
  EXPECT_EQ(game.m_dLiveTime, 9.0);
  EXPECT_EQ(game.m_nDodgeCount, 4);
  EXPECT_EQ(game.m_nMissileCount, 0);
  EXPECT_EQ(game.m_ship.mask, nullptr);
  EXPECT_EQ(game.m_ship.width, 0);

  EXPECT_TRUE(game.EnterCommand());
  EXPECT_EQ(game.m_nState, STATE_RUNNING);
  EXPECT_EQ(game.m_ship.width, 14);
  EXPECT_NE(game.m_ship.mask, nullptr);
}

class Flow : public ::testing::Test {
 protected:
  void SetUp() override {
    StartParkedGame(game);
    host.log.clear();
    host.repaints = 0;
  }
  FakeHost host;
  CGame game{host};
};

TEST(FlowBeforeGame, EverythingReadsZero) {
  FakeHost host;
  CGame game(host);
  EXPECT_EQ(game.m_dLiveTime, 0.0);
  EXPECT_EQ(game.m_dActiveTime, 0.0);
  EXPECT_EQ(game.m_nMissileCount, 0);
  EXPECT_EQ(game.m_nDodgeCount, 0);
  EXPECT_EQ(game.m_dMissileSpeed, 0.0);
  for (const CMissile& m : game.m_missiles) {
    EXPECT_EQ(m.x, 0.0);
    EXPECT_EQ(m.y, 0.0);
    EXPECT_EQ(m.vx, 0.0);
    EXPECT_EQ(m.vy, 0.0);
    EXPECT_EQ(m.kind, MISSILE_NORMAL);
    EXPECT_EQ(m.active, 0);
    EXPECT_EQ(m.guideTicks, 0);
  }
  EXPECT_EQ(game.m_ship.mask, nullptr);
  EXPECT_EQ(game.m_stars[0].color, 255u);
}

TEST(FlowBeforeGame, InitSeedsFromTheCalendarAndPlacesStars) {
  FakeHost host;
  CGame game(host);
  game_random::SetCalendarTimeSource([] { return std::time_t{1}; });
  game_random::ResetDrawCount();
  game.InitGame(host.arena);
  EXPECT_EQ(game.m_nState, STATE_TITLE);
  EXPECT_EQ(game.m_stars[0].x, 41.0);  // the first draw after seeding with 1
  EXPECT_EQ(game_random::DrawCount(), 600u);
  for (const CStar& s : game.m_stars) {
    EXPECT_TRUE(s.x >= 0.0 && s.x < 327.0 && s.y >= 0.0 && s.y < 277.0);
  }
  EXPECT_TRUE(host.log.empty());
  EXPECT_EQ(host.repaints, 0);
}

TEST(FlowBeforeGame, EnterOnTheTitleStartsAGame) {
  FakeHost host;
  CGame game(host);
  ShowTitle(game);
  // Leftovers of an earlier game: the clocks and counts restart, the
  // texts stay until the tick and the message timer rewrite them.
  game.m_dLiveTime = 9.0;
  game.m_dActiveTime = 3.0;
  game.m_nDodgeCount = 4;
  game.m_strLeftMsg = kBrilliant;
  game.m_strRightMsg = kFast;
  game_random::ResetDrawCount();
  game.EnterCommand();
  EXPECT_EQ(game.m_nState, STATE_RUNNING);
  EXPECT_EQ(host.log, (std::vector<std::string>{"stop 0", "start 0 30"}));
  EXPECT_EQ(host.repaints, 1);
  EXPECT_EQ(game.m_dLiveTime, 0.0);
  EXPECT_EQ(game.m_dActiveTime, 0.0);
  EXPECT_EQ(game.m_nDodgeCount, 0);
  EXPECT_EQ(game.m_nMissileCount, 60);
  EXPECT_EQ(game.m_dMissileSpeed, 2.0);
  EXPECT_EQ(game.m_strLeftMsg.str(), kBrilliant);
  EXPECT_EQ(game.m_strRightMsg.str(), kFast);
  EXPECT_EQ(game.m_ship.x, 163.0);  // the frame's corner, not its centre
  EXPECT_EQ(game.m_ship.y, 138.0);
  EXPECT_EQ(game.m_ship.width, 14);
  EXPECT_EQ(game.m_ship.height, 13);
  EXPECT_NE(game.m_ship.mask, nullptr);
  const std::uint64_t draws = game_random::DrawCount();
  EXPECT_TRUE(draws >= 300 && draws <= 360) << draws;  // five or six a launch
  for (const CMissile& m : game.m_missiles) {
    EXPECT_EQ(m.kind, MISSILE_NORMAL);
    EXPECT_EQ(m.active, 1);
    EXPECT_EQ(m.guideTicks, 200);
    EXPECT_NEAR(std::sqrt(m.vx * m.vx + m.vy * m.vy), 2.0, 1e-12);
  }
}

TEST_F(Flow, EnterInEveryState) {
  struct Case {
    int from, to;
    bool ticking;
  } const cases[] = {
      {STATE_RUNNING, STATE_PAUSED, false},
      {STATE_PAUSED, STATE_RUNNING, true},
      {1, STATE_TITLE, false},
      {2, STATE_TITLE, false},
      {15, STATE_TITLE, false},
      {STATE_RESULT, STATE_TITLE, false},
  };
  for (const auto& c : cases) {
    host.log.clear();
    host.repaints = 0;
    game.m_nState = c.from;
    game.EnterCommand();
    EXPECT_EQ(game.m_nState, c.to) << "from " << c.from;
    std::vector<std::string> want{"stop 0"};
    if (c.ticking) want.push_back("start 0 30");
    EXPECT_EQ(host.log, want) << "from " << c.from;
    EXPECT_EQ(host.repaints, 1);
    EXPECT_EQ(game.m_nMissileCount, 60);  // no new game on the way
  }
}

TEST_F(Flow, SecondGameKeepsMasksSheetAndStars) {
  const void* masks = game.m_ship.mask.data();
  ASSERT_EQ(host.clientDCs, 1);
  game.m_ship.x = 10.0;
  game.m_nState = STATE_RESULT;
  game.EnterCommand();
  ASSERT_EQ(game.m_nState, STATE_TITLE);
  double starY[STAR_COUNT];
  for (int i = 0; i < STAR_COUNT; ++i) starY[i] = game.m_stars[i].y;
  game.EnterCommand();
  EXPECT_EQ(game.m_nState, STATE_RUNNING);
  EXPECT_EQ(game.m_ship.mask.data(), masks);
  EXPECT_EQ(host.clientDCs, 1);  // the sheet is not loaded again
  EXPECT_EQ(game.m_ship.width, 14);
  EXPECT_EQ(game.m_ship.x, 163.0);
  for (int i = 0; i < STAR_COUNT; ++i) EXPECT_EQ(game.m_stars[i].y, starY[i]);
}

TEST_F(Flow, SpecialKindChoosesTheRightText) {
  struct Case {
    std::vector<std::pair<int, MissileKind>> specials;
    std::string text;
  } const cases[] = {
      {{}, ""},
      {{{10, MISSILE_GUIDED}, {40, MISSILE_FAST}}, kFast},  // the highest index wins
      {{{10, MISSILE_FAST}, {40, MISSILE_GUIDED}}, kGuided},
      {{{59, MISSILE_GUIDED}}, kGuided},
  };
  for (const auto& c : cases) {
    ParkMissiles(game);
    for (const auto& [index, kind] : c.specials) game.m_missiles[index].kind = kind;
    game.m_missiles[59].active = 0;  // the flag is not looked at
    game.m_strRightMsg = "x";
    game.Tick();
    EXPECT_EQ(game.m_strRightMsg.str(), c.text);
  }
}

TEST_F(Flow, RightTextClearsTheTickAfterTheLastGuidanceMove) {
  game.m_missiles[7].kind = MISSILE_GUIDED;
  game.m_missiles[7].guideTicks = 1;
  game.Tick();
  EXPECT_EQ(game.m_strRightMsg.str(), kGuided);
  EXPECT_EQ(game.m_missiles[7].kind, MISSILE_NORMAL);
  game.Tick();
  EXPECT_EQ(game.m_strRightMsg.str(), "");
}

TEST_F(Flow, HitBeforeTheMoveSkipsTheNearMissPass) {
  host.keys.right = true;
  Put(game.m_missiles[0], kSolidX, kSolidY);
  Put(game.m_missiles[1], kNearX, kNearY);
  game.Tick();
  EXPECT_EQ(game.m_nState, 2);
  EXPECT_EQ(game.m_nDodgeCount, 0);
  EXPECT_EQ(game.m_strLeftMsg.str(), "");
  EXPECT_FALSE(host.Running(TIMER_MESSAGE));
  EXPECT_EQ(game.m_ship.x, 163.0);  // no ship step, no clocks
  EXPECT_EQ(game.m_ship.vx, 0.0);
  EXPECT_EQ(game.m_dLiveTime, 0.0);
  EXPECT_EQ(host.repaints, 1);
}

TEST_F(Flow, HitInTheNearMissPassStillCountsOneDodge) {
  // A missile that moves onto the ship, and near misses before and after it
  // in index order: one dodge, whichever comes first.
  struct Case {
    std::vector<int> nearIndices;
  } const cases[] = {{{1}}, {{10}}, {{1, 10}}};
  for (const auto& c : cases) {
    StartParkedGame(game);
    game.m_strLeftMsg.Empty();  // a new game leaves the last game's text
    host.log.clear();
    Put(game.m_missiles[3], kSolidX - 1.0, kSolidY, 1.0, 0.0);  // clear before the move
    for (int i : c.nearIndices) Put(game.m_missiles[i], kNearX - 1.0, kNearY, 1.0, 0.0);
    game.Tick();
    EXPECT_EQ(game.m_nState, 2);
    EXPECT_EQ(game.m_nDodgeCount, 1);
    EXPECT_EQ(game.m_strLeftMsg.str(), kBrilliant);
    EXPECT_EQ(host.log, (std::vector<std::string>{"stop 1", "start 1 1000"}));
    EXPECT_EQ(game.m_dLiveTime, 0.0);
  }
}

TEST_F(Flow, NearMissCountsOncePerShowingOfTheText) {
  Put(game.m_missiles[20], kNearX, kNearY);  // stays in the box
  Put(game.m_missiles[21], kNearX + 1.0, kNearY);
  game.Tick();
  EXPECT_EQ(game.m_nDodgeCount, 1);  // one per pass
  EXPECT_EQ(game.m_strLeftMsg.str(), kBrilliant);
  EXPECT_EQ(host.running.at(TIMER_MESSAGE), 1000u);
  game.Tick();
  EXPECT_EQ(game.m_nDodgeCount, 1);  // the text still shows
  const int repaints = host.repaints;
  game.GameTimer(TIMER_MESSAGE);
  EXPECT_EQ(game.m_strLeftMsg.str(), "");
  EXPECT_EQ(host.repaints, repaints + 1);
  game.Tick();
  EXPECT_EQ(game.m_nDodgeCount, 2);
  EXPECT_EQ(game.m_nState, STATE_RUNNING);
  // A new game with the text still showing counts nothing until it clears.
  game.m_nState = STATE_RESULT;
  game.EnterCommand();
  game.EnterCommand();
  ParkMissiles(game);
  Put(game.m_missiles[0], kNearX, kNearY);
  game.Tick();
  EXPECT_EQ(game.m_nDodgeCount, 0);
  game.MessageTimer();
  game.Tick();
  EXPECT_EQ(game.m_nDodgeCount, 1);
}

TEST_F(Flow, ExplosionTimeline) {
  host.keys.right = true;
  Put(game.m_missiles[0], kSolidX, kSolidY);
  game.EnterCommand();  // pause and resume: the tick timer runs
  game.EnterCommand();
  ASSERT_TRUE(host.Running(TIMER_TICK));
  // Missile 59 leaves the Arena on every tick: its relaunches are counted
  // through the explosion and on the tick that stops the timer.
  auto leaveNow = [&] {
    Put(game.m_missiles[59], 326.5, 100.0, 1.0, 0.0);
    game.m_missiles[59].kind = MISSILE_NORMAL;
  };
  leaveNow();
  game.Tick();
  EXPECT_EQ(game.m_nState, 2);
  EXPECT_EQ(game.m_nMissileCount, 61);
  for (int t = 1; t <= 14; ++t) {
    leaveNow();
    game.Tick();
    EXPECT_EQ(game.m_nState, 2 + t);
    EXPECT_TRUE(host.Running(TIMER_TICK));
  }
  EXPECT_EQ(game.m_nState, STATE_RESULT);
  leaveNow();
  game.Tick();
  EXPECT_EQ(game.m_nState, STATE_RESULT);
  EXPECT_FALSE(host.Running(TIMER_TICK));
  EXPECT_EQ(game.m_nMissileCount, 76);
  EXPECT_EQ(game.m_ship.x, 163.0);
  EXPECT_EQ(game.m_dLiveTime, 0.0);
  EXPECT_EQ(game.m_nDodgeCount, 0);  // no pass ran after the hit
}

TEST_F(Flow, ClocksAdvanceWithTheShipStep) {
  struct Case {
    double vx;
    bool right;
    bool active;
  } const cases[] = {
      {0.0, false, false},  // at rest: survival time only
      {0.3, false, false},  // 0.297 after the step
      {0.31, false, true},  // 0.3069
      {0.0, true, false},   // 0.2
      {0.2, true, true},    // 0.398
  };
  for (const auto& c : cases) {
    game.m_dLiveTime = 1.0;
    game.m_dActiveTime = 1.0;
    game.m_ship.x = 100.0;
    game.m_ship.vx = c.vx;
    game.m_ship.vy = 0.0;
    host.keys.right = c.right;
    game.Tick();
    EXPECT_EQ(game.m_dLiveTime, 1.0 + 0.032);
    EXPECT_EQ(game.m_dActiveTime, c.active ? 1.0 + 0.032 : 1.0) << "vx " << c.vx;
  }
}

TEST_F(Flow, TimerEventsOutsideTheGame) {
  const double starY = game.m_stars[0].y;
  game.GameTimer(7);  // any other id: nothing, not even a repaint
  EXPECT_EQ(host.repaints, 0);
  EXPECT_TRUE(host.log.empty());
  EXPECT_EQ(game.m_stars[0].y, starY);

  // A tick delivered on the title screen or while paused changes no state.
  for (int state : {STATE_TITLE, STATE_PAUSED}) {
    game.m_nState = state;
    game.m_strLeftMsg = kBrilliant;
    game.GameTimer(TIMER_TICK);
    EXPECT_EQ(game.m_nState, state);
    game.GameTimer(TIMER_MESSAGE);  // clears the left text in every state
    EXPECT_EQ(game.m_strLeftMsg.str(), "");
  }
  EXPECT_EQ(host.repaints, 4);
  EXPECT_TRUE(host.log.empty());
}

bool AllFinite(const CGame& game) {
  for (const CMissile& m : game.m_missiles) {
    if (!std::isfinite(m.x) || !std::isfinite(m.y) || !std::isfinite(m.vx) || !std::isfinite(m.vy))
      return false;
  }
  return std::isfinite(game.m_ship.x) && std::isfinite(game.m_ship.y);
}

TEST(FlowEmptyArena, GameOnAMinimisedWindow) {
  FakeHost host;
  CGame game(host);
  StartParkedGame(game);
  game.m_nState = STATE_TITLE;
  host.arena = RECT{0, 0, 0, 0};
  game_random::ResetDrawCount();
  game.EnterCommand();
  EXPECT_EQ(game.m_nMissileCount, 60);
  const std::uint64_t draws = game_random::DrawCount();
  EXPECT_TRUE(draws >= 300 && draws <= 360) << draws;
  EXPECT_TRUE(AllFinite(game));
  for (int t = 0; t < 200; ++t) game.Tick();
  EXPECT_TRUE(AllFinite(game));
  host.arena = RECT{0, 0, 327, 277};
  for (int t = 0; t < 200 && game.m_nState == STATE_RUNNING; ++t) game.Tick();
  EXPECT_TRUE(AllFinite(game));
}

}  // namespace
