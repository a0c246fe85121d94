// The running game and the frame that the benchmarks time, set up alike in
// bench_game, bench_render and bench_web: the game's 327 x 277 client area,
// a fixed calendar time for the random seed.
#pragma once

#include <ctime>

#include "game/game.h"
#include "game/random.h"
#include "platform/gdi/gdi.h"
#include "res/embedded.h"
#include "res/resource.h"
#include "tests/support/null_host.h"

// A new game from the seed of a fixed calendar time, entered as the command does.
inline void StartBenchGame(CGame& game) {
  game_random::SetCalendarTimeSource([] { return std::time_t{42}; });
  game.InitGame(RECT{0, 0, 327, 277});
  game.EnterCommand();
}

// Tick `n` of a running game: the keys change now and then so that the ship
// moves about and banks, and a hit is forgiven, so that every tick measured
// is a full running tick.
inline void RunningTick(NullGameHost& host, CGame& game, long n) {
  host.keys.left = (n & 64) != 0;
  host.keys.right = (n & 128) != 0;
  host.keys.up = (n & 256) != 0;
  host.keys.down = (n & 512) != 0;
  game.Tick();
  if (game.m_nState != STATE_RUNNING) game.m_nState = STATE_RUNNING;
}

// A whole frame's game: 100 stars, 60 missiles, the ship and both status
// texts, in the state given (running, or the results screen), with the back
// buffer and the explosion sheet that RenderFrame draws with.
struct FrameScene {
  static constexpr RECT kClient{0, 0, 327, 277};
  NullGameHost host;
  CGame game{host};
  CBitmap bufferBitmap, explodeBitmap;
  CDC buffer, explode;

  explicit FrameScene(int state) {
    DrovaneInstallResources();
    buffer.CreateCompatibleDC(nullptr);
    bufferBitmap.CreateCompatibleBitmap(&buffer, kClient.right, kClient.bottom);
    buffer.SelectObject(&bufferBitmap);
    explode.CreateCompatibleDC(&buffer);
    explodeBitmap.LoadBitmap(IDB_EXPLOSION);
    explode.SelectObject(&explodeBitmap);
    game.m_ship.LoadSheet(&buffer);
    for (int i = 0; i < STAR_COUNT; ++i) {
      game.m_stars[i].x = (i * 37) % 327 + 0.5;
      game.m_stars[i].y = (i * 53) % 277 + 0.25;
      game.m_stars[i].color = RGB(i * 2, 255 - i, 128);
    }
    for (int i = 0; i < MISSILE_COUNT; ++i) {
      game.m_missiles[i].x = (i * 71) % 340 - 6.5;
      game.m_missiles[i].y = (i * 29) % 290 - 6.5;
      game.m_missiles[i].kind = i % 3;
    }
    game.m_ship.x = 156.0;
    game.m_ship.y = 132.0;
    game.m_ship.vx = 1.5;
    game.m_strLeftMsg = "\xBE\xF8\xC3\xEE\xA3\xA1" /* 绝妙！ */;
    game.m_strRightMsg = "\xB8\xDF\xCB\xD9\xB5\xAF\xB7\xC5\xCF\xC2" /* 高速弹放下 */;
    game.m_dLiveTime = 123.456;
    game.m_dActiveTime = 98.765;
    game.m_nMissileCount = 1234;
    game.m_nDodgeCount = 42;
    game.m_nState = state;
  }
};
