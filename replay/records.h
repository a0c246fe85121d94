// The player's records, computed from the kept sessions alone: each kept
// file is a recording, and the `# results:` comments in it are the games.
// Here the pure part, on texts and names (no files, no SDL): a kept file's
// check and its games, the table of the best games and the last sessions,
// which sessions make room when the store is full, and the table as text
// and as JSON.
//
// A game's date is its session's seed (the calendar time the window's
// initialisation read) plus the clock time (ms) of the event that ended it.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace records {

// The store's bounds.
inline constexpr std::size_t kMaxSessions = 200;
inline constexpr std::uint64_t kMaxBytes = 20'000'000;
inline constexpr std::size_t kTableSize = 10;  // each of the two tables
inline constexpr std::size_t kRecentSessions = 10;
inline constexpr std::size_t kMaxDamaged = 20;

// One game with results, as its results comment gave them.
struct Game {
  int k = 0;                    // its number in the session, 1-based
  std::int64_t survivalMs = 0;  // 生存时间, as shown (3 decimals)
  std::int64_t activeMs = 0;    // 活动时间
  int missiles = 0;             // 导弹数量
  int dodges = 0;               // 绝妙躲避
  int rank = 0;                 // 1..25
  std::string rankName;         // UTF-8
  std::int64_t dateMs = 0;      // ms since the epoch, UTC
};

// A kept session's file name: runs/<start>-<seed>[-N].run, the start in UTC
// as YYYYMMDDTHHMMSSZ.
struct SessionName {
  std::string stamp;  // YYYYMMDDTHHMMSSZ
  std::int64_t seed = 0;
  int copy = 1;  // N, 1 when absent
};
std::optional<SessionName> ParseSessionName(const std::string& file);
// The name for a session started at `start` (UTC) seeded with `seed`, the
// `copy`-th of that second and seed.
std::string MakeSessionName(std::time_t start, std::int64_t seed, int copy);

struct Session {
  std::string file;  // the name in runs/
  SessionName name;
  std::uint64_t bytes = 0;
  std::vector<Game> games;
  // Sorting key: the start, then the copy.
  bool StartsBefore(const Session& other) const;
};

// Checks that `text` is a recording as the recorder writes it (its header
// comment, then only the recorder's commands with good arguments and lines
// of a replay's length, the clock never going back, one init before any
// event, results comments that can be read), and collects its games.  A
// last line without its line end (a copy still writing it) is left out.
// The length of the file and of its run are not checked: a session longer
// than a replay's limits keeps its games, and a game of it can be watched
// when the file up to that game's results is within them.  False with the
// reason ("line 12: ...").
bool ParseRecording(const std::string& text, Session& out, std::string& reason);

// A game of the table: its session and the game, and the number --watch
// takes.
struct Entry {
  int n = 0;
  const Session* session = nullptr;
  const Game* game = nullptr;
};

struct Table {
  std::vector<Entry> bySurvival;  // the best by survival (ties: the earlier first)
  std::vector<Entry> byRank;      // the best by rank (ties: the longer survival, then the earlier)
  // The last sessions by start, newest first, and the numbered entries of
  // their games (in the order played).
  std::vector<const Session*> recentSessions;
  std::vector<Entry> recent;
  // Every numbered entry, by n (n = index + 1).
  std::vector<Entry> numbered;
};

// The table of `sessions` (which must outlive it).  Numbers: the survival
// table's entries first, then the rank table's not already in it, then the
// games of the last sessions not already numbered.
Table MakeTable(const std::vector<Session>& sessions);

// The files to remove so that the store holds at most kMaxSessions files
// and kMaxBytes in all, with room for `more` new sessions: the oldest first,
// never one that holds a game of the table, one of the last sessions, or
// one named in `keep` (the session being played, those other copies play).
std::vector<std::string> Evict(const std::vector<Session>& sessions,
                               const std::vector<std::string>& keep, std::size_t more);

// The table as the terminal shows it (dates in local time), and as JSON
// (dates in ISO 8601 UTC).
std::string FormatTable(const Table& table);
std::string FormatJson(const Table& table);

// A time in ms since the epoch as ISO 8601 UTC with milliseconds
// ("2027-01-02T00:33:39.123Z").
std::string IsoUtc(std::int64_t ms);

}  // namespace records
