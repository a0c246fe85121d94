#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "game/game.h"
#include "replay/recorder.h"
#include "replay/replay_clock.h"
#include "replay/script.h"
#include "res/embedded.h"

namespace {

// The whole game record after an event, doubles bit for bit.
std::string Record(const CGame& g, const script::ScriptHost& host) {
  std::ostringstream o;
  o.precision(17);
  o << host.now << ' ' << g.m_nState << ' ' << g.m_dLiveTime << ' ' << g.m_dActiveTime << ' '
    << g.m_nMissileCount << ' ' << g.m_nDodgeCount << ' ' << host.repaints << " ship " << g.m_ship.x
    << ' ' << g.m_ship.y << ' ' << g.m_ship.vx << ' ' << g.m_ship.vy;
  for (const CMissile& m : g.m_missiles) o << ' ' << m.x << ' ' << m.y << ' ' << m.kind;
  for (const CStar& s : g.m_stars) o << ' ' << s.x << ' ' << s.y;
  o << ' ' << g.m_strLeftMsg.str() << '|' << g.m_strRightMsg.str();
  return o.str();
}

// A game on a simulated host, run from script lines: the record after every
// event, and optionally a recorder in front of the host.
class Driver : public script::EventSink {
 public:
  explicit Driver(script::Recorder* recorder = nullptr)
      : m_recorder(recorder),
        m_game(recorder ? static_cast<IGameHost&>(*recorder) : m_host),
        m_runner(m_game, m_host, this, false) {
    if (m_recorder) m_recorder->Attach(m_host);
  }
  void Run(const std::string& line) { m_runner.Run(script::SplitLine(line)); }
  void RunAll(const std::vector<std::string>& lines) {
    for (const std::string& l : lines)
      if (!script::SplitLine(l).empty()) Run(l);
  }
  const CGame& Game() const { return m_game; }
  std::vector<std::string> trace;

 private:
  void Event(Kind kind, UINT id) override {
    const std::int64_t ms = m_host.now / timerq::kNanosPerMs;
    if (m_recorder) {
      if (kind == Kind::Init) m_recorder->Init(m_runner.Seed(), m_host.arena, ms, m_game);
      if (kind == Kind::Enter) m_recorder->Enter(ms, m_game);
      if (kind == Kind::Timer) m_recorder->Timer(id, ms, m_game);
    }
    trace.push_back(Record(m_game, m_host));
  }
  script::Recorder* m_recorder;
  script::ScriptHost m_host;
  CGame m_game;
  script::Runner m_runner;
};

std::vector<std::string> FileLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

class TempFile {
 public:
  TempFile() {
    char name[] = "/tmp/drovane-replay-XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) ::close(fd);
    path = name;
  }
  ~TempFile() { std::remove(path.c_str()); }
  script::Recorder::Output Open() const {
    int error = 0;
    script::Recorder::Output out;
    script::Recorder::Open(path, out, error);
    return out;
  }
  std::string path;
};

// Seeded random play over several games: held arrows, Enter (pauses, new
// games, cut-short explosions), waits, odd timer ids, a window that shrinks
// and comes back.
std::vector<std::string> RandomSession(unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::string> s = {"seed " + std::to_string(seed), "arena 0 0 327 277", "init"};
  const char* keys[] = {"-", "L", "R", "U", "D", "LU", "RD", "LRUD"};
  for (int i = 0; i < 1500; ++i) {
    const unsigned r = rng() % 100;
    if (r < 55) {
      s.push_back("wait " + std::to_string(rng() % 200));
    } else if (r < 80) {
      s.push_back(std::string("keys ") + keys[rng() % 8]);
    } else if (r < 92) {
      s.push_back("enter");
    } else if (r < 95) {
      s.push_back("timer " + std::to_string(rng() % 3 + 1));
    } else if (r < 98) {
      // Left and top differ, so that the recorder cannot mix them up.
      const unsigned left = rng() % 40, top = 50 + rng() % 40;
      s.push_back("arena " + std::to_string(left) + " " + std::to_string(top) + " " +
                  std::to_string(left + 200 + rng() % 200) + " " +
                  std::to_string(top + 150 + rng() % 200));
    } else {
      s.push_back("wait 20000");
    }
  }
  return s;
}

TEST(Recording, ReplaysToTheSameRecordAfterEveryEvent) {
  for (unsigned seed : {1u, 2u, 3u, 77u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    TempFile file;
    script::Recorder recorder(file.Open(), "test", stderr);
    Driver live(&recorder);
    live.RunAll(RandomSession(seed));
    ASSERT_TRUE(recorder.Finish());

    Driver replay;
    replay.RunAll(FileLines(file.path));
    ASSERT_EQ(replay.trace.size(), live.trace.size());
    for (std::size_t i = 0; i < live.trace.size(); ++i)
      ASSERT_EQ(replay.trace[i], live.trace[i]) << "event " << i;
  }
}

// The window's Arena is recorded as it was read, every coordinate in its
// place.
TEST(Recording, WritesTheArenaAsItWasRead) {
  TempFile file;
  script::Recorder recorder(file.Open(), "test", stderr);
  Driver live(&recorder);
  live.RunAll({"seed 2", "arena 3 5 330 282", "init", "enter", "arena 7 11 334 288", "wait 60"});
  ASSERT_TRUE(recorder.Finish());
  const std::vector<std::string> lines = FileLines(file.path);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "arena 3 5 330 282"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "arena 7 11 334 288"), lines.end());
}

