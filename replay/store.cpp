// The store of kept sessions on disk (see store.h).
#include "replay/store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/files/whole_file.h"
#include "platform/quote/shown.h"
#include "replay/script.h"

namespace records {

namespace {

// Creates only the last part of the path, readable by the owner alone; a missing parent is a
// failure. mkdir reports EEXIST for any kind of file, so the stat afterwards decides: a folder, or
// a link to one, is accepted, and anything else gives a reason.
bool MakeDir(const std::string& path, std::string& reason) {
  if (mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    reason = path + " is not a folder";
    return false;
  }
  reason = "cannot create " + path + ": " + std::strerror(errno);
  return false;
}

// What a file in runs/ is.
enum class Found { Session, InPlay, NotARecording, Gone };

// Reads runs/NAME: a session, one that another copy is playing (locked;
// read all the same, as far as it is written), or not a recording (a
// reason).
Found ReadOne(const std::string& runs, const std::string& name, Session& out, std::string& reason) {
  const std::string path = runs + "/" + name;
  // O_NOFOLLOW makes a symbolic link fail with ELOOP, O_NONBLOCK keeps a FIFO without a writer
  // from blocking the scan, and O_NOCTTY keeps a terminal device from becoming the controlling
  // one.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    // The file went away between Scan's listing and this open, so there is nothing left to move
    // aside.
    if (errno == ENOENT) return Found::Gone;
    reason = errno == ELOOP ? "a symbolic link" : std::strerror(errno);
    return Found::NotARecording;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    reason = "not a regular file";
    return Found::NotARecording;
  }
  bool inPlay = false;
  // BeginSession holds an exclusive lock on the file being played, so a shared one is refused with
  // EWOULDBLOCK. Another failure of flock leaves inPlay false and the file is read as an ordinary
  // one.
  while (flock(fd, LOCK_SH | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    inPlay = errno == EWOULDBLOCK;
    break;
  }
  const std::uint64_t limit = script::kReplayLimits.fileBytes;
  std::string text;
  char buf[65536];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Taken before close, which may change errno.
      reason = std::strerror(errno);
      close(fd);
      return inPlay ? Found::InPlay : Found::NotARecording;
    }
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
    if (text.size() > limit) {
      // Longer than a replay: its games within the first 8 MiB count.
      const std::size_t end = text.rfind('\n', limit);
      // The newline at `end` is kept, so the text stops after a whole line: with a limit of 10 and
      // newlines at 4 and 9, the first 10 bytes stay. Without a newline in that range the cut is
      // at the limit itself.
      text.resize(end == std::string::npos ? limit : end + 1);
      break;
    }
  }
  // Closing also drops the shared lock; the parsing below needs only the copy in `text`.
  close(fd);
  out = Session{};
  out.file = name;
  // The size on disk when the file was opened, not the length of the text kept, so a file cut at
  // the limit still counts in full.
  out.bytes = static_cast<std::uint64_t>(st.st_size);
  const std::optional<SessionName> parsed = ParseSessionName(name);
  if (!parsed) {
    reason = "its name is not a session's";
    return inPlay ? Found::InPlay : Found::NotARecording;
  }
  out.name = *parsed;
  // For a file in play a failure here still gives InPlay, but with a reason set, which is how Scan
  // knows to take its name and not its session.
  if (!ParseRecording(text, out, reason)) return inPlay ? Found::InPlay : Found::NotARecording;
  return inPlay ? Found::InPlay : Found::Session;
}

