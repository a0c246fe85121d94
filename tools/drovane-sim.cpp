// drovane-sim: runs the game simulation headless from a script and prints the
// game record after window initialisation and after every event, one JSON
// object a line.
//
//   drovane-sim [--full] [--record FILE] [--game K] [SCRIPT]   (no SCRIPT, or "-": standard input)
//   drovane-sim --help, drovane-sim --version
//
// It plays the window's part on a simulated clock: the Arena, the tick and
// message timers (the window's own timer queue), the repaint requests, the
// held arrow keys and the calendar time.  The script language and its runner
// are replay/'s, shared with the program's --replay; with --record, what the
// game receives is written down as the program's --record writes it; with
// --game K the trace is that of game K alone, as drovane --replay --game K
// shows it (the script is read whole first, to find the game).  A script error prints
// "drovane-sim: line N: what is wrong" on standard error and exits 2; a
// script that cannot be read exits 2 as well; output that cannot be written
// ends with "drovane-sim: cannot write the output: REASON" and exit 1.
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "app/cmdline.h"
#include "app/fonts.h"
#include "app/texts.h"
#include "game/game.h"
#include "game/rank.h"
#include "platform/gdi/cstring.h"
#include "platform/quote/json.h"
#include "platform/quote/shown.h"
#include "platform/timer/timer_queue.h"
#include "replay/games.h"
#include "replay/recorder.h"
#include "replay/script.h"
#include "res/embedded.h"

namespace {

// Standard output failed; `error` is the errno of the failed write.
struct OutputError {
  int error;
};

// Doubles as they read back bit for bit: what printf's "%.17g" writes, by
// std::to_chars where the C++ library has it for doubles (several times
// quicker, and the same to the byte), else by snprintf.
void AppendDouble(std::string& out, double d) {
  char buf[40];
#if defined(__cpp_lib_to_chars)
  const char* end = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 17).ptr;
#else
  const char* end = buf + std::snprintf(buf, sizeof buf, "%.17g", d);
#endif
  out.append(buf, static_cast<std::size_t>(end - buf));
}

void AppendInt(std::string& out, std::int64_t n) {
  char buf[24];
  const auto end = std::to_chars(buf, buf + sizeof buf, n).ptr;
  out.append(buf, static_cast<std::size_t>(end - buf));
}

// A status text as a JSON string.  The texts change a few times a game and
// are printed every tick, so the last one's conversion is kept.
class StatusText {
 public:
  void Append(std::string& out, const CString& text) {
    if (!m_valid || text.str() != m_gbk) {
      m_gbk = text.str();
      m_json.clear();
      quote::AppendJsonString(m_json, GbkToUtf8(m_gbk));
      m_valid = true;
    }
    out += m_json;
  }

 private:
  bool m_valid = false;
  std::string m_gbk;
  std::string m_json;
};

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

// Runs the script's lines on the game and prints the record after every
// event; with a recorder, the game is served through it and it is told of
// every event too.
class Sim : public script::EventSink {
 public:
  Sim(bool full, script::Recorder* recorder)
      : m_full(full), m_recorder(recorder), m_runner(m_game, m_host, this) {
    if (m_recorder) m_recorder->Attach(m_host);
  }

  // Reads and runs the script; drovane-sim bounds only its lines.
  script::RunEnd Run(std::FILE* in) {
    return script::RunScript(in, m_runner, script::ScriptLimits{});
  }

  // Runs the lines of a script read whole, printing the events of `game`
  // alone and stopping with its results.
  script::RunEnd RunGame(script::StoredScript& lines, const script::GameSpan& game) {
    m_watch = game;
    m_runner.StopAfter(game.endEvent);
    script::RunEnd end;
    std::vector<std::string> words;
    while (m_runner.Events() < game.endEvent && lines.Next(words, end.line)) {
      try {
        m_runner.Run(words);
      } catch (const script::ScriptError& e) {
        end.kind = script::RunEnd::Kind::Refused;
        end.what = e.what;
        return end;
      }
    }
    end.line = 0;
    return end;
  }

 private:
  void Event(Kind kind, UINT id) override {
    const std::int64_t ms = m_host.now / timerq::kNanosPerMs;
    const std::uint64_t n = m_runner.Events();
    m_quiet = m_watch && (n < m_watch->startEvent || n > m_watch->endEvent);
    switch (kind) {
      case Kind::Init:
        if (m_recorder) m_recorder->Init(m_runner.Seed(), m_host.arena, ms, m_game);
        Emit("init");
        break;
      case Kind::Enter:
        if (m_recorder) m_recorder->Enter(ms, m_game);
        Emit("enter");
        break;
      case Kind::Timer:
        if (m_recorder) m_recorder->Timer(id, ms, m_game);
        Emit(id == TIMER_TICK ? "tick" : id == TIMER_MESSAGE ? "message" : "timer");
        break;
    }
  }

