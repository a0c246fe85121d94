// The lock beside a player's file: processes that read, change and replace
// the file under it never lose each other's changes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/files/whole_file.h"

namespace {

// A file that cannot be opened gives an empty string, so the first writer can start before
// list.txt exists.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(FileLock, ConcurrentReadChangeReplaceLosesNothing) {
  char dirTemplate[] = "/tmp/drovane-files-XXXXXX";
  ASSERT_NE(mkdtemp(dirTemplate), nullptr);
  const std::string dir = dirTemplate;
  const std::string path = dir + "/list.txt";
  const std::string lockPath = path + ".lock";
  // 8 writers of 25 lines each should leave 200 lines.
  constexpr int kWriters = 8;
  constexpr int kEach = 25;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child leaves only through _exit, so it never runs the parent's checks below or the test
    // program's exit handlers.
    if (pid == 0) {
      for (int i = 0; i < kEach; ++i) {
        // A new lock for each pass, held across both the read and the replacement.
        files::Lock lock;
        std::string reason;
        if (!lock.Take(lockPath, reason)) _exit(2);
        // Read, append one line, replace: without the lock two writers read
        // the same text and one line is lost.
        const std::string text = ReadAll(path);
        // Widens the gap between read and replacement, so that writers not kept apart would very
        // likely overlap.
        usleep(100);
        if (!files::ReplaceWhole(path, text + std::to_string(w) + ":" + std::to_string(i) + "\n",
                                 reason))
          _exit(3);
      }
      _exit(0);
    }
  }
  // One wait per child, in whatever order they end; the file is read only after that. A failed
  // child shows its raw status: exit code 2 prints as 512 on Linux.
  for (int w = 0; w < kWriters; ++w) {
    int status = 0;
    ASSERT_GT(wait(&status), 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  const std::string text = ReadAll(path);
  // The newline ends the searched text, so "3:2" is not found inside "3:20".
  for (int w = 0; w < kWriters; ++w)
    for (int i = 0; i < kEach; ++i)
      EXPECT_NE(text.find(std::to_string(w) + ":" + std::to_string(i) + "\n"), std::string::npos)
          << w << ":" << i;
  std::filesystem::remove_all(dir);
}

TEST(FileLock, ReleasedWhenMovedAwayOrDestroyed) {
  char dirTemplate[] = "/tmp/drovane-files-XXXXXX";
  ASSERT_NE(mkdtemp(dirTemplate), nullptr);
  const std::string lockPath = std::string(dirTemplate) + "/x.lock";
  std::string reason;
  files::Lock a;
  ASSERT_TRUE(a.Take(lockPath, reason)) << reason;
  // Ownership passes to b, and a must then report that it holds nothing.
  files::Lock b = std::move(a);
  EXPECT_FALSE(a.Held());
  EXPECT_TRUE(b.Held());
  b.Release();
  // Free again: another process takes it at once.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // The child can report its result only through its exit code, 0 when the lock was taken.
  if (pid == 0) {
    files::Lock c;
    std::string r;
    _exit(c.Take(lockPath, r) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The directory does not exist, so Take must return false and say why in reason.
  EXPECT_FALSE(files::Lock().Take(std::string(dirTemplate) + "/no/such/dir/x.lock", reason));
  EXPECT_NE(reason.find("cannot open the lock"), std::string::npos) << reason;
  std::filesystem::remove_all(dirTemplate);
}

}  // namespace
