// drovane-sim: runs the game simulation headless from a script and prints the
// game record after window initialisation and after every event, one JSON
// object a line.
//
//   drovane-sim [--full] [SCRIPT]      (no SCRIPT, or "-": standard input)
//   drovane-sim --help, drovane-sim --version
//
// It plays the window's part with a simulated clock in milliseconds: the
// Arena, the tick and message timers, the repaint requests, the held arrow
// keys and the calendar time.  A script error prints
// "drovane-sim: line N: what is wrong" on standard error and exits 2.
#include <charconv>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "app/cmdline.h"
#include "game/game.h"
#include "game/random.h"
#include "game/rank.h"
#include "platform/gdi/cstring.h"
#include "render/screenshot.h"
#include "res/embedded.h"

namespace {

// The calendar time that window initialisation seeds with (`seed N`).
std::time_t g_calendarSeconds = 0;
std::time_t SimCalendarTime() { return g_calendarSeconds; }

struct ScriptError {
  std::string what;
};

// The window's side, on a simulated clock.
class SimHost : public IGameHost {
 public:
  RECT GetArena() override { return arena; }
  void StartTimer(UINT nIDEvent, UINT nElapse) override {
    // A period of 0 would fall due forever at the same instant; the
    // platform's timers have a smallest period, and 1 ms stands for it here.
    const std::int64_t period = nElapse > 0 ? nElapse : 1;
    timers[nIDEvent] = Timer{true, period, now + period};
  }
  void StopTimer(UINT nIDEvent) override {
    auto it = timers.find(nIDEvent);
    if (it != timers.end()) it->second.running = false;
  }
  void RequestRepaint() override { ++repaints; }
  ArrowKeys GetArrowKeys() override { return keys; }
  std::unique_ptr<CDC> OpenClientDC() override { return std::make_unique<CDC>(); }

  // The running timer due soonest, at or before `limit` (the lower id on a
  // tie); false when none is due by then.
  bool NextDue(std::int64_t limit, UINT* id) const {
    bool found = false;
    std::int64_t best = 0;
    for (const auto& [timerId, timer] : timers) {  // ascending ids
      if (!timer.running || timer.due > limit) continue;
      if (!found || timer.due < best) {
        found = true;
        best = timer.due;
        *id = timerId;
      }
    }
    return found;
  }

  struct Timer {
    bool running = false;
    std::int64_t period = 0;
    std::int64_t due = 0;
  };

  RECT arena{0, 0, 327, 277};
  ArrowKeys keys;
  std::int64_t now = 0;
  std::uint64_t repaints = 0;
  std::map<UINT, Timer> timers;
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

std::int64_t ParseInt(const std::string& word, std::int64_t lo, std::int64_t hi,
                      const char* what) {
  std::int64_t value = 0;
  const char* first = word.data();
  const char* last = word.data() + word.size();
  const auto [end, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || end != last) throw ScriptError{"bad number '" + word + "' for " + what};
  if (value < lo || value > hi) {
    throw ScriptError{std::string(what) + " " + word + " out of range (" + std::to_string(lo) +
                      " to " + std::to_string(hi) + ")"};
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
      default: throw ScriptError{"bad key set '" + word + "' (letters of LRUD, or -)"};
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
      g_calendarSeconds = static_cast<std::time_t>(
          ParseInt(words[1], std::numeric_limits<std::int64_t>::min(),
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
      m_game.InitGame();
      m_game.PlaceStars(m_host.GetArena());
      Emit("init");
    } else if (cmd == "keys") {
      Arguments(words, 1);
      m_host.keys = ParseKeys(words[1]);
    } else if (cmd == "enter") {
      Arguments(words, 0);
      RequireInit(cmd);
      m_game.EnterCommand();
      Emit("enter");
    } else if (cmd == "wait") {
      Arguments(words, 1);
      Wait(ParseInt(words[1], 0, kMaxWait, "wait"));
    } else if (cmd == "timer") {
      Arguments(words, 1);
      RequireInit(cmd);
      TimerEvent(static_cast<UINT>(ParseInt(words[1], 0, std::numeric_limits<UINT>::max(), "timer")));
    } else if (cmd == "shot") {
      // The frame a repaint would show now, at the current Arena, as a PNG.
      Arguments(words, 1);
      RequireInit(cmd);
      std::string reason;
      if (!SaveScreenshot(m_game, m_host.GetArena(), words[1], &reason))
        throw ScriptError{"cannot write " + words[1] + ": " + reason};
    } else {
      throw ScriptError{"unknown command '" + cmd + "'"};
    }
  }

 private:
  // A wait of up to about 31 years of simulated time.
  static constexpr std::int64_t kMaxWait = std::int64_t{1} << 40;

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

  void Wait(std::int64_t ms) {
    if (ms > std::numeric_limits<std::int64_t>::max() - m_host.now) {
      throw ScriptError{"wait takes the clock out of range"};
    }
    const std::int64_t end = m_host.now + ms;
    UINT id = 0;
    while (m_host.NextDue(end, &id)) {
      SimHost::Timer& timer = m_host.timers[id];
      m_host.now = timer.due;
      timer.due += timer.period;
      TimerEvent(id);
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
    AppendInt(o, m_host.now);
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
    std::fwrite(o.data(), 1, o.size(), stdout);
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
     [](SimOptions& o, std::string_view) { o.full = true; return std::string(); }},
    {'h', "help", nullptr, "print this help and exit",
     [](SimOptions& o, std::string_view) { o.help = true; return std::string(); }},
    {'V', "version", nullptr, "print the version and exit",
     [](SimOptions& o, std::string_view) { o.version = true; return std::string(); }},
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
    if (std::fflush(stdout) != 0) {
      std::fputs("drovane-sim: cannot write to standard output\n", stderr);
      return 1;
    }
    return 0;
  }
  const bool full = options.full;
  const char* path = parsed.operands.empty() ? nullptr : parsed.operands[0].c_str();

  std::ifstream file;
  std::istream* in = &std::cin;
  if (path != nullptr && std::string(path) != "-") {
    file.open(path);
    if (!file) {
      std::fprintf(stderr, "drovane-sim: cannot open %s\n", path);
      return 2;
    }
    in = &file;
  }

  DrovaneInstallResources();
  game_random::SetCalendarTimeSource(SimCalendarTime);

  auto sim = std::make_unique<Sim>(full);
  std::string line;
  long lineNo = 0;
  while (std::getline(*in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> words = SplitLine(line);
    if (words.empty()) continue;
    try {
      sim->Command(words);
    } catch (const ScriptError& e) {
      std::fflush(stdout);
      std::fprintf(stderr, "drovane-sim: line %ld: %s\n", lineNo, e.what.c_str());
      return 2;
    }
  }
  if (in->bad()) {
    std::fflush(stdout);
    std::fprintf(stderr, "drovane-sim: cannot read the script\n");
    return 2;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