// Moves runs/NAME to damaged/ (beside any file of that name there), then
// keeps the newest kMaxDamaged there.
void MoveToDamaged(const std::string& dir, const std::string& name) {
  const std::string damaged = dir + "/damaged";
  std::string ignored;
  if (!MakeDir(damaged, ignored)) {
    // Nowhere to keep it: it is removed, so that it stops coming back.
    unlink((dir + "/runs/" + name).c_str());
    return;
  }
  std::string to = damaged + "/" + name;
  // With NAME taken, NAME.2 is tried, then NAME.3 and so on. The last try is NAME.999, and the
  // rename below replaces whatever has the name the loop ends on.
  for (int n = 2; access(to.c_str(), F_OK) == 0 && n < 1000; ++n)
    to = damaged + "/" + name + "." + std::to_string(n);
  if (rename((dir + "/runs/" + name).c_str(), to.c_str()) != 0)
    unlink((dir + "/runs/" + name).c_str());
  // The newest by the time of their move (a rename sets the change time).
  struct Kept {
    std::string name;
    struct timespec when;
  };
  std::vector<Kept> kept;
  if (DIR* d = opendir(damaged.c_str())) {
    while (const dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n == "." || n == "..") continue;
      struct stat st {};
      // lstat looks at a link itself, not at its target. Folders are left out because unlink does
      // not remove them, so they do not count towards kMaxDamaged either.
      if (lstat((damaged + "/" + n).c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
        kept.push_back(Kept{n, st.st_ctim});
    }
    closedir(d);
  }
  // Newest first, by seconds and then nanoseconds; the name settles equal times, so that the order
  // does not depend on readdir.
  std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) {
    if (a.when.tv_sec != b.when.tv_sec) return a.when.tv_sec > b.when.tv_sec;
    if (a.when.tv_nsec != b.when.tv_nsec) return a.when.tv_nsec > b.when.tv_nsec;
    return a.name > b.name;
  });
  // After the sort, the entries from index kMaxDamaged on are the oldest. With no more than that
  // many, nothing is removed.
  for (std::size_t i = kMaxDamaged; i < kept.size(); ++i)
    unlink((damaged + "/" + kept[i].name).c_str());
}

