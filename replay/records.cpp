// The records table from the kept sessions' texts (see records.h).
#include "replay/records.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <set>

#include "platform/quote/json.h"
#include "replay/script.h"

namespace records {

namespace {

// Since C++20 a u8 literal is an array of char8_t, which does not convert to std::string; reading
// its bytes through a char pointer is allowed.
const char* U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// The latest `at` a script may give, in ms (the runner's clock ends at 2^62
// ns).
constexpr std::int64_t kMaxClockMs = (std::int64_t{1} << 62) / 1'000'000;

// Checks s[from, to). An empty range or one past the end is false, so callers need no separate
// check for an empty word.
bool AllDigits(const std::string& s, std::size_t from, std::size_t to) {
  if (from >= to || to > s.size()) return false;
  for (std::size_t i = from; i < to; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// The whole string must be the number: from_chars takes no leading space or '+', and the end check
// refuses "12x". It does take a '-', so callers that want digits alone ask AllDigits first or test
// the range after. `out` may have been written even when this returns false.
template <class T>
bool ParseWhole(const std::string& s, T& out) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

// "12.345" as 12345 (ms): digits, a point and exactly three decimals.
bool ParseSeconds3(const std::string& s, std::int64_t& ms) {
  const std::size_t dot = s.find('.');
  // The point and three decimals make 4 characters: in "12.345" the point is at 2 and 6 - 2 = 4.
  // At most 12 digits before the point keep whole * 1000 below 10^15, well inside 64 bits.
  if (dot == std::string::npos || dot == 0 || s.size() - dot != 4 || dot > 12) return false;
  if (!AllDigits(s, 0, dot) || !AllDigits(s, dot + 1, s.size())) return false;
  std::int64_t whole = 0, frac = 0;
  ParseWhole(s.substr(0, dot), whole);
  ParseWhole(s.substr(dot + 1), frac);
  ms = whole * 1000 + frac;
  return true;
}

// Takes `label` then a word from `text` at `pos`: the word up to `stop`.
bool TakeField(const std::string& text, std::size_t& pos, const std::string& label,
               const std::string& stop, std::string& word) {
  // `pos` has already moved past the label when `stop` is not found, so after a false the caller
  // must give the line up and not try another field.
  if (text.compare(pos, label.size(), label) != 0) return false;
  pos += label.size();
  const std::size_t end = text.find(stop, pos);
  if (end == std::string::npos) return false;
  word = text.substr(pos, end - pos);
  pos = end + stop.size();
  return true;
}

// The results comment the recorder writes:
//   # results: 生存时间 S 秒, 活动时间 A 秒, 导弹数量 M 枚, 绝妙躲避 D次, NAME (rank N of 25)
bool ParseResults(const std::string& line, Game& game) {
  // Each field's stop text includes the separator after it, so `pos` lands exactly on the next
  // label and, after the fourth field, on the rank's name. `game` may be half filled when this
  // returns false.
  std::size_t pos = 0;
  std::string s, a, m, d;
  if (!TakeField(line, pos, U8(u8"# results: 生存时间 "), U8(u8" 秒, "), s) ||
      !TakeField(line, pos, U8(u8"活动时间 "), U8(u8" 秒, "), a) ||
      !TakeField(line, pos, U8(u8"导弹数量 "), U8(u8" 枚, "), m) ||
      !TakeField(line, pos, U8(u8"绝妙躲避 "), U8(u8"次, "), d))
    return false;
  if (!ParseSeconds3(s, game.survivalMs) || !ParseSeconds3(a, game.activeMs)) return false;
  // Nine digits at most, 999999999, fit in an int.
  if (!AllDigits(m, 0, m.size()) || m.size() > 9 || !ParseWhole(m, game.missiles)) return false;
  if (!AllDigits(d, 0, d.size()) || d.size() > 9 || !ParseWhole(d, game.dodges)) return false;
  // Searched from the end, so that a rank name may itself hold this text. A match before `pos`
  // would lie inside the fields already taken.
  const std::size_t open = line.rfind(" (rank ");
  if (open == std::string::npos || open < pos) return false;
  game.rankName = line.substr(pos, open - pos);
  const std::string tail = line.substr(open + 7);
  // Both " (rank " and " of 25)" are 7 bytes long, and the second must end the line. The recorder
  // prints RANK_COUNT here, so a change of that count must be made in this text and in the range
  // below too.
  const std::size_t of = tail.find(" of 25)");
  if (of == std::string::npos || of + 7 != tail.size()) return false;
  const std::string n = tail.substr(0, of);
  if (!AllDigits(n, 0, n.size()) || n.size() > 2 || !ParseWhole(n, game.rank)) return false;
  return game.rank >= 1 && game.rank <= 25 && !game.rankName.empty();
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian), and back.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day last. For 1970-01-01 y becomes 1969, era
  // 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 is 719468, so the result is 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, by the same March-based years. Day 0 gives era 4, doe 135080, yoe
// 369, doy 306 and mp 10, hence day 1, month 1 and, with the year carried for January, 1970.
void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

// Rounds down where C++ division rounds towards zero: -1 by 1000 gives -1, not 0. `b` must be
// positive.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0)); }

// The UTC calendar date and time of day of `s` seconds since the epoch.
struct UtcTime {
  std::int64_t year = 0;
  unsigned month = 0, day = 0;
  long long hour = 0, minute = 0, second = 0;
};

UtcTime UtcFromSeconds(std::int64_t s) {
  const std::int64_t days = FloorDiv(s, 86'400);
  // With the days rounded down, the rest is 0 to 86399 before 1970 too: second -1 is day -1 and
  // 86399, which is 23:59:59.
  const std::int64_t rest = s - days * 86'400;
  UtcTime t;
  CivilFromDays(days, t.year, t.month, t.day);
  t.hour = rest / 3600;
  t.minute = rest / 60 % 60;
  t.second = rest % 60;
  return t;
}

// Earlier date first, then the file and the game: a total order.
bool Earlier(const Entry& a, const Entry& b) {
  // std::sort does not keep the order of equal elements, so these last tie-breaks are what make
  // the tables, and the numbers given from them, the same on every run.
  if (a.game->dateMs != b.game->dateMs) return a.game->dateMs < b.game->dateMs;
  if (a.session->file != b.session->file) return a.session->file < b.session->file;
  return a.game->k < b.game->k;
}

// Compares addresses, so both entries must point into the same vector of sessions. The number `n`
// is left out, as one of the two may not have it yet.
bool SameEntry(const Entry& a, const Entry& b) {
  return a.session == b.session && a.game == b.game;
}

// The inverse of ParseSeconds3 for ms of 0 or more: 12045 gives "12.045", the remainder padded to
// three digits.
std::string Seconds3(std::int64_t ms) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld.%03lld", static_cast<long long>(ms / 1000),
                static_cast<long long>(ms % 1000));
  return buf;
}

// A session's start from its name's stamp (YYYYMMDDTHHMMSSZ), in ms.
std::int64_t StampMs(const std::string& stamp) {
  // std::stoi throws on text that is not a number, so the stamp must have the form that
  // ParseSessionName checks. The offsets skip the 'T' at 8.
  const auto n = [&](std::size_t at, std::size_t len) {
    return static_cast<unsigned>(std::stoi(stamp.substr(at, len)));
  };
  const std::int64_t days = DaysFromCivil(n(0, 4), n(4, 2), n(6, 2));
  return ((days * 24 + n(9, 2)) * 60 + n(11, 2)) * 60'000 + n(13, 2) * 1000LL;
}

std::string LocalDate(std::int64_t ms) {
  const std::time_t t = static_cast<std::time_t>(FloorDiv(ms, 1000));
  std::tm tm{};
  char buf[32];
  // A time that cannot be put in the local zone is shown in UTC instead, so there is always a date
  // to print.
  if (localtime_r(&t, &tm) == nullptr ||
      std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm) == 0)
    return IsoUtc(ms);
  return buf;
}

}  // namespace

std::string IsoUtc(std::int64_t ms) {
  // Rounded down so that the milliseconds left are 0 to 999: -1 ms is second -1 and 999, printed
  // as 1969-12-31T23:59:59.999Z.
  const std::int64_t s = FloorDiv(ms, 1000);
  const UtcTime t = UtcFromSeconds(s);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02lld:%02lld:%02lld.%03lldZ",
                static_cast<long long>(t.year), t.month, t.day, t.hour, t.minute, t.second,
                static_cast<long long>(ms - s * 1000));
  return buf;
}

