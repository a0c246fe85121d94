// Replacing a player's file whole, and the lock beside it.
#include "platform/files/whole_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/quote/shown.h"

namespace files {

namespace {

// Replaces a file by filling a temporary beside it, flushing that and renaming it over the path,
// so a reader opening the path gets the old text or the new, not a part. ReplaceWhole neither
// locks nor follows links: rename would put a plain file in a link's place, so a caller that wants
// the link kept resolves it with LinkTarget first, and one that needs exclusion holds a Lock. The
// flush and rename calls go through one pointer shared by the whole process.
const SyncCalls kSystemCalls{::fsync, ::rename};
const SyncCalls* g_calls = &kSystemCalls;

}  // namespace

void SetSyncCalls(const SyncCalls* calls) { g_calls = calls ? calls : &kSystemCalls; }

// Relative or missing values are passed over, and with neither absolute the result is empty.
// "/data//" gives "/data/drovane".
std::string ProgramDir(const char* xdgValue, const char* home, const char* homeDefault) {
  std::string base;
  if (xdgValue && xdgValue[0] == '/') {
    base = xdgValue;
  } else if (home && home[0] == '/') {
    base = std::string(home) + "/" + homeDefault;
  } else {
    return {};
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/drovane";
}

// The last component is not created: "/a/b/c" makes "/a" and "/a/b".
bool MakeParents(const std::string& path, std::string& reason) {
  for (std::size_t i = 1; i < path.size(); ++i) {
    if (path[i] != '/') continue;
    const std::string dir = path.substr(0, i);
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
      reason = "cannot create " + quote::Escaped(dir) + ": " + std::strerror(errno);
      return false;
    }
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A path that does not exist comes back as it is, so a dangling link yields the place where its
// file would be created.
std::string LinkTarget(std::string path, std::string& reason) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(PATH_MAX, '\0');
    const ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n < 0) {
      reason = "cannot read the link " + quote::Escaped(path) + ": " + std::strerror(errno);
      return {};
    }
    target.resize(static_cast<std::size_t>(n));
    // A relative target counts from the link's own folder: "/a/b" pointing to "c" becomes "/a/c".
    if (target.empty() || target[0] != '/') {
      const std::size_t slash = path.rfind('/');
      target = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + target;
    }
    path = target;
  }
  reason = quote::Escaped(path) + ": " + std::strerror(ELOOP);
  return {};
}

bool ReplaceWhole(const std::string& path, const std::string& text, std::string& reason) {
  const std::string temp = path + ".tmp" + std::to_string(getpid());
  // O_EXCL refuses a temporary that is already there instead of writing into it.
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    reason = "cannot create " + quote::Escaped(temp) + ": " + std::strerror(errno);
    return false;
  }
  // The new file keeps the old one's permissions.
  struct stat old {};
  if (stat(path.c_str(), &old) == 0) fchmod(fd, old.st_mode & 07777);
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write of nothing counts as an I/O error, since retrying it could loop forever.
    if (n <= 0) {
      reason = "cannot write " + quote::Escaped(temp) + ": " + std::strerror(n < 0 ? errno : EIO);
      close(fd);
      unlink(temp.c_str());
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  // Each errno is saved at once, because close may overwrite the one fsync left.
  const int synced = g_calls->fsync(fd) == 0 ? 0 : errno;
  const int closed = close(fd) == 0 ? 0 : errno;
  if (synced || closed) {
    reason =
        "cannot write " + quote::Escaped(temp) + ": " + std::strerror(synced ? synced : closed);
    unlink(temp.c_str());
    return false;
  }
  if (g_calls->rename(temp.c_str(), path.c_str()) != 0) {
    reason = "cannot replace " + quote::Escaped(path) + ": " + std::strerror(errno);
    unlink(temp.c_str());
    return false;
  }
  // The rename itself is on the disk once the folder is.
  const std::string folder = FolderOf(path);
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int dirSynced = dir < 0 ? errno : g_calls->fsync(dir) == 0 ? 0 : errno;
  if (dir >= 0) close(dir);
  // EINVAL is let pass: some file systems cannot flush a folder. On any other failure the new text
  // is already in place although the result is false.
  if (dirSynced != 0 && dirSynced != EINVAL) {
    reason = "cannot flush " + quote::Escaped(folder) + ": " + std::strerror(dirSynced);
    return false;
  }
  return true;
}

// The source gives up its descriptor, so that only one destructor closes it.
Lock::Lock(Lock&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }

Lock& Lock::operator=(Lock&& other) noexcept {
  if (this != &other) {
    Release();
    m_fd = other.m_fd;
    other.m_fd = -1;
  }
  return *this;
}

Lock::~Lock() { Release(); }

bool Lock::Take(const std::string& lockPath, std::string& reason) {
  // An flock still held here on the same file would make the new descriptor wait for it forever.
  Release();
  const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    reason = "cannot open the lock " + quote::Escaped(lockPath) + ": " + std::strerror(errno);
    return false;
  }
  while (flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    reason = "cannot lock " + quote::Escaped(lockPath) + ": " + std::strerror(errno);
    close(fd);
    return false;
  }
  m_fd = fd;
  return true;
}

void Lock::Release() {
  if (m_fd < 0) return;
  close(m_fd);  // closing the only descriptor lets go of the flock
  m_fd = -1;
}

}  // namespace files
