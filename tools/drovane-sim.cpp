// drovane-sim: runs the game simulation headless from a script and prints the
// game record after window initialisation and after every event, one JSON
// object a line.
//
//   drovane-sim [--full] [SCRIPT]      (no SCRIPT, or "-": standard input)
//   drovane-sim --help, drovane-sim --version
//
// It plays the window's part on a simulated clock: the Arena, the tick and
// message timers (the window's own timer queue), the repaint requests, the
// held arrow keys and the calendar time.  A script error prints
// "drovane-sim: line N: what is wrong" on standard error and exits 2; a
// script that cannot be read exits 2 as well; output that cannot be written
// ends with "drovane-sim: cannot write the output: REASON" and exit 1.
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "app/cmdline.h"
#include "app/fonts.h"
#include "game/game.h"
#include "game/random.h"
#include "game/rank.h"
#include "platform/gdi/cstring.h"
#include "platform/timer/timer_queue.h"
#include "render/screenshot.h"
#include "res/embedded.h"
#include "res/resource.h"

namespace {

// The calendar time that window initialisation seeds with (`seed N`).
std::time_t g_calendarSeconds = 0;
std::time_t SimCalendarTime() { return g_calendarSeconds; }

struct ScriptError {
  std::string what;
};

// Standard output failed; `error` is the errno of the failed write.
struct OutputError {
  int error;
};

// A word of the script as a message shows it: its first kShownBytes bytes,
// then "..." when there is more; a byte outside printable ASCII as an escape
// (\x00, \xef\xbb\xbf), and a backslash as \\.
constexpr std::size_t kShownBytes = 40;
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

// The window's side, on a simulated clock in nanoseconds (whole
// milliseconds in practice), with the window's timer queue.
class SimHost : public IGameHost {
 public:
  RECT GetArena() override { return arena; }
  void StartTimer(UINT nIDEvent, UINT nElapse) override {
    timers.Set(nullptr, nIDEvent, nElapse, now);
  }
  void StopTimer(UINT nIDEvent) override { timers.Kill(nullptr, nIDEvent); }
  void RequestRepaint() override { ++repaints; }
  ArrowKeys GetArrowKeys() override { return keys; }
  std::unique_ptr<CDC> OpenClientDC() override { return std::make_unique<CDC>(); }

  RECT arena{0, 0, 327, 277};
  ArrowKeys keys;
  timerq::TimePoint now = 0;
  std::uint64_t repaints = 0;
  timerq::TimerQueue timers;
};

void AppendJsonString(std::string& out, const std::string& utf8) {
  out += '"';
  for (unsigned char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

// Doubles as they read back bit for bit.
void AppendDouble(std::string& out, double d) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", d);
  out += buf;
}

void AppendInt(std::string& out, std::int64_t n) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%" PRId64, n);
  out += buf;
}

// A JSON array of numbers: doubles bit for bit, integers as they are.
template <typename... Values>
void AppendArray(std::string& out, Values... values) {
  out += '[';
  bool first = true;
  const auto one = [&](auto v) {
    if (!first) out += ',';
    first = false;
    if constexpr (std::is_floating_point_v<decltype(v)>) {
      AppendDouble(out, v);
    } else {
      AppendInt(out, static_cast<std::int64_t>(v));
    }
  };
  (one(values), ...);
  out += ']';
}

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

// Arena coordinates are kept within a billion so that the game's integer
// sums and differences of two of them stay within an int.
constexpr std::int64_t kCoordLimit = 1000000000;

class Sim {
 public:
  explicit Sim(bool full) : m_full(full) {}

