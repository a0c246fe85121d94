#include "replay/script.h"

#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "game/random.h"
#include "render/screenshot.h"
#include "res/resource.h"

namespace script {

namespace {

// True for a relative path none of whose components is "..".
bool IsPathBelowHere(const std::string& path) {
  if (path.empty() || path[0] == '/') return false;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

// The calendar time that window initialisation reads: the script's seed.
std::time_t g_calendarSeconds = 0;
std::time_t ScriptCalendarTime() { return g_calendarSeconds; }

constexpr std::size_t kShownBytes = 40;

// A wait of up to about 35 years of simulated time ...
constexpr std::int64_t kMaxWait = std::int64_t{1} << 40;
// ... delivering at most this many timer events (8 hours of ticks), so that
// no accepted script runs away.
constexpr std::uint64_t kMaxWaitEvents = 1'000'000;
// Arena coordinates are kept within a billion so that the game's integer
// sums and differences of two of them stay within an int.
constexpr std::int64_t kCoordLimit = 1000000000;

std::int64_t ParseInt(const std::string& word, std::int64_t lo, std::int64_t hi, const char* what) {
  std::int64_t value = 0;
  const char* first = word.data();
  const char* last = word.data() + word.size();
  const auto [end, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || end != last) {
    throw ScriptError{"bad number '" + Shown(word) + "' for " + what};
  }
  if (value < lo || value > hi) {
    throw ScriptError{std::string(what) + " " + Shown(word) + " out of range (" +
                      std::to_string(lo) + " to " + std::to_string(hi) + ")"};
  }
  return value;
}

ArrowKeys ParseKeys(const std::string& word) {
  ArrowKeys keys;
  if (word == "-") return keys;
  for (char c : word) {
    switch (c) {
      case 'L': keys.left = true; break;
      case 'R': keys.right = true; break;
      case 'U': keys.up = true; break;
      case 'D': keys.down = true; break;
      default: throw ScriptError{"bad key set '" + Shown(word) + "' (letters of LRUD, or -)"};
    }
  }
  return keys;
}

void Arguments(const std::vector<std::string>& words, std::size_t n) {
  if (words.size() != n + 1) {
    throw ScriptError{words[0] + " takes " + std::to_string(n) +
                      (n == 1 ? " argument" : " arguments") + ", not " +
                      std::to_string(words.size() - 1)};
  }
}

}  // namespace

std::string Shown(const std::string& word) {
  std::string out;
  const std::size_t n = std::min(word.size(), kShownBytes);
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(word[i]);
    if (c == '\\') {
      out += "\\\\";
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    }
  }
  if (word.size() > n) out += "...";
  return out;
}

std::vector<std::string> SplitLine(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string word;
  while (in >> word) {
    if (word[0] == '#') break;
    words.push_back(word);
  }
  return words;
}

Runner::Runner(CGame& game, ScriptHost& host, EventSink* sink, bool shots)
    : m_game(game), m_host(host), m_sink(sink), m_shots(shots) {}

void Runner::Start(const std::vector<std::string>& words) {
  const std::string& cmd = words[0];
  m_goal = m_host.now;
  m_fires = false;
  m_events = 0;
  auto requireInit = [&] {
    if (!m_initialised) throw ScriptError{cmd + " before init"};
  };
  if (cmd == "seed") {
    Arguments(words, 1);
    m_seed = static_cast<std::time_t>(ParseInt(words[1], std::numeric_limits<std::int64_t>::min(),
                                               std::numeric_limits<std::int64_t>::max(), "seed"));
  } else if (cmd == "arena") {
    Arguments(words, 4);
    RECT rc;
    rc.left = static_cast<LONG>(ParseInt(words[1], -kCoordLimit, kCoordLimit, "arena left"));
    rc.top = static_cast<LONG>(ParseInt(words[2], -kCoordLimit, kCoordLimit, "arena top"));
    rc.right = static_cast<LONG>(ParseInt(words[3], -kCoordLimit, kCoordLimit, "arena right"));
    rc.bottom = static_cast<LONG>(ParseInt(words[4], -kCoordLimit, kCoordLimit, "arena bottom"));
    m_host.arena = rc;
  } else if (cmd == "init") {
    Arguments(words, 0);
    if (m_initialised) throw ScriptError{"init given twice"};
    m_initialised = true;
    g_calendarSeconds = m_seed;
    game_random::SetCalendarTimeSource(ScriptCalendarTime);
    m_game.InitGame(m_host.GetArena());
    if (m_sink) m_sink->Event(EventSink::Kind::Init, 0);
  } else if (cmd == "keys") {
    Arguments(words, 1);
    m_host.keys = ParseKeys(words[1]);
  } else if (cmd == "enter") {
    Arguments(words, 0);
    requireInit();
    if (!m_game.EnterCommand()) {
      throw ScriptError{"the ship's sprite sheet (bitmap resource " + std::to_string(IDB_SHIP) +
                        ") will not load: no game can start"};
    }
    if (m_sink) m_sink->Event(EventSink::Kind::Enter, 0);
  } else if (cmd == "wait") {
    Arguments(words, 1);
    const std::int64_t ms = ParseInt(words[1], 0, kMaxWait, "wait");
    if (ms > (kClockLimit - m_host.now) / timerq::kNanosPerMs) {
      throw ScriptError{"wait " + Shown(words[1]) + " takes the clock past its end (2^62 ns)"};
    }
    m_goal = m_host.now + ms * timerq::kNanosPerMs;
    m_fires = true;
    m_word = words[1];
  } else if (cmd == "at") {
    // The clock set to a time since the start, no timer firing on the way:
    // a recording's own timer lines drive the game.
    Arguments(words, 1);
    const std::int64_t ms = ParseInt(words[1], 0, kClockLimit / timerq::kNanosPerMs, "at");
    const timerq::TimePoint goal = ms * timerq::kNanosPerMs;
    if (goal < m_host.now) {
      throw ScriptError{"at " + Shown(words[1]) + " is before the clock (" +
                        std::to_string(m_host.now / timerq::kNanosPerMs) + " ms)"};
    }
    m_goal = goal;
  } else if (cmd == "timer") {
    Arguments(words, 1);
    requireInit();
    TimerEvent(static_cast<UINT>(ParseInt(words[1], 0, std::numeric_limits<UINT>::max(), "timer")));
  } else if (cmd == "shot") {
    // The frame a repaint would show now, at the current Arena, as a PNG.
    Arguments(words, 1);
    requireInit();
    if (words[1] == "-") {
      throw ScriptError{
          "shot does not write to standard output, which carries the trace: "
          "name a file (./- for one named -)"};
    }
    // A script may come from someone else (a shared recording): its pictures
    // go only below the current directory, never over a file elsewhere.
    if (!IsPathBelowHere(words[1])) {
      throw ScriptError{"shot writes only below the current directory (no leading /, no ..): '" +
                        Shown(words[1]) + "'"};
    }
    std::string reason;
    if (m_shots && !SaveScreenshot(m_game, m_host.GetArena(), words[1], &reason))
      throw ScriptError{"cannot write " + Shown(words[1]) + ": " + reason};
  } else {
    throw ScriptError{"unknown command '" + Shown(cmd) + "'"};
  }
}

bool Runner::Advance(timerq::TimePoint limit) {
  const timerq::TimePoint end = std::min(limit, m_goal);
  if (m_fires) {
    // Every timer due by then fires at its due time, by the timer queue's
    // rules; one that fell due during an `at` fires once, late.
    for (;;) {
      const std::optional<timerq::TimePoint> due = m_host.timers.NextDue();
      if (!due || *due > end) break;
      if (m_events == kMaxWaitEvents) {
        throw ScriptError{"wait " + Shown(m_word) + " would deliver more than " +
                          std::to_string(kMaxWaitEvents) +
                          " timer events, the most one wait may deliver"};
      }
      m_host.now = std::max(m_host.now, *due);
      const std::optional<timerq::TimerName> timer = m_host.timers.TakeDue(m_host.now);
      ++m_events;
      TimerEvent(static_cast<UINT>(timer->id));
    }
  }
  m_host.now = std::max(m_host.now, end);
  return m_host.now >= m_goal;
}

std::optional<timerq::TimePoint> Runner::NextStop() const {
  if (m_host.now >= m_goal) return std::nullopt;
  if (m_fires) {
    const std::optional<timerq::TimePoint> due = m_host.timers.NextDue();
    if (due && *due < m_goal) return std::max(*due, m_host.now);
  }
  return m_goal;
}

void Runner::TimerEvent(UINT id) {
  m_game.GameTimer(id);
  if (m_sink) m_sink->Event(EventSink::Kind::Timer, id);
}

LineReader::~LineReader() { std::free(m_buffer); }

void StoredScript::Add(long number, const std::string& line) {
  m_lines.push_back(Entry{m_text.size(), line.size(), number});
  m_text += line;
}

bool LineReader::Next(std::string& line) {
  if (m_limit > 0) {
    line.clear();
    errno = 0;
    for (int c; (c = getc_unlocked(m_in)) != EOF;) {
      if (c == '\n') return true;
      if (line.size() == m_limit) {
        m_tooLong = true;
        return false;
      }
      line += static_cast<char>(c);
    }
    if (std::ferror(m_in)) {
      m_error = errno != 0 ? errno : EIO;
      return false;
    }
    return !line.empty();
  }
  errno = 0;
  const ssize_t n = ::getline(&m_buffer, &m_capacity, m_in);
  if (n < 0) {
    if (std::ferror(m_in)) m_error = errno != 0 ? errno : EIO;
    return false;
  }
  line.assign(m_buffer, static_cast<std::size_t>(n));
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return true;
}

}  // namespace script