std::optional<SessionName> ParseSessionName(const std::string& file) {
  // YYYYMMDDTHHMMSSZ-SEED[-N].run
  if (file.size() < 16 + 2 + 4 || !file.ends_with(".run")) return std::nullopt;
  if (!AllDigits(file, 0, 8) || file[8] != 'T' || !AllDigits(file, 9, 15) || file[15] != 'Z' ||
      file[16] != '-')
    return std::nullopt;
  SessionName name;
  name.stamp = file.substr(0, 16);
  // 17 is the stamp with its dash and 4 is ".run". From "20240102T030405Z-77-2.run" this leaves
  // "77-2": seed 77, copy 2.
  const std::string rest = file.substr(17, file.size() - 17 - 4);
  const std::size_t dash = rest.find('-');
  const std::string seed = rest.substr(0, dash);
  // Up to 18 digits fit in 64 bits. Without a second dash, substr(0, npos) has taken the whole of
  // `rest` as the seed.
  if (!AllDigits(seed, 0, seed.size()) || seed.size() > 18 || !ParseWhole(seed, name.seed))
    return std::nullopt;
  if (dash != std::string::npos) {
    // A copy number has one spelling only: no leading zero, and no "-1", since MakeSessionName
    // gives the first copy no suffix. AllDigits comes first because it refuses an empty string
    // before copy[0] is looked at.
    const std::string copy = rest.substr(dash + 1);
    if (!AllDigits(copy, 0, copy.size()) || copy.size() > 6 || copy[0] == '0' ||
        !ParseWhole(copy, name.copy) || name.copy < 2)
      return std::nullopt;
  }
  return name;
}

