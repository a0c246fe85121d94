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

// A word as a message shows it: its first 40 bytes, then "..." when there is
// more; a byte outside printable ASCII as an escape (\x00), a backslash as \\.
std::string Shown(const std::string& word);

// The words of a line; a word beginning with '#' starts a comment.  A
// carriage return at the end of the line is dropped.
std::vector<std::string> SplitLine(std::string line);

// A whole script kept for later, compactly: the text of its lines that are
// not blank, each with its number in the file.
class StoredScript {
 public:
  void Add(long number, const std::string& line);
  std::size_t Size() const { return m_lines.size(); }
  long Number(std::size_t i) const { return m_lines[i].number; }
  std::vector<std::string> Words(std::size_t i) const {
    return SplitLine(m_text.substr(m_lines[i].offset, m_lines[i].length));
  }

 private:
  struct Entry {
    std::size_t offset;
    std::size_t length;
    long number;
  };
  std::string m_text;
  std::vector<Entry> m_lines;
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

  CGame& m_game;
  ScriptHost& m_host;
  EventSink* m_sink;
  bool m_shots;
  bool m_initialised = false;
  std::time_t m_seed = 0;
  // The line in progress: the clock's goal, whether timers fire on the way
  // there (wait) or not (at), and the events it has delivered.
  timerq::TimePoint m_goal = 0;
  bool m_fires = false;
  std::string m_word;
  std::uint64_t m_events = 0;
};

// A script's lines, one at a time as they come (NUL bytes included), with
// a read error told apart from the end.
class LineReader {
 public:
  // With a limit, a longer line ends the reading (TooLong) instead of
  // filling the memory.
  explicit LineReader(std::FILE* in, std::size_t limit = 0) : m_in(in), m_limit(limit) {}
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The next line, without its '\n'; false at the end or on a read error.
  bool Next(std::string& line);
  // The errno of a failed read, or 0.
  int Error() const { return m_error; }
  // The last line was longer than the limit.
  bool TooLong() const { return m_tooLong; }

 private:
  std::FILE* m_in;
  std::size_t m_limit;
  bool m_tooLong = false;
  char* m_buffer = nullptr;
  std::size_t m_capacity = 0;
  int m_error = 0;
};

}  // namespace script
