// Where the games of a session lie among its events, and the watching of
// one of them.  A game starts with the Enter that leaves the title screen;
// it counts once it has results: the tick that finds the results screen,
// or an Enter that leaves the results screen before that tick.  These are
// the games the recorder ends with a `# results:` comment, so the K-th such
// comment of a recording belongs to game K.  A game left while the ship
// explodes, or cut off at the end of the file, has no number.  No SDL.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "game/game.h"
#include "replay/script.h"

namespace script {

// One game with results, as the numbers of its events (1-based, as the
// script runner counts init, enter and timer events).
struct GameSpan {
  std::uint64_t startEvent = 0;  // the Enter that starts it
  // The event that gives its results: the tick that finds the results
  // screen, or else the last event before the Enter that leaves it.
  std::uint64_t endEvent = 0;
};

// Told of every event the runner delivers (as its sink, or by a sink that
// passes them on), it watches `game`'s state after each.
class GameFinder : public EventSink {
 public:
  explicit GameFinder(const CGame& game) : m_game(game) {}
  void Event(Kind kind, UINT timerId) override;
  const std::vector<GameSpan>& Games() const { return m_games; }

 private:
  const CGame& m_game;
  std::uint64_t m_events = 0;
  GameState m_state = STATE_TITLE;
  bool m_inGame = false;
  std::uint64_t m_start = 0;
  std::vector<GameSpan> m_games;
};

// What `--game K` asks of a replay: the events from the start of game K to
// its end.  An error text when the script has no game K.
struct WatchedGame {
  int number = 0;  // K
  GameSpan span;
};
std::optional<WatchedGame> FindGame(const GameFinder& finder, int k, std::string& error);

// Reads `in` up to the end of its K-th `# results:` comment line, or to its
// end, or to `limit` + 1 bytes, whichever comes first.  A watched game needs
// no more than that, so that a long session's early games can be watched
// though the whole file passes a replay's limits.  Errors are left for the
// stream's own check (ferror).
std::string ReadUpToResults(std::FILE* in, int k, std::uint64_t limit);

}  // namespace script
