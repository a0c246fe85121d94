// The kept sessions from the program's side (see kept.h).
#include "app/kept.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/files/whole_file.h"
#include "platform/win/settings.h"
#include "replay/records.h"
#include "replay/store.h"

// Finds the kept sessions through the environment, then prints them as a table or turns one
// entry's number into a file and a game to replay. PrintRecords and ResolveWatch take the same
// path, KeptStoreDir, then Load, then records::MakeTable, so a number read off the printed table
// names the same game for --watch as long as the store has not changed in between. Each call reads
// the store afresh; nothing is held between calls. KeepsThisSession reads the settings alone and
// never touches the store.
extern char** environ;

namespace {

// Reads the store, telling `err` what was set aside.
bool Load(const std::string& dir, const std::string& name, std::FILE* err,
          std::vector<records::Session>& sessions) {
  std::vector<records::SetAside> setAside;
  std::string reason;
  const bool ok = records::LoadStore(dir, sessions, setAside, reason);
  const std::string message = records::SetAsideMessage(name, dir, setAside);
  // What was set aside is told whether or not the load succeeded, and by itself it does not make
  // Load fail.
  if (!message.empty()) std::fprintf(err, "%s\n", message.c_str());
  if (!ok)
    std::fprintf(err, "%s: cannot read the kept sessions: %s\n", name.c_str(), reason.c_str());
  return ok;
}

// $XDG_CACHE_HOME/drovane, or ~/.cache/drovane; empty when neither names
// an absolute folder.
std::string CacheDir() {
  return files::ProgramDir(std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"), ".cache");
}

// Writes the table to the cache and opens it with xdg-open (its own
// argument list, no shell).  False with the reason.
bool OpenInViewer(const std::string& text, bool json, std::string& reason) {
#ifdef __EMSCRIPTEN__
  (void)text;
  (void)json;
  reason = "the browser's page has no desktop viewer";
  return false;
#else
  const std::string dir = CacheDir();
  if (dir.empty()) {
    reason = "neither XDG_CACHE_HOME nor HOME names a folder";
    return false;
  }
  const std::string path = dir + (json ? "/records.json" : "/records.txt");
  // The cache folder may not exist yet, so it is made before the file is written; whichever step
  // fails leaves its own reason.
  if (!files::MakeParents(path, reason) || !files::ReplaceWhole(path, text, reason)) return false;
  char tool[] = "xdg-open";
  std::string arg = path;
  char* argv[] = {tool, arg.data(), nullptr};
  pid_t pid = 0;
  // posix_spawnp returns the error number itself instead of setting errno, so strerror takes the
  // result. Passing environ lets the viewer see the desktop's variables.
  const int error = posix_spawnp(&pid, tool, nullptr, nullptr, argv, environ);
  if (error != 0) {
    reason = std::string("cannot start xdg-open: ") + std::strerror(error);
    return false;
  }
  int status = 0;
  // A signal can interrupt the wait, which is then simply taken up again; waiting also reaps the
  // child.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // WEXITSTATUS means something only after a normal exit, so WIFEXITED is tested first; a viewer
  // killed by a signal counts as a failure too.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    reason = "xdg-open could not open " + path;
    return false;
  }
  return true;
#endif
}

}  // namespace

std::string KeptStoreDir() {
  return records::StoreDir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

bool KeepsThisSession(const DrovaneOptions& options, const std::string& name, std::FILE* err) {
#ifdef __EMSCRIPTEN__
  (void)options;
  (void)name;
  (void)err;
  return false;
#else
  // Decided before the settings are read, so a replay or --no-keep never brings up a complaint
  // about them.
  if (options.noKeep || !options.replay.empty()) return false;
  std::string reason;
  const std::string conf =
      winlayer::SettingsPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  const bool keep = winlayer::LoadKeepSetting(conf, reason);
  if (!reason.empty())
    std::fprintf(err, "%s: %s %s; sessions are kept\n", name.c_str(), conf.c_str(), reason.c_str());
  return keep;
#endif
}

int PrintRecords(bool json, bool open, const std::string& name, std::FILE* out, std::FILE* err) {
  const std::string dir = KeptStoreDir();
  if (dir.empty()) {
    std::fprintf(err, "%s: neither XDG_DATA_HOME nor HOME names a folder for the kept sessions\n",
                 name.c_str());
    return 1;
  }
  std::vector<records::Session> sessions;
  if (!Load(dir, name, err, sessions)) return 1;
  const records::Table table = records::MakeTable(sessions);
  const std::string text = json ? records::FormatJson(table) : records::FormatTable(table);
  // Output is buffered, so a full disk may show only at the flush; both results are tested.
  if (std::fputs(text.c_str(), out) < 0 || std::fflush(out) != 0) {
    std::fprintf(err, "%s: cannot write to standard output\n", name.c_str());
    return 1;
  }
  std::string reason;
  // The viewer comes last: if it fails, the table has already been printed, though the exit code
  // is still 1.
  if (open && !OpenInViewer(text, json, reason)) {
    std::fprintf(err, "%s: cannot show the records: %s\n", name.c_str(), reason.c_str());
    return 1;
  }
  return 0;
}

bool ResolveWatch(DrovaneOptions& options, const std::string& name, std::FILE* err, int& exitCode) {
  exitCode = 0;
  const std::string dir = KeptStoreDir();
  std::vector<records::Session> sessions;
  if (dir.empty() || !Load(dir, name, err, sessions)) {
    if (dir.empty())
      std::fprintf(err, "%s: neither XDG_DATA_HOME nor HOME names a folder for the kept sessions\n",
                   name.c_str());
    exitCode = 1;
    return false;
  }
  const records::Table table = records::MakeTable(sessions);
  // The option's row accepted only "best" or a whole number that fits an int, so atoi meets
  // nothing else here.
  const int n = options.watch == "best" ? 1 : std::atoi(options.watch.c_str());
  // Testing n < 1 first keeps the cast from turning a negative number into a huge one. With 5
  // entries, 5 passes and 6 is refused; with none, even "best" is refused, as 1 > 0.
  if (n < 1 || static_cast<std::size_t>(n) > table.numbered.size()) {
    if (table.numbered.empty()) {
      std::fprintf(err, "%s: no game is kept yet: play one first\n", name.c_str());
    } else {
      std::fprintf(err, "%s: the records have no game %s (they number 1 to %zu: %s --records)\n",
                   name.c_str(), options.watch.c_str(), table.numbered.size(), name.c_str());
    }
    exitCode = 2;
    return false;
  }
  // Entries are numbered from 1 and stored from 0: game 5 is at index 4.
  const records::Entry& e = table.numbered[static_cast<std::size_t>(n) - 1];
  // The options now read as if --replay and --game had been given, and they are changed only on
  // this successful path.
  options.replay = dir + "/runs/" + e.session->file;
  options.game = e.game->k;
  return true;
}