// The replay's clock stands still while it is held, and goes on from there.
TEST(ReplayClock, TheTimeHeldIsNotReplayed) {
  script::ReplayClock clock;
  clock.Start(1000);
  EXPECT_EQ(clock.Elapsed(1500), 500);
  clock.Hold(1500);
  EXPECT_EQ(clock.Elapsed(9000), 500);
  clock.Release(9000);
  EXPECT_EQ(clock.Elapsed(9000), 500);
  EXPECT_EQ(clock.Elapsed(9200), 700);
  clock.Hold(9200);
  clock.Hold(9900);  // a second hold changes nothing
  clock.Release(10000);
  clock.Release(10500);  // nor a second release
  EXPECT_EQ(clock.Elapsed(10100), 800);
}

// A game left to be hit, from the title to its results screen.
const std::vector<std::string> kOneGame = {"enter", "keys R", "wait 4000", "keys -", "wait 60000"};

TEST(Recording, ACutOffFileKeepsItsFinishedGames) {
  TempFile file;
  script::Recorder recorder(file.Open(), "test", stderr);
  Driver live(&recorder);
  live.RunAll({"seed 9", "init"});
  live.RunAll(kOneGame);
  ASSERT_EQ(live.Game().m_nState, STATE_RESULT);
  const std::string results = script::Recorder::ResultsComment(live.Game());
  // Back to the title, a second game under way: then the program is
  // killed, and what it had not written out is lost.
  live.RunAll({"wait 1500", "enter", "enter", "keys U", "wait 900"});
  ASSERT_EQ(live.Game().m_nState, STATE_RUNNING);
  const std::vector<std::string> lines = FileLines(file.path);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), results);

  // The replay is the live session's events up to the end of the game: the
  // tick that found the results screen.
  Driver replay;
  replay.RunAll(lines);
  ASSERT_FALSE(replay.trace.empty());
  ASSERT_LT(replay.trace.size(), live.trace.size());
  for (std::size_t i = 0; i < replay.trace.size(); ++i)
    ASSERT_EQ(replay.trace[i], live.trace[i]) << "event " << i;
  EXPECT_EQ(replay.Game().m_nState, STATE_RESULT);
  EXPECT_EQ(script::Recorder::ResultsComment(replay.Game()), results);
}

// Enter during the explosion ends the game without a results screen: it is
// written out then, with no results line.
TEST(Recording, AGameCutShortIsWrittenOutToo) {
  TempFile file;
  script::Recorder recorder(file.Open(), "test", stderr);
  Driver live(&recorder);
  live.RunAll({"seed 4", "init", "enter", "wait 300", "enter", "wait 500", "enter"});
  for (int i = 0; i < 10000 && live.Game().m_nState == STATE_RUNNING; ++i) live.Run("wait 30");
  ASSERT_GT(live.Game().m_nState, STATE_EXPLODING);
  ASSERT_LT(live.Game().m_nState, STATE_RESULT);
  live.Run("enter");
  ASSERT_EQ(live.Game().m_nState, STATE_TITLE);
  const std::vector<std::string> lines = FileLines(file.path);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "enter");
  Driver replay;
  replay.RunAll(lines);
  EXPECT_EQ(replay.trace, live.trace);
}

// Enter on the results screen before the tick that finds it there: the
// game ends with the Enter, and its results follow it in the file.
TEST(Recording, AnEnterThatLeavesTheResultsWritesThem) {
  TempFile file;
  script::Recorder recorder(file.Open(), "test", stderr);
  Driver live(&recorder);
  live.RunAll({"seed 9", "init", "enter", "keys R", "wait 4000", "keys -"});
  for (int i = 0; i < 200000 && live.Game().m_nState != STATE_RESULT; ++i) live.Run("wait 1");
  ASSERT_EQ(live.Game().m_nState, STATE_RESULT);
  const std::string results = script::Recorder::ResultsComment(live.Game());
  live.Run("enter");
  ASSERT_EQ(live.Game().m_nState, STATE_TITLE);
  const std::vector<std::string> lines = FileLines(file.path);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "enter");
  EXPECT_EQ(lines.back(), results);
}