  void Emit(const char* event) {
    if (m_quiet) return;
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
    m_left.Append(o, g.m_strLeftMsg);
    o += ",\"right\":";
    m_right.Append(o, g.m_strRightMsg);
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
  script::Recorder* m_recorder;
  script::ScriptHost m_host;
  CGame m_game{m_recorder ? static_cast<IGameHost&>(*m_recorder) : m_host};
  script::Runner m_runner;
  std::string m_line;
  StatusText m_left;
  StatusText m_right;
  std::optional<script::GameSpan> m_watch;
  bool m_quiet = false;
};

// Reads the whole script and runs it once without a trace, to find game K
// in it.  Errors as the traced run would meet them (but a shot's).
script::RunEnd FindGameInScript(std::FILE* in, int k, script::StoredScript& lines,
                                std::optional<script::WatchedGame>& watched) {
  script::ScriptHost host;
  auto game = std::make_unique<CGame>(host);
  script::GameFinder finder(*game);
  script::Runner runner(*game, host, &finder, false);
  script::RunEnd end = script::RunScript(in, runner, script::ScriptLimits{}, &lines);
  if (end.kind == script::RunEnd::Kind::Done) {
    std::string error;
    watched = script::FindGame(finder, k, error);
    if (!watched) {
      end.kind = script::RunEnd::Kind::Refused;
      end.line = 0;
      end.what = error;
    }
  }
  return end;
}

struct SimOptions {
  bool full = false;
  std::string record;
  int game = 0;
  bool help = false;
  bool version = false;
};

const cmdline::Option<SimOptions> kSimOptions[] = {
    {'\0', "full", nullptr, "print every missile and star in each line of the trace",
     cmdline::Switch<SimOptions, &SimOptions::full>},
    {'\0', "record", "FILE", "write what the game receives to FILE, as a script that replays it",
     cmdline::FileName<SimOptions, &SimOptions::record>},
    {'\0', "game", "K",
     "trace game K of the script alone, as drovane --replay FILE --game K plays it",
     [](SimOptions& o, std::string_view v) -> std::string {
       int k = 0;
       const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), k);
       if (ec != std::errc() || end != v.data() + v.size() || k < 1)
         return "a whole number, 1 or more";
       o.game = k;
       return "";
     }},
    {'h', "help", nullptr, "print this help and exit",
     cmdline::Switch<SimOptions, &SimOptions::help>},
    {'V', "version", nullptr, "print the version and exit",
     cmdline::Switch<SimOptions, &SimOptions::version>},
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
      "  at MS              set the clock to MS ms from the start; no timer fires\n"
      "  timer ID           deliver one timer event at once\n"
      "  shot FILE.png      write the frame a repaint would draw\n"
      "\n"
      "A script error prints 'drovane-sim: line N: ...' and exits 2.\n"
      "The manual: man drovane-sim.\n",
      stdout);
}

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
    std::fprintf(stderr, "drovane-sim: %s\nTry 'drovane-sim --help'.\n",
                 quote::Escaped(parsed.error).c_str());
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
      std::fprintf(stderr, "drovane-sim: cannot open %s\n", quote::Escaped(path).c_str());
      return 2;
    }
    name = path;
  }

  DrovaneInstallResources();
  DrovaneInstallFontCheck(DrovaneFrameCharacters(), "drovane-sim");

  // The recording: created before anything runs, and never over the script.
  std::unique_ptr<script::Recorder> recorder;
  if (!options.record.empty()) {
    struct stat inStat {};
    struct stat outStat {};
    if (::fstat(fileno(in), &inStat) == 0 && S_ISREG(inStat.st_mode) &&
        ::stat(options.record.c_str(), &outStat) == 0 && inStat.st_dev == outStat.st_dev &&
        inStat.st_ino == outStat.st_ino) {
      std::fprintf(stderr, "drovane-sim: cannot record to %s: it is the script being read\n",
                   quote::Escaped(options.record).c_str());
      return 1;
    }
    int error = 0;
    script::Recorder::Output out;
    if (!script::Recorder::Open(options.record, out, error)) {
      std::fprintf(stderr, "drovane-sim: cannot record to %s: %s\n",
                   quote::Escaped(options.record).c_str(), std::strerror(error));
      return 1;
    }
    recorder = std::make_unique<script::Recorder>(std::move(out), "drovane-sim", stderr);
  }

  auto sim = std::make_unique<Sim>(full, recorder.get());
  script::RunEnd end;
  try {
    if (options.game > 0) {
      script::StoredScript lines;
      std::optional<script::WatchedGame> watched;
      end = FindGameInScript(in, options.game, lines, watched);
      if (end.kind == script::RunEnd::Kind::Refused && end.line == 0) {
        std::fprintf(stderr, "drovane-sim: %s: %s\n", name.c_str(), end.what.c_str());
        return 2;
      }
      if (watched) {
        const long cutOff = end.cutOff;
        end = sim->RunGame(lines, watched->span);
        end.cutOff = cutOff;
      }
    } else {
      end = sim->Run(in);
    }
  } catch (const OutputError& e) {
    return OutputFailed(e.error);
  }
  const bool flushed = std::fflush(stdout) == 0 && !std::ferror(stdout);
  const int outputError = errno;
  switch (end.kind) {
    case script::RunEnd::Kind::Done: break;
    case script::RunEnd::Kind::Refused:
      std::fprintf(stderr, "drovane-sim: line %ld: %s\n", end.line, end.what.c_str());
      return flushed ? 2 : OutputFailed(outputError);
    case script::RunEnd::Kind::Failed:
      std::fprintf(stderr, "drovane-sim: cannot read %s: %s\n", quote::Escaped(name).c_str(),
                   std::strerror(end.error));
      return flushed ? 2 : OutputFailed(outputError);
  }
  if (end.cutOff != 0) {
    std::fprintf(stderr,
                 "drovane-sim: line %ld is cut off (it has no line end); the run ends before it\n",
                 end.cutOff);
  }
  if (!flushed) return OutputFailed(outputError);
  // A recording that failed is a failure, though the run went on.
  if (recorder && !recorder->Finish()) return 1;
  return 0;
}
