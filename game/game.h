// The game record and its entry points: window initialisation's game part,
// the Enter command, the tick and the message timer.  The main dialog derives
// from it; drovane-sim and the tests drive it through their own hosts.
#pragma once

#include "game/host.h"
#include "game/missile.h"
#include "game/ship.h"
#include "game/star.h"
#include "platform/gdi/cstring.h"

using GameState = int;
constexpr GameState STATE_TITLE = -2;
constexpr GameState STATE_PAUSED = -1;
constexpr GameState STATE_RUNNING = 0;
constexpr GameState STATE_EXPLODING = 1;  // 1 to 15
constexpr GameState STATE_RESULT = 16;

constexpr UINT TIMER_TICK = 0;
constexpr UINT TIMER_MESSAGE = 1;
constexpr UINT TICK_PERIOD_MS = 30;
constexpr UINT MESSAGE_PERIOD_MS = 1000;

// What each tick adds to the survival and moving clocks: 0.032 s for a tick
// that comes every 30 ms.  The game's clocks run 32/30 as fast as the wall
// clock on purpose: the game's times, and the ranks earned with them, are
// counted this way.
constexpr double TICK_CLOCK_SECONDS = 0.032;

constexpr int STAR_COUNT = 100;
constexpr int MISSILE_COUNT = 60;

// Every text the game puts in its status texts (code page 936): the near
// miss's, and the two missile kinds' releases.
constexpr int STATUS_TEXT_COUNT = 3;
extern const char* const STATUS_TEXTS[STATUS_TEXT_COUNT];

class CGame {
 public:
  explicit CGame(IGameHost& host) : m_host(host) {}
  virtual ~CGame() = default;

  // Window initialisation, game part, once the window's surfaces exist:
  // seed the random source from the calendar time, enter STATE_TITLE and
  // place the stars in `arena`.
  void InitGame(const RECT& arena);
  // The Enter command: pause, resume, new game or back to the title.  False
  // when a new game cannot start because the ship's sprite sheet will not
  // load: the game stays on the title screen, and its host must end the
  // program, which cannot run without the sheet.
  bool EnterCommand();
  // A timer event: TIMER_TICK runs a tick, TIMER_MESSAGE clears the left
  // text; any other id does nothing.
  void GameTimer(UINT nIDEvent);
  void Tick();
  void MessageTimer();

  // The game record, read by the renderer and the rank.
  double m_dLiveTime = 0.0;
  double m_dActiveTime = 0.0;
  int m_nState = STATE_TITLE;
  int m_nMissileCount = 0;
  int m_nDodgeCount = 0;
  CStar m_stars[STAR_COUNT];
  CShip m_ship;
  CMissile m_missiles[MISSILE_COUNT];
  CString m_strLeftMsg;
  CString m_strRightMsg;
  double m_dMissileSpeed = 0.0;

  // The kind of the highest-indexed missile that is not normal, or
  // MISSILE_NORMAL; taken once per tick, before any missile moves.
  MissileKind SpecialKind() const;
  // The kind of a relaunch, drawn from the tick's special kind.
  static MissileKind RelaunchKind(MissileKind special);

 private:
  // False, changing nothing, when the ship's sprite sheet will not load.
  bool NewGame();
  // After the missile step: hits and counted near misses at the new places.
  void NearMissPass();
  IGameHost& m_host;
};
