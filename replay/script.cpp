/*
 * Reads a script line by line and carries it out on a game whose host keeps a simulated clock.
 * RunScript takes lines from LineReader, splits them with SplitLine and hands the words to the
 * Runner. Start does a command at once or, for wait and at, sets a goal to which Advance moves the
 * clock. During a wait, timers come out of the host's queue and go into the game as events. The
 * init command must come before enter, timer and shot. A bad line throws ScriptError, which
 * RunScript turns into a RunEnd.
 */
#include "replay/script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "game/random.h"
#include "platform/quote/shown.h"
#include "render/screenshot.h"
#include "res/resource.h"

namespace script {

using quote::Shown;

namespace {

// True for a relative path none of whose components is "..".
bool IsPathBelowHere(const std::string& path) {
  if (path.empty() || path[0] == '/') return false;
  std::size_t start = 0;
  // With "a/.." the passes see "a" (0 to 1) and ".." (2 to 4), and the second refuses the path. A
  // name such as "..a" passes, since whole components are compared. A trailing slash gives one
  // last empty component, hence the <=.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

// The largest Arena a shot draws, each side: far beyond the window's
// 327 x 277, with a back buffer of 16 MiB at most.
constexpr std::int64_t kMaxShotSide = 2048;

// Case does not matter, so "A.PNG" passes.
bool EndsWithPng(const std::string& path) {
  if (path.size() < 4) return false;
  std::string end = path.substr(path.size() - 4);
  // The cast to unsigned char comes first because tolower is undefined for negative values other
  // than EOF, which a byte of UTF-8 may be in a plain char.
  for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == ".png";
}

// A descriptor that closes itself.
struct Fd {
  // A negative value means that nothing is owned, so storing -1 gives the descriptor away without
  // closing it.
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Opens the file a shot writes, below the current directory and through no
// symbolic link, for reading and writing, without emptying it: a new file
// (`created`), or an existing PNG.  -1 with the reason, and then nothing is
// changed.
int OpenShotFile(const std::string& path, int& folder, std::string& name, bool& created,
                 std::string& reason) {
  // The path is walked one folder at a time, each opened relative to the last. O_NOFOLLOW covers
  // just the final component of a path, so a single open of the whole path would follow links in
  // its folders.
  Fd dir{::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd < 0) {
    reason = std::strerror(errno);
    return -1;
  }
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = path.find('/', start);
    const std::string part = path.substr(start, slash == std::string::npos ? slash : slash - start);
    if (slash == std::string::npos) {
      name = part;
      break;
    }
    start = slash + 1;
    // Empty and "." components stay in the same folder: "a//./b.png" opens a, then leaves b.png as
    // the name.
    if (part.empty() || part == ".") continue;
    const int next =
        ::openat(dir.fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      // Saved now because the fstatat below may overwrite errno.
      const int error = errno;
      struct stat st {};
      // The error of the failed open need not say that a link was the cause, so the entry itself
      // is looked at to give the clearer reason.
      if (::fstatat(dir.fd, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
        reason = "'" + Shown(part) + "' is a symbolic link, and a shot writes through none";
      } else {
        reason = std::strerror(error);
      }
      return -1;
    }
    ::close(dir.fd);
    // From here dir owns the deeper folder, so every early return closes it.
    dir.fd = next;
  }
  // A new file, or else an existing one, which must be a PNG.
  constexpr int kFlags = O_RDWR | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  created = true;
  // O_EXCL makes the call fail on an existing name, so `created` is true only for a file made
  // here. The caller relies on that when it decides whether to remove the file after a failed
  // drawing.
  int fd = ::openat(dir.fd, name.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
  if (fd < 0 && errno == EEXIST) {
    created = false;
    fd = ::openat(dir.fd, name.c_str(), kFlags);
  }
  if (fd < 0) {
    // With O_NOFOLLOW, ELOOP is how open reports that the last component is itself a link.
    reason = errno == ELOOP ? "it is a symbolic link, and a shot writes through none"
                            : std::strerror(errno);
    return -1;
  }
  struct stat st {};
  unsigned char head[8] = {};
  static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // The checks are made on the open descriptor and not on the name, so they hold for the very file
  // that will be written. A file just created is empty and skips the signature test.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    reason = "it is not a regular file";
  } else if (!created && (::pread(fd, head, sizeof head, 0) != sizeof head ||
                          std::memcmp(head, kPng, 8) != 0)) {
    reason = "it is there and not a PNG, and a shot replaces only a PNG";
  } else {
    // On success the folder passes to the caller, who must close it; the -1 keeps dir's destructor
    // from doing so first.
    folder = dir.fd;
    dir.fd = -1;
    return fd;
  }
  ::close(fd);
  return -1;
}

// Draws the frame and writes it to `path` (a checked shot path).
void WriteShot(const CGame& game, const RECT& arena, const std::string& path) {
  // It always throws, so the code after each call to it relies on not being reached.
  const auto fail = [&](const std::string& why) {
    throw ScriptError{"cannot write " + Shown(path) + ": " + why};
  };
  std::string reason;
  int folder = -1;
  std::string name;
  bool created = false;
  const int fd = OpenShotFile(path, folder, name, created, reason);
  if (fd < 0) fail(reason);
  // The folder stays open until the end, since the clean-up below removes the file by its name
  // within it.
  Fd folderFd{folder};
  CBitmap picture;
  if (!RenderScreenshot(game, arena, picture, &reason)) {
    // Nothing has been emptied yet, so an existing PNG is left as it was and only a new file is
    // removed.
    if (created) ::unlinkat(folder, name.c_str(), 0);
    ::close(fd);
    fail(reason);
  }
  // Emptying waits until the picture is drawn, so that a failed drawing cannot cost the old image.
  std::FILE* file = ::ftruncate(fd, 0) == 0 ? ::fdopen(fd, "wb") : nullptr;
  if (file == nullptr) {
    reason = std::strerror(errno);
    ::close(fd);
    ::unlinkat(folder, name.c_str(), 0);
    fail(reason);
  }
  if (!WritePng(picture, file, &reason)) {
    ::unlinkat(folder, name.c_str(), 0);
    fail(reason);
  }
}

// The calendar time that window initialisation reads: the script's seed.
std::time_t g_calendarSeconds = 0;
// The seed lies in a variable of the file, not in the Runner, so it is shared by every Runner in
// the process: the last init decides it.
std::time_t ScriptCalendarTime() { return g_calendarSeconds; }

// A wait of up to about 35 years of simulated time ...
constexpr std::int64_t kMaxWait = std::int64_t{1} << 40;
// ... delivering at most this many timer events (8 hours of ticks), so that
// no accepted script runs away.
constexpr std::uint64_t kMaxWaitEvents = 1'000'000;
// Arena coordinates are kept within a billion so that the game's integer
// sums and differences of two of them stay within an int.
constexpr std::int64_t kCoordLimit = 1000000000;

// The whole word must be a decimal number: "12x" stops before its end and is refused, as is a
// leading '+'. A value too big for 64 bits is reported as a bad number, not as out of range. Both
// bounds are inclusive.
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

// Order and repeats do not matter, and opposite keys may be held together: "LR" sets both.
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

// `n` leaves out the command word itself. Callers run this before they index words[1] and beyond.
void Arguments(const std::vector<std::string>& words, std::size_t n) {
  if (words.size() != n + 1) {
    throw ScriptError{words[0] + " takes " + std::to_string(n) +
                      (n == 1 ? " argument" : " arguments") + ", not " +
                      std::to_string(words.size() - 1)};
  }
}

}  // namespace

// A '#' inside a word is kept: "shot a#1.png # x" gives "shot" and "a#1.png". A blank or comment
// line gives no words, which callers must test before using words[0].
std::vector<std::string> SplitLine(const std::string& line) {
  std::vector<std::string> words;
  const auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
  };
  std::size_t i = 0;
  for (;;) {
    while (i < line.size() && space(line[i])) ++i;
    if (i == line.size() || line[i] == '#') break;
    const std::size_t start = i;
    while (i < line.size() && !space(line[i])) ++i;
    words.emplace_back(line, start, i - start);
  }
  return words;
}

// The game, the host and the sink are kept by reference or pointer, so they must outlive the
// runner. The sink may be null.
Runner::Runner(CGame& game, ScriptHost& host, EventSink* sink, bool shots)
    : m_game(game), m_host(host), m_sink(sink), m_shots(shots) {}

// The text of limits.what is kept as a pointer and must outlive the runner too. The result never
// exceeds kClockLimit.
void Runner::Limit(const ScriptLimits& limits) {
  m_clockLimit = limits.clockMs > 0 ? std::min(kClockLimit, limits.clockMs * timerq::kNanosPerMs)
                                    : kClockLimit;
  m_eventLimit = limits.events;
  m_limitsOf = limits.what;
}

// Called before the event reaches the game: with a limit of 150,000 the next one throws and the
// game never sees it.
void Runner::CountEvent() {
  if (m_eventLimit > 0 && m_allEvents == m_eventLimit) {
    throw ScriptError{std::string(m_limitsOf) + " delivers at most " +
                      std::to_string(m_eventLimit) + " events, and this line would deliver more"};
  }
  ++m_allEvents;
}

// A goal exactly at the limit is allowed. The hours in the message are rounded down.
void Runner::CheckGoal(timerq::TimePoint goal, const std::string& cmd,
                       const std::string& word) const {
  if (goal <= m_clockLimit) return;
  const std::int64_t hours = m_clockLimit / timerq::kNanosPerMs / 3'600'000;
  throw ScriptError{cmd + " " + Shown(word) + " takes the clock past " + std::to_string(hours) +
                    " hours, the longest " + m_limitsOf + " may last"};
}

// `words` must not be empty. Each call drops whatever was left of the line before, so Advance must
// have finished that line first.
void Runner::Start(const std::vector<std::string>& words) {
  const std::string& cmd = words[0];
  // A goal equal to the clock means no time to pass, so Advance has nothing to wait for unless a
  // branch below moves it.
  m_goal = m_host.now;
  m_fires = false;
  m_events = 0;
  auto requireInit = [&] {
    if (!m_initialised) throw ScriptError{cmd + " before init"};
  };
  if (cmd == "seed") {
    Arguments(words, 1);
    // Takes effect at init, which copies it; a seed line after that changes only what Seed()
    // returns.
    m_seed = static_cast<std::time_t>(ParseInt(words[1], std::numeric_limits<std::int64_t>::min(),
                                               std::numeric_limits<std::int64_t>::max(), "seed"));
  } else if (cmd == "arena") {
    Arguments(words, 4);
    RECT rc;
    rc.left = static_cast<LONG>(ParseInt(words[1], -kCoordLimit, kCoordLimit, "arena left"));
    rc.top = static_cast<LONG>(ParseInt(words[2], -kCoordLimit, kCoordLimit, "arena top"));
    rc.right = static_cast<LONG>(ParseInt(words[3], -kCoordLimit, kCoordLimit, "arena right"));
    rc.bottom = static_cast<LONG>(ParseInt(words[4], -kCoordLimit, kCoordLimit, "arena bottom"));
    // Set only once all four numbers have parsed, so a bad one leaves the old Arena whole.
    m_host.arena = rc;
  } else if (cmd == "init") {
    Arguments(words, 0);
    if (m_initialised) throw ScriptError{"init given twice"};
    CountEvent();
    m_initialised = true;
    g_calendarSeconds = m_seed;
    // The seed and its source must be in place before InitGame, which reads the calendar time.
    game_random::SetCalendarTimeSource(ScriptCalendarTime);
    m_game.InitGame(m_host.GetArena());
    if (m_sink) m_sink->Event(EventSink::Kind::Init, 0);
  } else if (cmd == "keys") {
    Arguments(words, 1);
    // The keys stay held until the next keys line.
    m_host.keys = ParseKeys(words[1]);
  } else if (cmd == "enter") {
    Arguments(words, 0);
    requireInit();
    CountEvent();
    if (!m_game.EnterCommand()) {
      throw ScriptError{"the ship's sprite sheet (bitmap resource " + std::to_string(IDB_SHIP) +
                        ") will not load: no game can start"};
    }
    if (m_sink) m_sink->Event(EventSink::Kind::Enter, 0);
  } else if (cmd == "wait") {
    Arguments(words, 1);
    const std::int64_t ms = ParseInt(words[1], 0, kMaxWait, "wait");
    // Compared in milliseconds, before multiplying, so that the product cannot overflow. From a
    // clock of 0 the room is about 4.6e12 ms, so four waits of kMaxWait (about 1.1e12 each) fit
    // and a fifth is refused.
    if (ms > (kClockLimit - m_host.now) / timerq::kNanosPerMs) {
      throw ScriptError{"wait " + Shown(words[1]) + " takes the clock past its end (2^62 ns)"};
    }
    m_goal = m_host.now + ms * timerq::kNanosPerMs;
    CheckGoal(m_goal, cmd, words[1]);
    m_fires = true;
    m_word = words[1];
  } else if (cmd == "at") {
    // The clock set to a time since the start, no timer firing on the way:
    // a recording's own timer lines drive the game.
    Arguments(words, 1);
    const std::int64_t ms = ParseInt(words[1], 0, kClockLimit / timerq::kNanosPerMs, "at");
    const timerq::TimePoint goal = ms * timerq::kNanosPerMs;
    // A time equal to the clock is accepted, so several recorded events can share one millisecond.
    if (goal < m_host.now) {
      throw ScriptError{"at " + Shown(words[1]) + " is before the clock (" +
                        std::to_string(m_host.now / timerq::kNanosPerMs) + " ms)"};
    }
    CheckGoal(goal, cmd, words[1]);
    // m_fires stays false, so Advance jumps straight to the goal and timers falling due on the way
    // remain in the queue.
    m_goal = goal;
  } else if (cmd == "timer") {
    Arguments(words, 1);
    requireInit();
    CountEvent();
    // The id goes straight to the game without consulting the timer queue, so it need not belong
    // to a running timer.
    TimerEvent(static_cast<UINT>(ParseInt(words[1], 0, std::numeric_limits<UINT>::max(), "timer")));
  } else if (cmd == "shot") {
    // The frame a repaint would show now, at the current Arena, as a PNG.
    Arguments(words, 1);
    requireInit();
    if (words[1] == "-") {
      throw ScriptError{
          "shot does not write to standard output, which carries the trace: name a .png file"};
    }
    // A script may come from someone else (a shared recording): its pictures
    // go only into .png files below the current directory, through no
    // symbolic link, and replace no file but a PNG.
    if (!IsPathBelowHere(words[1])) {
      throw ScriptError{"shot writes only below the current directory (no leading /, no ..): '" +
                        Shown(words[1]) + "'"};
    }
    if (!EndsWithPng(words[1])) {
      throw ScriptError{"shot writes only a .png file: '" + Shown(words[1]) + "'"};
    }
    const RECT arena = m_host.GetArena();
    const std::int64_t width = std::int64_t{arena.right} - arena.left;
    const std::int64_t height = std::int64_t{arena.bottom} - arena.top;
    if (width > kMaxShotSide || height > kMaxShotSide) {
      throw ScriptError{"shot draws an Arena of at most " + std::to_string(kMaxShotSide) + " x " +
                        std::to_string(kMaxShotSide) + " pixels, not " + std::to_string(width) +
                        " x " + std::to_string(height)};
    }
    if (m_shots) WriteShot(m_game, arena, words[1]);
  } else {
    throw ScriptError{"unknown command '" + Shown(cmd) + "'"};
  }
}

// For a wait of 100 ms from 0, a limit of 40 ms fires what is due by 40, leaves the clock there
// and returns false; a later limit of 200 stops at 100 and returns true. A wait of 0 still fires
// timers already overdue.
bool Runner::Advance(timerq::TimePoint limit) {
  const timerq::TimePoint end = std::min(limit, m_goal);
  if (m_fires) {
    // Every timer due by then fires at its due time, by the timer queue's
    // rules; one that fell due during an `at` fires once, late.
    for (;;) {
      // Tested before each firing, so the event that reaches the count is delivered in full and
      // the next is not. Pulling the goal back to the clock makes NextStop report the line as
      // done.
      if (m_stopAfter > 0 && m_allEvents >= m_stopAfter) {
        m_goal = m_host.now;
        return true;
      }
      // Asked afresh on every pass, because the game may start or stop timers while it handles an
      // event.
      const std::optional<timerq::TimePoint> due = m_host.timers.NextDue();
      if (!due || *due > end) break;
      // This count belongs to the line, not to the call: it carries over when the window runs one
      // wait in many steps.
      if (m_events == kMaxWaitEvents) {
        throw ScriptError{"wait " + Shown(m_word) + " would deliver more than " +
                          std::to_string(kMaxWaitEvents) +
                          " timer events, the most one wait may deliver"};
      }
      CountEvent();
      // An overdue timer has a due time behind the clock, which must not go back.
      m_host.now = std::max(m_host.now, *due);
      const std::optional<timerq::TimerName> timer = m_host.timers.TakeDue(m_host.now);
      ++m_events;
      TimerEvent(static_cast<UINT>(timer->id));
    }
  }
  // The max also covers a limit earlier than the clock, which then changes nothing.
  m_host.now = std::max(m_host.now, end);
  return m_host.now >= m_goal;
}

// An overdue timer gives the present time, not its past due time. One due exactly at the goal
// needs no stop of its own, as Advance fires it on reaching the goal.
std::optional<timerq::TimePoint> Runner::NextStop() const {
  if (m_host.now >= m_goal) return std::nullopt;
  if (m_fires) {
    const std::optional<timerq::TimePoint> due = m_host.timers.NextDue();
    if (due && *due < m_goal) return std::max(*due, m_host.now);
  }
  return m_goal;
}

// Serves both timer lines and waits; the caller must already have counted the event.
void Runner::TimerEvent(UINT id) {
  m_game.GameTimer(id);
  if (m_sink) m_sink->Event(EventSink::Kind::Timer, id);
}

// Blank and comment lines must be added as well, or the numbers Next gives would drift from the
// file's.
void StoredScript::Add(const std::string& line) {
  m_text += line;
  m_text += '\n';
}

// Reads forward once, with no way back to the start. Lines without words are skipped but still
// counted.
bool StoredScript::Next(std::vector<std::string>& words, long& number) {
  while (m_offset < m_text.size()) {
    // Always found, since Add ends each line with '\n'.
    const std::size_t end = m_text.find('\n', m_offset);
    words = SplitLine(m_text.substr(m_offset, end - m_offset));
    m_offset = end + 1;
    number = ++m_number;
    if (!words.empty()) return true;
  }
  return false;
}

// errno is cleared first so that a failure which sets no code is reported as EIO and not with a
// stale one.
LineReader::Got LineReader::Next(std::string& line) {
  line.clear();
  errno = 0;
  for (int c; (c = getc_unlocked(m_in)) != EOF;) {
    ++m_bytes;
    if (c == '\n') return Got::Line;
    // Tested before the byte is added, so a line of exactly the limit passes when its line end
    // follows: at 4096, the 4097th byte is too many unless it is '\n'.
    if (line.size() == m_limit) return Got::TooLong;
    line += static_cast<char>(c);
  }
  if (std::ferror(m_in)) {
    m_error = errno != 0 ? errno : EIO;
    return Got::Failed;
  }
  // Bytes left over without a '\n' are a cut-off line; none at all is a plain end, as after a file
  // that ends in '\n'.
  return line.empty() ? Got::End : Got::CutOff;
}

RunEnd RunScript(std::FILE* in, Runner& runner, const ScriptLimits& limits, StoredScript* keep) {
  runner.Limit(limits);
  LineReader reader(in, limits.lineBytes);
  RunEnd end;
  std::string line;
  for (long number = 1;; ++number) {
    const LineReader::Got got = reader.Next(line);
    end.line = number;
    // Tested after each read and before the line runs, so reading goes past the limit by one line
    // at most. This comes ahead of the switch, so it also outranks a cut-off or overlong line.
    if (limits.fileBytes > 0 && reader.Bytes() > limits.fileBytes) {
      end.kind = RunEnd::Kind::Refused;
      end.what = "the file is longer than " + std::to_string(limits.fileBytes >> 20) +
                 " MiB, the most " + limits.what + " may be";
      return end;
    }
    switch (got) {
      case LineReader::Got::Line: break;
      // Zero, because no line is at fault; the number set above was that of a line that does not
      // exist.
      case LineReader::Got::End: end.line = 0; return end;
      case LineReader::Got::CutOff:
        end.line = 0;
        // The partial line is neither run nor kept, and the run still counts as Done: "wait 10"
        // may be the start of "wait 1000".
        end.cutOff = number;
        return end;
      case LineReader::Got::TooLong:
        end.kind = RunEnd::Kind::Refused;
        end.what = "longer than " + std::to_string(limits.lineBytes) + " bytes";
        return end;
      case LineReader::Got::Failed:
        end.kind = RunEnd::Kind::Failed;
        end.error = reader.Error();
        return end;
    }
    const std::vector<std::string> words = SplitLine(line);
    if (!words.empty()) {
      try {
        // Lines before a refused one have already acted on the game; nothing is rolled back.
        runner.Run(words);
      } catch (const ScriptError& e) {
        end.kind = RunEnd::Kind::Refused;
        end.what = e.what;
        return end;
      }
    }
    // Reached only after the line ran, so a refused line is never kept. Lines without words are
    // kept too, for the numbering in StoredScript.
    if (keep) keep->Add(line);
  }
}

}  // namespace script