// A recording over a file that is there: the old file stays as it was until
// the recording holds a session and is written out, and then the new one
// replaces it whole; what the recording wrote so far is read from the new
// file, never the old.
TEST(Recording, AnOldFileStaysUntilTheRecordingHoldsASession) {
  TempFile file;
  const std::string old = "seed 1\ninit\n# my best game\n";
  std::ofstream(file.path, std::ios::trunc) << old;
  const auto text = [&] {
    std::ifstream in(file.path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  {
    script::Recorder recorder(file.Open(), "test", stderr);
    EXPECT_TRUE(recorder.Finish());  // no session: no window opened
  }
  EXPECT_EQ(text(), old);
  script::Recorder recorder(file.Open(), "test", stderr);
  Driver live(&recorder);
  live.RunAll({"seed 9", "init", "wait 300"});
  EXPECT_EQ(text(), old);  // killed now, the old file would be all there is
  EXPECT_EQ(recorder.Written(), "");
  EXPECT_NE(recorder.Unwritten().find("\ninit\n"), std::string::npos);
  live.RunAll(kOneGame);
  ASSERT_EQ(live.Game().m_nState, STATE_RESULT);
  const std::string now = text();
  EXPECT_EQ(now.rfind("# A Drovane session", 0), 0u) << now;
  EXPECT_NE(now.find("\nseed 9\n"), std::string::npos);
  EXPECT_EQ(recorder.Written(), now);
  ASSERT_TRUE(recorder.Finish());
  EXPECT_EQ(recorder.Written(), text());  // still, once the file is closed
}

TEST(Recording, AWriteErrorWarnsOnceAndTheGameGoesOn) {
  const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (fd < 0) GTEST_SKIP() << "no /dev/full";
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* warnings = open_memstream(&text, &size);
  ASSERT_NE(warnings, nullptr);
  Driver plain;
  {
    script::Recorder recorder(fd, "/dev/full", "drovane", warnings);
    Driver live(&recorder);
    for (Driver* d : {&live, &plain}) {
      d->RunAll({"seed 5", "init"});
      d->RunAll(kOneGame);
      d->RunAll({"enter", "enter"});
      d->RunAll(kOneGame);
    }
    EXPECT_FALSE(recorder.Finish());
    EXPECT_EQ(live.trace, plain.trace);
  }
  std::fclose(warnings);
  EXPECT_EQ(std::string(text, size),
            "drovane: cannot record to /dev/full: No space left on device; the game goes on "
            "unrecorded\n");
  std::free(text);
}

// Lines made of the language's words and of junk, at random: each either
// runs or is refused with a script error; nothing else may happen.
TEST(ScriptRunner, RandomLinesRunOrFailAsScriptErrors) {
  const std::vector<std::string> commands = {"seed", "arena", "init", "enter", "keys", "wait",
                                             "at",   "timer", "shot", "jump",  "",     "#"};
  const std::vector<std::string> words = {"0",
                                          "1",
                                          "30",
                                          "-1",
                                          "999",
                                          "4294967296",
                                          "9223372036854775807",
                                          "-9223372036854775808",
                                          "4611686018427",
                                          "4611686018428",
                                          "1e3",
                                          "LR",
                                          "X",
                                          "-",
                                          "\xef\xbb\xbf",
                                          std::string("a\0b", 3),
                                          "1000000000",
                                          "-1000000000",
                                          "1000000001",
                                          "#"};
  std::mt19937 rng(2026);
  int refused = 0;
  for (int round = 0; round < 40; ++round) {
    Driver d;
    for (int i = 0; i < 300; ++i) {
      std::string line = commands[rng() % commands.size()];
      const int n = static_cast<int>(rng() % 5);
      for (int k = 0; k < n; ++k) line += " " + words[rng() % words.size()];
      // A wait that the words could make long is kept short: the bound of
      // one wait has its own test.
      if (line.rfind("wait", 0) == 0) line = "wait " + std::to_string(rng() % 3000);
      // No file is written.
      if (line.rfind("shot", 0) == 0) line = "shot";
      const std::vector<std::string> split = script::SplitLine(line);
      if (split.empty()) continue;
      try {
        d.Run(line);
      } catch (const script::ScriptError& e) {
        EXPECT_FALSE(e.what.empty());
        ++refused;
      }
    }
  }
  EXPECT_GT(refused, 0);
}

// The at line: the clock moves on and no timer fires on the way; it never
// goes back.  A wait after it fires a timer that fell due meanwhile once.
TEST(ScriptRunner, AtSetsTheClockWithoutFiringTimers) {
  Driver d;
  d.RunAll({"seed 3", "init", "enter"});
  const std::size_t events = d.trace.size();
  d.Run("at 5000");
  EXPECT_EQ(d.trace.size(), events);
  d.Run("timer 0");
  EXPECT_NE(d.trace.back().rfind("5000000000 0 ", 0), std::string::npos) << d.trace.back();
  EXPECT_THROW(d.Run("at 4999"), script::ScriptError);
  d.Run("at 5000");
  d.Run("wait 0");  // the tick, due since 30 ms, fires once now
  EXPECT_EQ(d.trace.size(), events + 2);
  d.Run("wait 30");
  EXPECT_EQ(d.trace.size(), events + 3);
}

}  // namespace

int main(int argc, char** argv) {
  DrovaneInstallResources();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
