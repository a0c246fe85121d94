// The records: a kept file's check and its games, the table's order, ties
// and numbers, which sessions make room, and the store on disk (damaged
// files set aside, sessions another copy plays left alone, unique names).
#include "replay/records.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "replay/store.h"
#include "tests/support/temp_dir.h"

namespace {

using records::Game;
using records::Session;

// The line a recording has to open with: the cases below refuse a script that lacks it.
const std::string kHeader =
    "# A Drovane session (Drovane 1.0.0.1), recorded as a drovane-sim script: drovane-sim FILE "
    "or drovane --replay FILE\n";

// Builds the comment that closes a game. The two times come in as text, not numbers, so that a
// test can also write a malformed one, such as "1.0" without its three decimals.
std::string Results(const char* survival, const char* active, int missiles, int dodges,
                    const char* name, int rank) {
  return std::string("# results: \xE7\x94\x9F\xE5\xAD\x98\xE6\x97\xB6\xE9\x97\xB4 ") + survival +
         " \xE7\xA7\x92, \xE6\xB4\xBB\xE5\x8A\xA8\xE6\x97\xB6\xE9\x97\xB4 " + active +
         " \xE7\xA7\x92, \xE5\xAF\xBC\xE5\xBC\xB9\xE6\x95\xB0\xE9\x87\x8F " +
         std::to_string(missiles) +
         " \xE6\x9E\x9A, \xE7\xBB\x9D\xE5\xA6\x99\xE8\xBA\xB2\xE9\x81\xBF " +
         std::to_string(dodges) + "\xE6\xAC\xA1, " + name + " (rank " + std::to_string(rank) +
         " of 25)\n";
}

// A recording of two games, as the recorder writes one.
std::string TwoGames() {
  // The at lines count milliseconds from the start of the session, not of the game: the first
  // game's results stand at 530 and the second's at 9530.
  return kHeader + "seed 1000\narena 0 0 327 277\ninit\nat 500\nenter\nat 530\ntimer 0\nkeys R\n" +
         Results("12.345", "3.000", 61, 4, "NAME-A", 3) +
         "at 9000\ntimer 1\nenter\nat 9500\nenter\nat 9530\ntimer 0\n" +
         Results("1.248", "0.100", 60, 0, "NAME-B", 1);
}

TEST(ParseRecording, AcceptsWhatTheRecorderWritesAndReadsItsGames) {
  Session s;
  std::string reason;
  // ASSERT, since the checks below index into the games and would read past the end if parsing had
  // failed.
  ASSERT_TRUE(records::ParseRecording(TwoGames(), s, reason)) << reason;
  ASSERT_EQ(s.games.size(), 2u);
  const Game& a = s.games[0];
  EXPECT_EQ(a.k, 1);
  EXPECT_EQ(a.survivalMs, 12345);
  EXPECT_EQ(a.activeMs, 3000);
  EXPECT_EQ(a.missiles, 61);
  EXPECT_EQ(a.dodges, 4);
  EXPECT_EQ(a.rank, 3);
  EXPECT_EQ(a.rankName, "NAME-A");
  EXPECT_EQ(a.dateMs, 1000 * 1000 + 530);  // the seed, plus the clock at the game's end
  EXPECT_EQ(s.games[1].k, 2);
  // 1000 s of seed are 1000000 ms, and 9530 ms of clock make 1009530: the second game's date is
  // counted from the same session start as the first.
  EXPECT_EQ(s.games[1].dateMs, 1000 * 1000 + 9530);
  EXPECT_EQ(s.games[1].rankName, "NAME-B");
}

TEST(ParseRecording, RefusesWhatIsNotARecording) {
  const std::string good = TwoGames();
  struct Case {
    const char* what;
    std::string text;
    bool accepted;
  };
  // The unfinished "at 99" comes after a clock of 9530, so it would be refused as going back if it
  // were read as a command; being accepted shows that a last line without its end is passed over.
  // Its length still counts: the 5000 character comment is refused with or without a line end. The
  // NUL case gives its length, 14, because the literal would otherwise stop at the NUL.
  const Case cases[] = {
      {"an empty file (a session that wrote nothing yet)", "", true},
      {"a last line still being written", good + "at 99", true},
      {"comments and blank lines", kHeader + "# a note\n\nseed 1\ninit\n", true},
      {"no header", "seed 1\ninit\n", false},
      {"another program's text", "hello\n", false},
      {"an unknown command", kHeader + "seed 1\ninit\nshot x.png\n", false},
      {"a wait (the recorder writes none)", kHeader + "seed 1\ninit\nwait 10\n", false},
      {"enter before init", kHeader + "seed 1\nenter\n", false},
      {"init twice", kHeader + "seed 1\ninit\ninit\n", false},
      {"the clock going back", kHeader + "seed 1\ninit\nat 50\nat 40\n", false},
      {"a bad key set", kHeader + "seed 1\ninit\nkeys X\n", false},
      {"a results comment cut short", kHeader + "seed 1\ninit\n# results: x\n", false},
      {"a rank past 25", kHeader + "seed 1\ninit\n" + Results("1.000", "1.000", 1, 1, "N", 26),
       false},
      {"survival without its three decimals",
       kHeader + "seed 1\ninit\n" + Results("1.0", "1.000", 1, 1, "N", 1), false},
      {"a NUL byte", kHeader + std::string("seed 1\ninit\n\0\n", 14), false},
      {"a line longer than a replay's", kHeader + "# " + std::string(5000, 'x') + "\n", false},
      {"a last line longer than a replay's", kHeader + "# " + std::string(5000, 'x'), false},
      {"more events than a replay's (its games still count)",
       good +
           [] {
             std::string t;
             for (int i = 0; i < 300'001; ++i) t += "timer 1\n";
             return t;
           }(),
       true},
  };
  for (const Case& c : cases) {
    Session s;
    std::string reason;
    // The reason goes into the failure message, so a text refused against expectation tells why.
    EXPECT_EQ(records::ParseRecording(c.text, s, reason), c.accepted) << c.what << ": " << reason;
    if (!c.accepted) {
      EXPECT_FALSE(reason.empty()) << c.what;
    }
  }
}

TEST(SessionName, RoundTripsAndRefusesOthers) {
  // The first argument becomes the UTC stamp, the second the seed and the third the copy. Copy 1
  // is left out of the name, while copy 3 adds "-3".
  const std::string name = records::MakeSessionName(1798849922, 1798849922, 1);
  EXPECT_EQ(name, "20270102T003202Z-1798849922.run");
  EXPECT_EQ(records::MakeSessionName(0, 7, 3), "19700101T000000Z-7-3.run");
  const auto parsed = records::ParseSessionName("19700101T000000Z-7-3.run");
  // Must stop the test on failure, as the lines below dereference the result.
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->stamp, "19700101T000000Z");
  EXPECT_EQ(parsed->seed, 7);
  EXPECT_EQ(parsed->copy, 3);
  // Two of these differ from good names just in spelling: "-1" is the copy that goes unwritten,
  // and "-02" has a leading zero. Refusing them leaves one spelling for each session.
  for (const char* bad : {"notes.txt", "20270102T003202Z-1798849922.txt", "20270102T003202Z-.run",
                          "20270102T003202Z-12-1.run", "20270102T003202Z-12-02.run",
                          "2027010T003202Z-1.run", "20270102T003202Z-1-x.run", ".run"})
    EXPECT_FALSE(records::ParseSessionName(bad)) << bad;
  EXPECT_EQ(records::IsoUtc(0), "1970-01-01T00:00:00.000Z");
  // The leap day of 2000, a century year that has one because 400 divides it.
  EXPECT_EQ(records::IsoUtc(951782400123), "2000-02-29T00:00:00.123Z");
  EXPECT_EQ(records::IsoUtc(1798849922500), "2027-01-02T00:32:02.500Z");
}

// A session of games given as (survival ms, rank, date ms), started at
// `start` (seconds).
Session MakeSession(std::time_t start, int copy,
                    std::vector<std::tuple<std::int64_t, int, std::int64_t>> games,
                    std::uint64_t bytes = 1000) {
  Session s;
  // The start also serves as the seed, which is what Id prints to tell sessions apart.
  s.file = records::MakeSessionName(start, start, copy);
  s.name = *records::ParseSessionName(s.file);
  // A claimed size, with no text behind it; this lets the Evict cases reach hundreds of megabytes
  // without writing any.
  s.bytes = bytes;
  int k = 0;
  for (const auto& [survival, rank, date] : games) {
    Game g;
    g.k = ++k;
    g.survivalMs = survival;
    g.rank = rank;
    g.dateMs = date;
    g.rankName = "R" + std::to_string(rank);
    s.games.push_back(g);
  }
  return s;
}

// An entry as "file#k" (the session's start, in seconds, for the file).
std::string Id(const records::Entry& e) {
  // An entry reaches its session and game through pointers, so the tests keep the sessions in a
  // named variable while they use a table made from them.
  return std::to_string(e.session->name.seed) + "#" + std::to_string(e.game->k);
}

std::vector<std::string> Ids(const std::vector<records::Entry>& entries) {
  std::vector<std::string> out;
  for (const records::Entry& e : entries) out.push_back(Id(e));
  return out;
}

TEST(Table, OrdersBreaksTiesAndNumbers) {
  struct Case {
    const char* what;
    std::vector<Session> sessions;
    std::vector<std::string> bySurvival, byRank, recent;
  };
  // In the third case 10#2 and 20#2 both survived 9000 ms, and the earlier date, 10200 against
  // 20050, puts 10#2 first. By rank it leads again, as the higher rank number comes first. The
  // recent list goes by session, newest first, with games in the order played: 20#1 stands before
  // 20#2 although its date is later.
  const std::vector<Case> cases = {
      {"nothing kept", {}, {}, {}, {}},
      {"a session without a game", {MakeSession(10, 1, {})}, {}, {}, {}},
      {"survival, and a tie on survival goes to the earlier game",
       {MakeSession(10, 1, {{5000, 1, 10'100}, {9000, 2, 10'200}}),
        MakeSession(20, 1, {{5000, 1, 20'100}, {9000, 1, 20'050}})},
       {"10#2", "20#2", "10#1", "20#1"},
       {"10#2", "20#2", "10#1", "20#1"},
       {"20#1", "20#2", "10#1", "10#2"}},
      {"rank ties: the longer survival, then the earlier",
       {MakeSession(10, 1, {{3000, 5, 10'100}, {4000, 5, 10'200}, {3000, 5, 10'300}}),
        MakeSession(5, 1, {{3000, 5, 5'100}})},
       {"10#2", "5#1", "10#1", "10#3"},
       {"10#2", "5#1", "10#1", "10#3"},
       {"10#1", "10#2", "10#3", "5#1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const records::Table t = records::MakeTable(c.sessions);
    EXPECT_EQ(Ids(t.bySurvival), c.bySurvival);
    EXPECT_EQ(Ids(t.byRank), c.byRank);
    EXPECT_EQ(Ids(t.recent), c.recent);
    // One number per game, 1.. in the order listed: survival, rank, recent.
    std::vector<std::string> order;
    // Collects each game at its first appearance; a game that is in several lists gets one number,
    // from the list that names it first.
    for (const auto* list : {&t.bySurvival, &t.byRank, &t.recent})
      for (const records::Entry& e : *list)
        if (std::find(order.begin(), order.end(), Id(e)) == order.end()) order.push_back(Id(e));
    // ASSERT on the whole list first, because the numbers are used as indexes just below.
    ASSERT_EQ(Ids(t.numbered), order);
    for (std::size_t i = 0; i < t.numbered.size(); ++i) EXPECT_EQ(t.numbered[i].n, int(i) + 1);
    // The way back: n counts from 1, so numbered[n - 1] must be the very game that carries n in
    // any of the three lists.
    for (const auto* list : {&t.bySurvival, &t.byRank, &t.recent})
      for (const records::Entry& e : *list) EXPECT_EQ(Id(t.numbered[e.n - 1]), Id(e));
  }
}

TEST(Table, TenOfEachAndTheLastTenSessions) {
  // 30 sessions of one game each: survival grows with the start, rank
  // falls with it.
  std::vector<Session> sessions;
  // The ranks run from 25 down to 1 and start again: sessions 100 and 125 have rank 25, and 129
  // has rank 21. Without that repeat the rank list would have no tie to break.
  for (int i = 0; i < 30; ++i)
    sessions.push_back(MakeSession(100 + i, 1, {{1000 + i, 25 - i % 25, (100 + i) * 1000}}));
  // A second session of the last second: the later copy is the newer.
  sessions.push_back(MakeSession(129, 2, {}));
  const records::Table t = records::MakeTable(sessions);
  ASSERT_EQ(t.bySurvival.size(), 10u);
  EXPECT_EQ(Id(t.bySurvival.front()), "129#1");
  // Survival is 1000 ms plus the index, so the ten longest are the ten latest starts, 129 down to
  // 120.
  EXPECT_EQ(Id(t.bySurvival.back()), "120#1");
  ASSERT_EQ(t.byRank.size(), 10u);
  // Rank 25 for 100 and 125: 125 survived longer.
  EXPECT_EQ(Id(t.byRank[0]), "125#1");
  EXPECT_EQ(Id(t.byRank[1]), "100#1");
  ASSERT_EQ(t.recentSessions.size(), 10u);
  EXPECT_EQ(t.recentSessions[0]->name.copy, 2);
  EXPECT_EQ(t.recentSessions[1]->file, sessions[29].file);
  // Copy 2 takes the first of the ten places, which leaves nine for the others: 129 down to 121,
  // the latter at index 21.
  EXPECT_EQ(t.recentSessions[9]->file, sessions[21].file);
  EXPECT_EQ(t.recent.size(), 9u);  // the copy has no game
}

// The printed table: every game under its number, with the dates in
// local time (here UTC) and the rank's name.
TEST(Table, PrintsEveryGameWithItsNumber) {
  setenv("TZ", "UTC", 1);
  // Makes the C library take up the new zone; without it, local time might still follow the old
  // one.
  tzset();
  Session s;
  std::string reason;
  ASSERT_TRUE(records::ParseRecording(TwoGames(), s, reason)) << reason;
  // The start and the seed differ on purpose here: the session's row must show 2027, from the
  // name, while its games show 1970, from the seed inside the recording.
  s.file = records::MakeSessionName(1798849922, 1000, 1);
  s.name = *records::ParseSessionName(s.file);
  const std::vector<Session> sessions{s};
  const std::string text = records::FormatTable(records::MakeTable(sessions));
  // The match includes the column widths and the line end. 1000530 ms is 00:16:40 and a fraction,
  // and the fraction is dropped.
  EXPECT_NE(text.find("   1  1970-01-01 00:16:40     12.345      3.000        61       4  NAME-A "
                      "(3 of 25)\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("   2  1970-01-01 00:16:49      1.248"), std::string::npos) << text;
  EXPECT_NE(text.find("  2027-01-02 00:32:02  20270102T003202Z-1000.run  (2 games)\n"),
            std::string::npos)
      << text;
}

TEST(Evict, OldestFirstWithinTheBoundsNeverWhatTheTableHolds) {
  struct Case {
    const char* what;
    int sessions;         // one game each, started 1000 + i; game i survives i ms
    std::uint64_t bytes;  // each
    // The number of sessions about to be added. With 1, room is made in advance: 250 kept and one
    // to come are 251, so 51 go to get down to 200.
    std::size_t more;
    std::vector<std::string> keep;
    std::size_t removed;
  };
  const std::string oldest = records::MakeSessionName(1000, 1000, 1);
  // In the size case 50 sessions of 500000 bytes are 25000000, and the ten removed leave 20000000.
  // In the next case 30 of the 40 sessions are protected, so just the other ten go, although
  // 300000000 bytes remain.
  const std::vector<Case> cases = {
      {"within the bounds", 199, 1000, 1, {}, 0},
      {"the 201st session", 200, 1000, 1, {}, 1},
      {"at the end of a session, 200 are allowed", 200, 1000, 0, {}, 0},
      {"far past the count", 250, 1000, 1, {}, 51},
      {"past the size", 50, 500'000, 1, {}, 10},
      {"what the table holds and the last ten stay, whatever the size", 40, 10'000'000, 1, {}, 10},
      {"a session named to keep stays", 201, 1000, 0, {oldest}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Session> sessions;
    // The best games are the first ten (by survival) and the ten after
    // them (by rank).
    for (int i = 0; i < c.sessions; ++i) {
      // Sessions 0 to 9 survive 100000 down to 99991 ms, far above the rest, and 10 to 19 alone
      // have rank 25. The two lists of ten therefore hold exactly the first twenty sessions, the
      // oldest, which would otherwise be the first to go.
      const int survival = i < 10 ? 100'000 - i : i;
      const int rank = i >= 10 && i < 20 ? 25 : 1;
      sessions.push_back(MakeSession(1000 + i, 1, {{survival, rank, (1000 + i) * 1000}}, c.bytes));
    }
    const std::vector<std::string> out = records::Evict(sessions, c.keep, c.more);
    EXPECT_EQ(out.size(), c.removed);
    std::set<std::string> protectedFiles(c.keep.begin(), c.keep.end());
    for (int i = 0; i < std::min(20, c.sessions); ++i) protectedFiles.insert(sessions[i].file);
    // The last ten by start are protected as recent sessions. The bound at 0 keeps the index from
    // going negative with fewer than ten.
    for (int i = std::max(0, c.sessions - 10); i < c.sessions; ++i)
      protectedFiles.insert(sessions[i].file);
    std::vector<std::string> expected;
    // The sessions were made in order of start, so this walk gives the expected names oldest
    // first. With 200 kept and one to come, the first candidate is number 20, started at 1020.
    for (const Session& s : sessions)
      if (!protectedFiles.count(s.file) && expected.size() < c.removed) expected.push_back(s.file);
    EXPECT_EQ(out, expected) << "the oldest that the table does not hold go first";
  }
}

// A store in a temporary folder.
class StoreTest : public ::testing::Test {
 protected:
  // Opening a stream creates no folder, so a test has to call BeginSession, which makes runs,
  // before it writes here.
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir + "/runs/" + name, std::ios::binary) << text;
  }
  // A folder that is not there gives an empty list. Names that start with a dot are skipped, "."
  // and ".." among them, and the rest are sorted because readdir promises no order.
  std::vector<std::string> List(const std::string& sub) {
    std::vector<std::string> names;
    if (DIR* d = opendir((dir + "/" + sub).c_str())) {
      while (const dirent* e = readdir(d))
        if (e->d_name[0] != '.') names.push_back(e->d_name);
      closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  // Has to stand before dir: members are initialized in the order they are declared, and dir is
  // built from this path.
  test_support::TempDir m_root{"store"};

 protected:
  // Just a path; the folder is not made here, so a test can begin with no store at all.
  const std::string dir = m_root.path() + "/drovane";
};

TEST_F(StoreTest, SetsAsideWhatIsNotARecordingAndKeepsTheRest) {
  std::string reason;
  std::vector<Session> sessions;
  std::vector<records::SetAside> setAside;
  ASSERT_TRUE(records::LoadStore(dir, sessions, setAside, reason)) << "no store yet is empty";
  EXPECT_TRUE(sessions.empty());
  records::NewSession first;
  ASSERT_TRUE(records::BeginSession(dir, 1000, 1000, first, reason)) << reason;
  ASSERT_EQ(write(first.fd, TwoGames().data(), TwoGames().size()), ssize_t(TwoGames().size()));
  close(first.fd);
  // Fails by its name, while the next file has a good name and bad contents. With the 25 written
  // in the loop, 27 files are to be set aside.
  Write("notes.txt", "mine\n");
  Write("20000101T000000Z-5.run", "garbage\n");
  for (int i = 0; i < 25; ++i) Write("20000101T000001Z-" + std::to_string(i) + ".run", "x\n");
  ASSERT_TRUE(records::LoadStore(dir, sessions, setAside, reason)) << reason;
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].file, first.file);
  EXPECT_EQ(sessions[0].games.size(), 2u);
  EXPECT_EQ(setAside.size(), 27u);
  EXPECT_EQ(List("runs"), std::vector<std::string>{first.file});
  // Fewer files are kept in damaged than were moved out of runs; setAside still counts the full
  // 27, and so does the message.
  EXPECT_EQ(List("damaged").size(), records::kMaxDamaged);
  const std::string message = records::SetAsideMessage("drovane", dir, setAside);
  EXPECT_EQ(message.find('\n'), std::string::npos) << "one line";
  EXPECT_EQ(message.rfind("drovane: set aside 27 files of " + dir + "/runs", 0), 0u) << message;
}

TEST_F(StoreTest, ASessionAnotherCopyPlaysIsNeitherMovedNorRemoved) {
  std::string reason;
  records::NewSession mine;
  ASSERT_TRUE(records::BeginSession(dir, 1000, 1000, mine, reason)) << reason;
  // Another copy plays: a session file it holds locked, with nothing whole
  // in it yet.
  const std::string theirs = records::MakeSessionName(2000, 2000, 1);
  Write(theirs, "# A Dro");
  // The pipe tells the parent when the lock is held. Without that wait, LoadStore could run before
  // the child has locked the file and set it aside.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    // Opened in the child after the fork, so the parent shares no part of the lock: flock belongs
    // to the open file, and it goes when the child dies.
    const int fd = open((dir + "/runs/" + theirs).c_str(), O_RDONLY);
    flock(fd, LOCK_EX);
    (void)!write(ready[1], "x", 1);
    // Holds the lock until the parent kills the child. Should a signal handler return instead,
    // _exit leaves without running the test program's own cleanup a second time.
    pause();
    _exit(0);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  std::vector<Session> sessions;
  std::vector<records::SetAside> setAside;
  ASSERT_TRUE(records::LoadStore(dir, sessions, setAside, reason)) << reason;
  // The empty file of mine is no reason for setting aside either, since a session that wrote
  // nothing yet counts as a recording.
  EXPECT_TRUE(setAside.empty());
  // A second session of the same second and seed gets a name of its own.
  records::NewSession again;
  ASSERT_TRUE(records::BeginSession(dir, 1000, 1000, again, reason)) << reason;
  EXPECT_EQ(again.file, "19700101T001640Z-1000-2.run");
  EXPECT_NE(again.file, mine.file);
  close(mine.fd);
  close(again.fd);
  records::EndSession(dir, again.file);
  // Three sessions are far within the bounds, so ending one removes nothing: mine, again and the
  // locked one are still there.
  EXPECT_EQ(List("runs").size(), 3u);
  kill(child, SIGKILL);
  // Waits until the child is really gone, and its lock with it, before the store is read again.
  waitpid(child, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  // Its copy is gone: what it left is not a recording.
  ASSERT_TRUE(records::LoadStore(dir, sessions, setAside, reason)) << reason;
  // The same seven bytes that were left alone under the lock are now set aside, while the two
  // empty sessions stay.
  EXPECT_EQ(setAside.size(), 1u);
}

TEST_F(StoreTest, AStoreThatIsNotAFolderIsAReasonNotACrash) {
  // Makes sure the parent folder exists; finding it there already is as good as making it.
  ASSERT_EQ(mkdir(dir.substr(0, dir.rfind('/')).c_str(), 0700) == 0 || errno == EEXIST, true);
  // The unnamed stream closes at the end of the statement, so the plain file is on disk, in the
  // place of the store's folder, before BeginSession runs.
  std::ofstream(dir) << "a file";
  records::NewSession s;
  std::string reason;
  EXPECT_FALSE(records::BeginSession(dir, 1, 1, s, reason));
  EXPECT_FALSE(reason.empty());
  // After a failed begin the descriptor is -1, which tells a caller that there is nothing to write
  // to or close.
  EXPECT_EQ(s.fd, -1);
}

}  // namespace