// Reads runs/ (the lock held): the sessions, with the names of those in
// play; what is not a recording is moved aside.
bool Scan(const std::string& dir, std::vector<Session>& sessions, std::vector<std::string>& inPlay,
          std::vector<SetAside>& setAside, std::string& reason) {
  // Only `sessions` is emptied here; `inPlay` and `setAside` are added to, so the caller passes
  // them empty if it wants this scan's results alone.
  sessions.clear();
  const std::string runs = dir + "/runs";
  DIR* d = opendir(runs.c_str());
  if (d == nullptr) {
    if (errno == ENOENT) return true;
    reason = "cannot read " + runs + ": " + std::strerror(errno);
    return false;
  }
  // The names are collected before any file is handled, because MoveToDamaged takes entries out of
  // this same folder, and readdir makes no promise about entries that change while it runs.
  std::vector<std::string> names;
  while (const dirent* e = readdir(d)) {
    const std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    struct stat st {};
    // Folders stay where they are. A link to a folder is not skipped, since lstat does not follow
    // it; ReadOne then refuses it as a symbolic link and it is moved aside.
    if (lstat((runs + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    Session s;
    std::string why;
    switch (ReadOne(runs, name, s, why)) {
      case Found::Session: sessions.push_back(std::move(s)); break;
      case Found::InPlay:
        // Another copy's session, as far as it has come; never moved.
        inPlay.push_back(name);
        if (why.empty()) sessions.push_back(std::move(s));
        break;
      case Found::NotARecording:
        MoveToDamaged(dir, name);
        setAside.push_back(SetAside{name, why});
        break;
      case Found::Gone: break;
    }
  }
  return true;
}

// Takes file names within runs/, as Evict returns them. Failures pass silently: a file that cannot
// be opened, locked or removed simply stays.
void RemoveSessions(const std::string& dir, const std::vector<std::string>& files) {
  for (const std::string& f : files) {
    const std::string path = dir + "/runs/" + f;
    // One that a copy began to play since the scan is left alone.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) continue;
    // flock belongs to the open file, not to the process, so a session that this very program
    // still has open for recording refuses the lock too. The unlink happens while the lock is
    // held.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) unlink(path.c_str());
    close(fd);
  }
}

}  // namespace

std::string StoreDir(const char* xdgDataHome, const char* home) {
  return files::ProgramDir(xdgDataHome, home, ".local/share");
}

std::string SetAsideMessage(const std::string& program, const std::string& dir,
                            const std::vector<SetAside>& setAside) {
  if (setAside.empty()) return "";
  std::string m = program + ": set aside " + std::to_string(setAside.size()) +
                  (setAside.size() == 1 ? " file" : " files") + " of " + dir + "/runs that " +
                  (setAside.size() == 1 ? "is not a recording" : "are not recordings") +
                  " (damaged or foreign), in " + dir + "/damaged:";
  std::size_t shown = 0;
  for (const SetAside& s : setAside) {
    // Three files are named and the rest counted: five give three names and "and 2 more", while
    // exactly three end without this part.
    if (shown == 3) {
      m += " and " + std::to_string(setAside.size() - shown) + " more";
      break;
    }
    m += (shown == 0 ? " " : ", ") + quote::Shown(s.file) + " (" + quote::Shown(s.reason) + ")";
    ++shown;
  }
  return m;
}

bool LoadStore(const std::string& dir, std::vector<Session>& sessions,
               std::vector<SetAside>& setAside, std::string& reason) {
  sessions.clear();
  struct stat st {};
  // Checked before the lock, whose file lies inside `dir`, so a store not yet begun is empty
  // without the lock being tried. Other errors of stat are left to the steps below.
  if (stat((dir + "/runs").c_str(), &st) != 0 && errno == ENOENT) return true;
  files::Lock lock;
  if (!lock.Take(dir + "/lock", reason)) return false;
  std::vector<std::string> inPlay;
  return Scan(dir, sessions, inPlay, setAside, reason);
}

bool BeginSession(const std::string& dir, std::time_t start, std::int64_t seed, NewSession& out,
                  std::string& reason) {
  out = NewSession{};
  // The folders come before the lock because the lock file is kept in `dir`. MakeDir makes one
  // level only, hence MakeParents first and runs/ last.
  if (!files::MakeParents(dir + "/", reason) || !MakeDir(dir, reason) ||
      !MakeDir(dir + "/runs", reason))
    return false;
  files::Lock lock;
  if (!lock.Take(dir + "/lock", reason)) return false;
  std::vector<Session> sessions;
  std::vector<std::string> inPlay;
  if (!Scan(dir, sessions, inPlay, out.setAside, reason)) return false;
  // The 1 stands for the session about to be created, which the scan could not see. EndSession
  // passes 0, as its file is already in runs/.
  RemoveSessions(dir, Evict(sessions, inPlay, 1));
  // Sessions with the same start and seed differ by their copy number: when the name for copy 1
  // exists, copy 2 is tried, up to 9999.
  for (int copy = 1; copy < 10000; ++copy) {
    const std::string name = MakeSessionName(start, seed, copy);
    const std::string path = dir + "/runs/" + name;
    // O_EXCL makes the check and the creation one step, so a recording already there is never
    // opened or overwritten.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      reason = "cannot create " + path + ": " + std::strerror(errno);
      return false;
    }
    // Locked while the store's own lock is still held, so that another copy's scan, which needs
    // that lock, does not come between the creation and this line.
    flock(fd, LOCK_EX | LOCK_NB);
    // From here the caller owns the descriptor; the lock on the session lasts as long as that open
    // file.
    out.fd = fd;
    out.path = path;
    out.file = name;
    return true;
  }
  reason = "too many sessions of one second";
  return false;
}

std::vector<SetAside> EndSession(const std::string& dir, const std::string& current) {
  files::Lock lock;
  std::string reason;
  std::vector<SetAside> setAside;
  // The reason is dropped, since the result carries only the files set aside. Without the lock
  // nothing is scanned or removed.
  if (!lock.Take(dir + "/lock", reason)) return setAside;
  std::vector<Session> sessions;
  std::vector<std::string> keep;
  if (!Scan(dir, sessions, keep, setAside, reason)) return setAside;
  // The ended session's file is closed and so no longer locked, which means Scan did not list it
  // as in play; it has to be added by hand to be kept.
  keep.push_back(current);
  RemoveSessions(dir, Evict(sessions, keep, 0));
  return setAside;
}

}  // namespace records