// Builds a name that ParseSessionName reads back. A negative seed is written as 0, because its
// minus sign would be taken for a dash between the parts.
std::string MakeSessionName(std::time_t start, std::int64_t seed, int copy) {
  const UtcTime t = UtcFromSeconds(static_cast<std::int64_t>(start));
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04lld%02u%02uT%02lld%02lld%02lldZ-%lld",
                static_cast<long long>(t.year), t.month, t.day, t.hour, t.minute, t.second,
                static_cast<long long>(seed < 0 ? 0 : seed));
  std::string name = buf;
  if (copy > 1) name += "-" + std::to_string(copy);
  return name + ".run";
}

bool Session::StartsBefore(const Session& other) const {
  // Stamps have a fixed width with the largest unit first, so comparing them as text compares the
  // times. Copies are compared as numbers, which puts 10 after 9.
  if (name.stamp != other.name.stamp) return name.stamp < other.name.stamp;
  if (name.copy != other.name.copy) return name.copy < other.name.copy;
  return file < other.file;
}

// Walks the text line by line, keeping the seed and the clock, and adds a game at each results
// comment. Only `out.games` is set, and after a false it may still hold the games read before the
// bad line. Empty text is accepted and has no games.
bool ParseRecording(const std::string& text, Session& out, std::string& reason) {
  out.games.clear();
  const script::ScriptLimits& limits = script::kReplayLimits;
  if (text.find('\0') != std::string::npos) {
    reason = "it holds a NUL byte";
    return false;
  }
  static const std::string kHeader = "# A Drovane session (";
  if (!text.empty() && text.compare(0, kHeader.size(), kHeader) != 0) {
    reason = "it does not begin as a recording of the game does";
    return false;
  }
  // `clock` is the last `at` read, 0 until there is one. The recorder writes an `at` only when the
  // time moves on, so it holds for all lines up to the next.
  std::int64_t seed = 0, clock = 0;
  bool seeded = false, initialised = false;
  long number = 0;
  std::size_t at = 0;
  const auto bad = [&](const std::string& why) {
    reason = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) {
      // Cut off: a copy is still writing it, and the replay leaves it out.
      if (text.size() - at > limits.lineBytes) return bad("longer than 4096 bytes");
      break;
    }
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    ++number;
    if (line.size() > limits.lineBytes) return bad("longer than 4096 bytes");
    // Looked for before the line is split, as this is the one comment that carries data.
    if (line.starts_with("# results:")) {
      Game game;
      if (!ParseResults(line, game)) return bad("a results comment that cannot be read");
      if (!initialised) return bad("results before init");
      // Counts results comments from 1, not games begun: the recorder writes none for a game left
      // before its results screen.
      game.k = static_cast<int>(out.games.size()) + 1;
      // The seed is the session's start in seconds and the clock the ms since, so this is when the
      // game ended: seed 1700000000 with `at 95500` gives 1700000095500. The seed's limit of 2^40
      // keeps the product far from overflow.
      game.dateMs = seed * 1000 + clock;
      out.games.push_back(game);
      continue;
    }
    const std::vector<std::string> words = script::SplitLine(line);
    // The header and other comments must come back from SplitLine without words, or they would be
    // refused below as unknown commands.
    if (words.empty()) continue;
    const std::string& cmd = words[0];
    const auto args = [&](std::size_t n) { return words.size() == n + 1; };
    std::int64_t v = 0;
    if (cmd == "seed") {
      if (!args(1) || !ParseWhole(words[1], v) || v < 0 || v > (std::int64_t{1} << 40))
        return bad("a bad seed");
      // The dates of games are worked out from the seed, so it must not change once the session
      // has begun.
      if (initialised) return bad("seed after init");
      seed = v;
      seeded = true;
    } else if (cmd == "arena") {
      if (!args(4)) return bad("a bad arena");
      // The values are only checked, not kept. Within a billion either way, a width or height is
      // at most 2000000000, which still fits in 32 signed bits.
      for (int i = 1; i <= 4; ++i)
        if (!ParseWhole(words[i], v) || v < -1'000'000'000 || v > 1'000'000'000)
          return bad("a bad arena");
    } else if (cmd == "init") {
      if (!args(0) || initialised || !seeded) return bad("init twice, or without a seed");
      initialised = true;
    } else if (cmd == "at") {
      // An equal time is accepted. As the clock begins at 0, this refuses negative times too.
      if (!args(1) || !ParseWhole(words[1], v) || v < clock || v > kMaxClockMs)
        return bad("a clock that goes back or runs past its end");
      clock = v;
    } else if (cmd == "enter" || cmd == "timer") {
      if (!initialised) return bad(cmd + " before init");
      // The conditional binds more loosely than ||, so every test after the colon belongs to
      // `timer`, whose id must fit in 32 unsigned bits.
      if (cmd == "enter" ? !args(0)
                         : !args(1) || !ParseWhole(words[1], v) || v < 0 || v > 0xffffffffLL)
        return bad("a bad " + cmd);
    } else if (cmd == "keys") {
      if (!args(1)) return bad("a bad key set");
      if (words[1] != "-") {
        for (char c : words[1])
          if (c != 'L' && c != 'R' && c != 'U' && c != 'D') return bad("a bad key set");
      }
    } else {
      // Cut to 40 bytes so that a long word does not fill the message.
      return bad("'" + cmd.substr(0, 40) + "' is not what the game records");
    }
  }
  return true;
}

