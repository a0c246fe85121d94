// The games of a session among its events (see games.h).
#include "replay/games.h"

#include <string>

namespace script {

// Must be called after the game has handled the event: the state read here is the one the event
// led to, and `before` the one the previous event left.
void GameFinder::Event(Kind kind, UINT timerId) {
  const std::uint64_t event = ++m_events;
  const bool tick = kind == Kind::Timer && timerId == TIMER_TICK;
  const GameState before = m_state;
  m_state = m_game.m_nState;
  if (before == STATE_TITLE && m_state == STATE_RUNNING) {
    m_inGame = true;
    m_start = event;
    return;
  }
  if (!m_inGame) return;
  const bool results = tick && before == STATE_RESULT && m_state == STATE_RESULT;
  const bool left = m_state == STATE_TITLE;
  if (!results && !left) return;
  // Left from the results screen: the game ends with the event before the
  // Enter, whose frame is the results screen.
  if (results || before == STATE_RESULT)
    m_games.push_back(GameSpan{m_start, results ? event : event - 1});
  // Cleared also for a game left without results, which gets no number. After a counted game it
  // keeps further ticks on the results screen from adding it again.
  m_inGame = false;
}

std::optional<WatchedGame> FindGame(const GameFinder& finder, int k, std::string& error) {
  const std::size_t count = finder.Games().size();
  // k is tested against 1 first, since a negative k cast to size_t would pass for a huge number.
  if (k < 1 || static_cast<std::size_t>(k) > count) {
    error = "there is no game " + std::to_string(k) + ": it holds " +
            (count == 0   ? std::string("no game with results")
             : count == 1 ? std::string("one game with results")
                          : std::to_string(count) + " games with results");
    return std::nullopt;
  }
  return WatchedGame{k, finder.Games()[static_cast<std::size_t>(k) - 1]};
}

std::string ReadUpToResults(std::FILE* in, int k, std::uint64_t limit) {
  static const std::string kResults = "# results:";
  std::string text;
  std::size_t lineStart = 0;
  int found = 0;
  // The size is tested before each read, so a result of `limit` + 1 bytes shows that the limit was
  // passed.
  for (int c; text.size() <= limit && (c = std::getc(in)) != EOF;) {
    text += static_cast<char>(c);
    if (c != '\n') continue;
    // Only a line ended by a newline is counted.
    if (text.compare(lineStart, kResults.size(), kResults) == 0 && ++found == k) break;
    lineStart = text.size();
  }
  return text;
}

}  // namespace script
