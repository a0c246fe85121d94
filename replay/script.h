// The script language of drovane-sim and of the program's replays: the
// words of a line, the window's side on a simulated clock, and a runner that
// carries a script's lines out on a game, one line at a time.  No SDL.
//
// A line that lets time pass (wait, at) runs in steps, so that the window's
// replay can pace it by the real clock; drovane-sim runs each line whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/host.h"
#include "platform/timer/timer_queue.h"

namespace script {

// What is wrong with a line; the caller adds "line N: ".
struct ScriptError {
  std::string what;
};

// The words of a line, split at white space (as C's isspace has it); a word
// beginning with '#' starts a comment.
std::vector<std::string> SplitLine(const std::string& line);

// The bounds of a script's reading and running.  drovane-sim has only the
// line's; a replay, which runs the whole file before its window opens, has
// them all, so that any file it accepts is checked in bounded time and
// memory.
struct ScriptLimits {
  // The longest line, not counting its line end.
  std::size_t lineBytes = 4096;
  // The largest file (0: no limit).
  std::uint64_t fileBytes = 0;
  // The latest time on the simulated clock, in ms (0: the clock's own end).
  std::int64_t clockMs = 0;
  // The most events (init, enter, timer) the whole script may deliver (0: no
  // limit; one wait still delivers a million at most).
  std::uint64_t events = 0;
  // What the limits are the limits of, for the messages ("a replay").
  const char* what = "a script";
};

// A replay's limits, set from the longest real session: an hour of
// continuous play records about 2.4 MB and 120,000 events (a tick every
// 30 ms, some 20 bytes each).  The events bound the check before the window,
// which runs every one of them: a replay holds an hour and a quarter of
// ticks (an hour and a half of play or more, with the pauses between games),
// so that the check of the costliest file stays within 0.5 s on a busy
// machine.
inline constexpr ScriptLimits kReplayLimits{4096, std::uint64_t{8} << 20,
                                            std::int64_t{24} * 3600 * 1000, 150'000, "a replay"};

// A whole script kept for later, compactly: its text as it was read.
class StoredScript {
 public:
  void Add(const std::string& line);
  // The next line that has words, and its number in the file; false at the
  // end.
  bool Next(std::vector<std::string>& words, long& number);
  std::size_t Bytes() const { return m_text.size(); }

 private:
  std::string m_text;
  std::size_t m_offset = 0;
  long m_number = 0;
};

// The window's side, on a simulated clock in nanoseconds (whole
// milliseconds in practice), with the window's timer queue.
class ScriptHost : public IGameHost {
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

// Told of every event the runner gives the game, after the game has had it.
class EventSink {
 public:
  enum class Kind { Init, Enter, Timer };
  virtual ~EventSink() = default;
  virtual void Event(Kind kind, UINT timerId) = 0;
};

class Runner {
 public:
  // The clock runs up to 2^62 ns (about 146 years), far from the end of its
  // type, so that no due time can overflow it.
  static constexpr timerq::TimePoint kClockLimit = timerq::TimePoint{1} << 62;

  // `game` must be served by `host`, directly or through a wrapper of it.
  // Without shots, a shot line is checked but writes nothing.
  Runner(CGame& game, ScriptHost& host, EventSink* sink, bool shots = true);

  // Bounds the simulated time and the events of the whole script (the
  // limits' clockMs and events); a line that would pass one is a script
  // error.
  void Limit(const ScriptLimits& limits);
  // Ends the line in progress early once the script has delivered `events`
  // events in all (0: never): a watched game stops at its results.
  void StopAfter(std::uint64_t events) { m_stopAfter = events; }
  // The events (init, enter, timer) delivered so far.
  std::uint64_t Events() const { return m_allEvents; }

  // Begins one line: carries it out at once, but for the time it lets pass,
  // which Advance then runs.  Throws ScriptError.
  void Start(const std::vector<std::string>& words);
  // Runs the line begun last on to the simulated time `limit` at most: the
  // timers that a wait finds due fire at their due times.  True once the
  // line is done.  Throws ScriptError.
  bool Advance(timerq::TimePoint limit);
  // The next simulated time at which the line begun last has something to
  // do; nothing when it is done.
  std::optional<timerq::TimePoint> NextStop() const;
  // Start and Advance to the end: one whole line.
  void Run(const std::vector<std::string>& words) {
    Start(words);
    Advance(kClockLimit);
  }

  // The calendar time that window initialisation seeds with (seed N).
  std::time_t Seed() const { return m_seed; }
  bool Initialised() const { return m_initialised; }

 private:
  void TimerEvent(UINT id);
  // Counts one more event of the script's, or throws at its limit.
  void CountEvent();
  // The clock's goal `goal` (ns) for the line `cmd WORD`, checked against
  // the clock's end.
  void CheckGoal(timerq::TimePoint goal, const std::string& cmd, const std::string& word) const;

  CGame& m_game;
  ScriptHost& m_host;
  EventSink* m_sink;
  bool m_shots;
  bool m_initialised = false;
  std::time_t m_seed = 0;
  timerq::TimePoint m_clockLimit = kClockLimit;
  std::uint64_t m_eventLimit = 0;
  std::uint64_t m_allEvents = 0;
  std::uint64_t m_stopAfter = 0;
  const char* m_limitsOf = "a script";
  // The line in progress: the clock's goal, whether timers fire on the way
  // there (wait) or not (at), and the events it has delivered.
  timerq::TimePoint m_goal = 0;
  bool m_fires = false;
  std::string m_word;
  std::uint64_t m_events = 0;
};

// A script's lines, one at a time as they come (NUL bytes included), each
// of a bounded length, with a read error told apart from the end.  The one
// reader of both drivers.
class LineReader {
 public:
  explicit LineReader(std::FILE* in, std::size_t limit) : m_in(in), m_limit(limit) {}

  enum class Got {
    Line,     // a whole line, without its '\n'
    End,      // the end of the input
    CutOff,   // a last line without its line end (the writer was cut off)
    TooLong,  // a line longer than the limit; nothing more is read
    Failed,   // a read error (Error)
  };
  Got Next(std::string& line);
  // The errno of a failed read.
  int Error() const { return m_error; }
  // The bytes read so far, line ends included.
  std::uint64_t Bytes() const { return m_bytes; }

 private:
  std::FILE* m_in;
  std::size_t m_limit;
  std::uint64_t m_bytes = 0;
  int m_error = 0;
};

// How a script's run ended.
struct RunEnd {
  enum class Kind {
    Done,     // every line ran
    Refused,  // line `line` is a script error, or the input broke a limit
    Failed,   // the input could not be read (`error`)
  };
  Kind kind = Kind::Done;
  long line = 0;
  std::string what;
  int error = 0;
  // The number of a last line left out for want of its line end, or 0.
  long cutOff = 0;
};

// The read, split and run loop of both drivers: reads `in` line by line
// within `limits` and carries each out on `runner` (which it also limits),
// keeping the lines run in `keep` when that is given.  What the runner's
// event sink throws passes through.
RunEnd RunScript(std::FILE* in, Runner& runner, const ScriptLimits& limits,
                 StoredScript* keep = nullptr);

}  // namespace script