// Sorts copies of one list of entries, cuts each to its size, then numbers what is left. The
// entries point into `sessions`, which must outlive the table and not be changed or moved
// meanwhile.
Table MakeTable(const std::vector<Session>& sessions) {
  Table table;
  std::vector<Entry> all;
  for (const Session& s : sessions)
    for (const Game& g : s.games) all.push_back(Entry{0, &s, &g});

  std::vector<Entry> bySurvival = all;
  std::sort(bySurvival.begin(), bySurvival.end(), [](const Entry& a, const Entry& b) {
    if (a.game->survivalMs != b.game->survivalMs) return a.game->survivalMs > b.game->survivalMs;
    return Earlier(a, b);
  });
  if (bySurvival.size() > kTableSize) bySurvival.resize(kTableSize);

  std::vector<Entry> byRank = all;
  std::sort(byRank.begin(), byRank.end(), [](const Entry& a, const Entry& b) {
    // A higher rank number counts as better; games of equal rank go by survival time.
    if (a.game->rank != b.game->rank) return a.game->rank > b.game->rank;
    if (a.game->survivalMs != b.game->survivalMs) return a.game->survivalMs > b.game->survivalMs;
    return Earlier(a, b);
  });
  if (byRank.size() > kTableSize) byRank.resize(kTableSize);

  std::vector<const Session*> recent;
  for (const Session& s : sessions) recent.push_back(&s);
  // The arguments are swapped to put the newest session first.
  std::sort(recent.begin(), recent.end(),
            [](const Session* a, const Session* b) { return b->StartsBefore(*a); });
  if (recent.size() > kRecentSessions) recent.resize(kRecentSessions);

  // One number per game, in the order the table lists them.
  const auto number = [&](Entry e) {
    // A game listed twice keeps its first number: if survival lists A, B and rank lists B, C, then
    // A is 1, B is 2 and C is 3. The search is linear, which the cuts above keep short.
    for (const Entry& seen : table.numbered)
      if (SameEntry(seen, e)) return seen;
    e.n = static_cast<int>(table.numbered.size()) + 1;
    table.numbered.push_back(e);
    return e;
  };
  for (const Entry& e : bySurvival) table.bySurvival.push_back(number(e));
  for (const Entry& e : byRank) table.byRank.push_back(number(e));
  for (const Session* s : recent)
    for (const Game& g : s->games) table.recent.push_back(number(Entry{0, s, &g}));
  // Moved only now, as the loop above still reads it.
  table.recentSessions = std::move(recent);
  return table;
}

