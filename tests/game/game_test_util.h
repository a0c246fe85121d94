// Shared pieces of the game tests: a recording host, the ship sheet as a
// text grid, and helpers that put the game record into a known state.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/random.h"

// The window's side, recorded: timers by id, repaints, keys and the Arena.
class FakeHost : public IGameHost {
 public:
  RECT GetArena() override { return arena; }
  void StartTimer(UINT id, UINT period) override {
    running[id] = period;
    log.push_back("start " + std::to_string(id) + " " + std::to_string(period));
  }
  void StopTimer(UINT id) override {
    running.erase(id);
    log.push_back("stop " + std::to_string(id));
  }
  void RequestRepaint() override { ++repaints; }
  ArrowKeys GetArrowKeys() override { return keys; }
  std::unique_ptr<CDC> OpenClientDC() override {
    ++clientDCs;
    return std::make_unique<CDC>();
  }

  bool Running(UINT id) const { return running.count(id) != 0; }

  RECT arena{0, 0, 327, 277};
  ArrowKeys keys;
  int repaints = 0;
  int clientDCs = 0;
  std::map<UINT, UINT> running;  // id -> period
  std::vector<std::string> log;
};

// The ship sheet, top row first; '.' is black, every other letter a colour.
// clang-format off
inline const char* const kShipSheet[13] = {
    "......OL............O..............O......",
    "......OL...........OO..............OO.....",
    "......OL...........OO..............OO.....",
    ".....OCBL..........OB..............CO.....",
    ".....OBBL.........LOBB............BBOL....",
    "..M..OBBL..M....M.OOBBM..........MBBOOMM..",
    "..M.OOOOOG.M....M.OOOOM..........MOOOOGM..",
    "..R.OOOOOG.R....ROOOOOR..........ROOOLOR..",
    "..RLOOOOOGOR....ROLOOOO..........OOOOLOR..",
    ".ORLOOMROGORL..OROLOOMR..........MROOLORO.",
    "OORLOOOOOGORLOOOROLOOOOO........OOOOOLOROO",
    "OORLOLLLLGORLOOOROOOLLOO........OOLLLLOROO",
    "O.R..RRRR..R.OO.R..RR.RO........OR.RR..R.O",
};
// clang-format on

inline COLORREF GridPixel(int x, int y) { return kShipSheet[y][x] == '.' ? 0 : RGB(255, 255, 255); }

// A ship of the supplied frame size with masks built from the grid.
inline void GiveGridMasks(CShip& ship) {
  ship.width = 14;
  ship.height = 13;
  ship.BuildMasks(GridPixel);
}

// Every missile far beyond the top-left corner, flying further away: no
// relaunch, no draw, no hit and no near miss until a test moves one.
inline void ParkMissiles(CGame& game) {
  for (CMissile& m : game.m_missiles) {
    m.x = -10000.0;
    m.y = -10000.0;
    m.vx = -1.0;
    m.vy = 0.0;
    m.kind = MISSILE_NORMAL;
    m.active = 1;
    m.guideTicks = 200;
  }
}

// A game on the title screen, seeded with calendar time 1, its stars placed
// in FakeHost's Arena.
inline void ShowTitle(CGame& game) {
  game_random::SetCalendarTimeSource([] { return std::time_t{1}; });
  game.InitGame(RECT{0, 0, 327, 277});
}

// A game just started from the title screen (real sheet), then parked.
inline void StartParkedGame(CGame& game) {
  ShowTitle(game);
  game.EnterCommand();
  ParkMissiles(game);
}