  // One script line, already split into words (the first is the command).
  void Command(const std::vector<std::string>& words) {
    const std::string& cmd = words[0];
    if (cmd == "seed") {
      Arguments(words, 1);
      g_calendarSeconds =
          static_cast<std::time_t>(ParseInt(words[1], std::numeric_limits<std::int64_t>::min(),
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
      m_game.InitGame(m_host.GetArena());
      Emit("init");
    } else if (cmd == "keys") {
      Arguments(words, 1);
      m_host.keys = ParseKeys(words[1]);
    } else if (cmd == "enter") {
      Arguments(words, 0);
      RequireInit(cmd);
      if (!m_game.EnterCommand()) {
        throw ScriptError{"the ship's sprite sheet (bitmap resource " + std::to_string(IDB_SHIP) +
                          ") will not load: no game can start"};
      }
      Emit("enter");
    } else if (cmd == "wait") {
      Arguments(words, 1);
      Wait(ParseInt(words[1], 0, kMaxWait, "wait"), words[1]);
    } else if (cmd == "timer") {
      Arguments(words, 1);
      RequireInit(cmd);
      TimerEvent(
          static_cast<UINT>(ParseInt(words[1], 0, std::numeric_limits<UINT>::max(), "timer")));
    } else if (cmd == "shot") {
      // The frame a repaint would show now, at the current Arena, as a PNG.
      Arguments(words, 1);
      RequireInit(cmd);
      if (words[1] == "-") {
        throw ScriptError{
            "shot does not write to standard output, which carries the trace: "
            "name a file (./- for one named -)"};
      }
      std::string reason;
      if (!SaveScreenshot(m_game, m_host.GetArena(), words[1], &reason))
        throw ScriptError{"cannot write " + Shown(words[1]) + ": " + reason};
    } else {
      throw ScriptError{"unknown command '" + Shown(cmd) + "'"};
    }
  }

 private:
  // A wait of up to about 35 years of simulated time, ...
  static constexpr std::int64_t kMaxWait = std::int64_t{1} << 40;
  // ... on a clock that runs up to 2^62 ns (about 146 years), far enough
  // from the end of its type that no due time can overflow it ...
  static constexpr timerq::TimePoint kClockLimit = timerq::TimePoint{1} << 62;
  // ... and delivering at most this many timer events (8 hours of ticks),
  // so that no accepted script runs away.
  static constexpr std::uint64_t kMaxWaitEvents = 1'000'000;

  static void Arguments(const std::vector<std::string>& words, std::size_t n) {
    if (words.size() != n + 1) {
      throw ScriptError{words[0] + " takes " + std::to_string(n) +
                        (n == 1 ? " argument" : " arguments") + ", not " +
                        std::to_string(words.size() - 1)};
    }
  }

  void RequireInit(const std::string& cmd) const {
    if (!m_initialised) throw ScriptError{cmd + " before init"};
  }

  // Every timer due within the wait fires at its due time, by the timer
  // queue's rules; the simulated clock never falls behind.
  void Wait(std::int64_t ms, const std::string& word) {
    if (ms > (kClockLimit - m_host.now) / timerq::kNanosPerMs) {
      throw ScriptError{"wait " + Shown(word) + " takes the clock past its end (2^62 ns)"};
    }
    const timerq::TimePoint end = m_host.now + ms * timerq::kNanosPerMs;
    std::uint64_t events = 0;
    for (;;) {
      const std::optional<timerq::TimePoint> due = m_host.timers.NextDue();
      if (!due || *due > end) break;
      if (events == kMaxWaitEvents) {
        throw ScriptError{"wait " + Shown(word) + " would deliver more than " +
                          std::to_string(kMaxWaitEvents) +
                          " timer events, the most one wait may deliver"};
      }
      m_host.now = *due;
      const std::optional<timerq::TimerName> timer = m_host.timers.TakeDue(m_host.now);
      ++events;
      TimerEvent(static_cast<UINT>(timer->id));
    }
    m_host.now = end;
  }

  void TimerEvent(UINT id) {
    m_game.GameTimer(id);
    Emit(id == TIMER_TICK ? "tick" : id == TIMER_MESSAGE ? "message" : "timer");
  }

  void Emit(const char* event) {
    const CGame& g = m_game;
    std::string& o = m_line;
    o.clear();
    o += "{\"t\":";
    AppendInt(o, m_host.now / timerq::kNanosPerMs);
    o += ",\"event\":\"";
    o += event;
    o += "\",\"state\":";
    AppendInt(o, g.m_nState);
    o += ",\"live\":";
    AppendDouble(o, g.m_dLiveTime);
    o += ",\"active\":";
    AppendDouble(o, g.m_dActiveTime);
    o += ",\"launched\":";
    AppendInt(o, g.m_nMissileCount);
    o += ",\"dodges\":";
    AppendInt(o, g.m_nDodgeCount);
    o += ",\"left\":";
    AppendJsonString(o, GbkToUtf8(g.m_strLeftMsg.str()));
    o += ",\"right\":";
    AppendJsonString(o, GbkToUtf8(g.m_strRightMsg.str()));
    o += ",\"rank\":";
    AppendInt(o, EvaluateRank(g.m_nDodgeCount, g.m_dLiveTime));
    o += ",\"repaints\":";
    AppendInt(o, static_cast<std::int64_t>(m_host.repaints));
    o += ",\"ship\":";
    AppendArray(o, g.m_ship.x, g.m_ship.y, g.m_ship.vx, g.m_ship.vy, g.m_ship.GetFrame());
    if (m_full) {
      o += ",\"missiles\":[";
      for (int i = 0; i < MISSILE_COUNT; ++i) {
        const CMissile& m = g.m_missiles[i];
        if (i > 0) o += ',';
        AppendArray(o, m.x, m.y, m.vx, m.vy, m.kind, m.active, m.guideTicks);
      }
      o += "],\"stars\":[";
      for (int i = 0; i < STAR_COUNT; ++i) {
        const CStar& s = g.m_stars[i];
        if (i > 0) o += ',';
        AppendArray(o, s.x, s.y, s.vy, s.color);
      }
      o += ']';
    }
    o += "}\n";
    if (std::fwrite(o.data(), 1, o.size(), stdout) != o.size()) throw OutputError{errno};
  }

  bool m_full;
  bool m_initialised = false;
  SimHost m_host;
  CGame m_game{m_host};
  std::string m_line;
};

// The words of a line; a word beginning with '#' starts a comment.
std::vector<std::string> SplitLine(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string word;
  while (in >> word) {
    if (word[0] == '#') break;
    words.push_back(word);
  }
  return words;
}

struct SimOptions {
  bool full = false;
  bool help = false;
  bool version = false;
};

const cmdline::Option<SimOptions> kSimOptions[] = {
    {'\0', "full", nullptr, "print every missile and star in each line of the trace",
     [](SimOptions& o, std::string_view) {
       o.full = true;
       return std::string();
     }},
    {'h', "help", nullptr, "print this help and exit",
     [](SimOptions& o, std::string_view) {
       o.help = true;
       return std::string();
     }},
    {'V', "version", nullptr, "print the version and exit",
     [](SimOptions& o, std::string_view) {
       o.version = true;
       return std::string();
     }},
};

void PrintHelp() {
  std::fputs(
      "Usage: drovane-sim [OPTION]... [SCRIPT]\n"
      "Runs Drovane's game headless from a script (a file, or standard input when\n"
      "SCRIPT is missing or -) on a simulated clock, and prints the game record as\n"
      "one JSON line after every event.\n"
      "\n"
      "Options:\n",
      stdout);
  std::fputs(cmdline::Help(std::span(kSimOptions)).c_str(), stdout);
  std::fputs(
      "\n"
      "Script commands, one a line (# starts a comment):\n"
      "  seed N             the calendar time window initialisation seeds with\n"
      "  arena L T R B      the client rectangle (default 0 0 327 277)\n"
      "  init               window initialisation: seed, title screen, stars\n"
      "  enter              the Enter key\n"
      "  keys LRUD          hold these arrows (- for none)\n"
      "  wait MS            let MS milliseconds pass; due timers fire\n"
      "  timer ID           deliver one timer event at once\n"
      "  shot FILE.png      write the frame a repaint would draw\n"
      "\n"
      "A script error prints 'drovane-sim: line N: ...' and exits 2.\n"
      "The manual: man drovane-sim.\n",
      stdout);
}

// The script's lines, one at a time as they come (NUL bytes included),
// with a read error told apart from the end.
class LineReader {
 public:
  explicit LineReader(std::FILE* in) : m_in(in) {}
  ~LineReader() { std::free(m_buffer); }
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The next line, without its '\n'; false at the end or on a read error.
  bool Next(std::string& line) {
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
  // The errno of a failed read, or 0.
  int Error() const { return m_error; }

 private:
  std::FILE* m_in;
  char* m_buffer = nullptr;
  std::size_t m_capacity = 0;
  int m_error = 0;
};

int OutputFailed(int error) {
  std::fprintf(stderr, "drovane-sim: cannot write the output: %s\n", std::strerror(error));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  SimOptions options;
  cmdline::Parsed parsed = cmdline::Parse(std::span(kSimOptions), argc, argv, options);
  if (parsed.ok && parsed.operands.size() > 1) {
    parsed.ok = false;
    parsed.error = "unexpected argument '" + parsed.operands[1] + "'";
  }
  if (!parsed.ok) {
    std::fprintf(stderr, "drovane-sim: %s\nTry 'drovane-sim --help'.\n", parsed.error.c_str());
    return 2;
  }
  if (options.help || options.version) {
    if (options.help) {
      PrintHelp();
    } else {
      DrovaneInstallResources();
      std::printf("drovane-sim (%s)\n", DrovaneVersionLine().c_str());
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) return OutputFailed(errno);
    return 0;
  }
  const bool full = options.full;
  const char* path = parsed.operands.empty() ? nullptr : parsed.operands[0].c_str();

  std::FILE* in = stdin;
  std::string name = "standard input";
  if (path != nullptr && std::string(path) != "-") {
    in = std::fopen(path, "rb");
    if (in == nullptr) {
      std::fprintf(stderr, "drovane-sim: cannot open %s\n", path);
      return 2;
    }
    name = path;
  }

  DrovaneInstallResources();
  DrovaneInstallFontCheck();
  game_random::SetCalendarTimeSource(SimCalendarTime);

  auto sim = std::make_unique<Sim>(full);
  auto reader = std::make_unique<LineReader>(in);
  std::string line;
  long lineNo = 0;
  try {
    while (reader->Next(line)) {
      ++lineNo;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::vector<std::string> words = SplitLine(line);
      if (words.empty()) continue;
      try {
        sim->Command(words);
      } catch (const ScriptError& e) {
        const bool flushed = std::fflush(stdout) == 0;
        const int error = errno;
        std::fprintf(stderr, "drovane-sim: line %ld: %s\n", lineNo, e.what.c_str());
        return flushed ? 2 : OutputFailed(error);
      }
    }
  } catch (const OutputError& e) {
    return OutputFailed(e.error);
  }
  if (reader->Error() != 0) {
    const bool flushed = std::fflush(stdout) == 0;
    const int error = errno;
    std::fprintf(stderr, "drovane-sim: cannot read %s: %s\n", name.c_str(),
                 std::strerror(reader->Error()));
    return flushed ? 2 : OutputFailed(error);
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) return OutputFailed(errno);
  return 0;
}