// Names the files to remove, oldest first, until `more` further sessions fit. Sessions that the
// table shows or `keep` names are passed over, so the limits may still be exceeded when the
// candidates run out.
std::vector<std::string> Evict(const std::vector<Session>& sessions,
                               const std::vector<std::string>& keep, std::size_t more) {
  const Table table = MakeTable(sessions);
  std::set<const Session*> kept;
  for (const Entry& e : table.bySurvival) kept.insert(e.session);
  for (const Entry& e : table.byRank) kept.insert(e.session);
  for (const Session* s : table.recentSessions) kept.insert(s);
  std::uint64_t bytes = 0;
  std::vector<const Session*> candidates;
  for (const Session& s : sessions) {
    // Kept sessions count towards the total as well, though they cannot be removed.
    bytes += s.bytes;
    if (kept.count(&s) != 0 || std::find(keep.begin(), keep.end(), s.file) != keep.end()) continue;
    candidates.push_back(&s);
  }
  std::sort(candidates.begin(), candidates.end(),
            [](const Session* a, const Session* b) { return a->StartsBefore(*b); });
  std::size_t count = sessions.size();
  std::vector<std::string> out;
  for (const Session* s : candidates) {
    // Both limits must hold before it stops. If kMaxSessions were 100, then 100 sessions with
    // `more` at 1 would make one go, even with bytes to spare.
    if (count + more <= kMaxSessions && bytes <= kMaxBytes) break;
    out.push_back(s->file);
    --count;
    bytes -= s->bytes;
  }
  return out;
}

std::string FormatTable(const Table& table) {
  std::string out;
  const auto row = [&](const Entry& e) {
    const Game& g = *e.game;
    char buf[160];
    std::snprintf(buf, sizeof buf, "%4d  %-19s  %9s  %9s  %8d  %6d  ", e.n,
                  LocalDate(g.dateMs).c_str(), Seconds3(g.survivalMs).c_str(),
                  Seconds3(g.activeMs).c_str(), g.missiles, g.dodges);
    out += buf;
    // The name is added outside `buf`, so its length cannot cut the row short. It comes last also
    // because printf widths count bytes, and UTF-8 text would push later columns out of line.
    out += g.rankName + " (" + std::to_string(g.rank) + " of 25)\n";
  };
  // One of the two tables of the best games: its title, then its column
  // heading and rows, or that it has none.
  const auto best = [&](const char* title, const std::vector<Entry>& entries) {
    out += title;
    if (entries.empty())
      out += "  (no game kept yet)\n";
    else
      out += "   N  Date                  Survival     Active  Missiles  Dodges  Rank\n";
    for (const Entry& e : entries) row(e);
  };
  best("Best games by survival time\n", table.bySurvival);
  best("\nBest games by rank\n", table.byRank);
  out += "\nLast sessions\n";
  if (table.recentSessions.empty()) out += "  (none kept yet)\n";
  // One cursor runs through all the recent rows. It relies on MakeTable listing them session by
  // session in the order of recentSessions; a session without games takes no row.
  std::size_t next = 0;
  for (const Session* s : table.recentSessions) {
    out += "  " + LocalDate(StampMs(s->name.stamp)) + "  " + s->file + "  (" +
           std::to_string(s->games.size()) + (s->games.size() == 1 ? " game" : " games") + ")\n";
    for (; next < table.recent.size() && table.recent[next].session == s; ++next)
      row(table.recent[next]);
  }
  if (!table.numbered.empty()) out += "\nWatch a game again: drovane --watch N (or --watch best)\n";
  return out;
}

std::string FormatJson(const Table& table) {
  std::string out = "{";
  const auto list = [&](const char* key, const std::vector<Entry>& entries) {
    out += '"';
    out += key;
    out += "\":[";
    bool first = true;
    for (const Entry& e : entries) {
      const Game& g = *e.game;
      if (!first) out += ',';
      first = false;
      out += "{\"n\":" + std::to_string(e.n) + ",\"file\":";
      // The two texts go through AppendJsonString for escaping; the other values are digits and
      // fixed punctuation. Times are bare JSON numbers such as 12.045, and the date is UTC, unlike
      // in FormatTable.
      quote::AppendJsonString(out, "runs/" + e.session->file);
      out += ",\"game\":" + std::to_string(g.k) + ",\"date\":\"" + IsoUtc(g.dateMs) +
             "\",\"survival\":" + Seconds3(g.survivalMs) + ",\"active\":" + Seconds3(g.activeMs) +
             ",\"missiles\":" + std::to_string(g.missiles) +
             ",\"dodges\":" + std::to_string(g.dodges) + ",\"rank\":" + std::to_string(g.rank) +
             ",\"rankName\":";
      quote::AppendJsonString(out, g.rankName);
      out += '}';
    }
    out += ']';
  };
  list("bySurvival", table.bySurvival);
  out += ',';
  list("byRank", table.byRank);
  out += ',';
  list("recent", table.recent);
  out += "}\n";
  return out;
}

}  // namespace records
