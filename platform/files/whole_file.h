// Writing a player's file safely: replaced whole or not at all (a temporary
// file in its folder, flushed, renamed over it, the folder flushed), the
// directories above it made, a symbolic link kept as a link; and an
// exclusive lock, held while a copy of the game reads, merges and writes,
// so that two copies never lose each other's changes.  No SDL here.
#pragma once

#include <string>

namespace files {

// The program's folder under an XDG base directory: `xdgValue`'s
// (XDG_CONFIG_HOME, XDG_DATA_HOME, ...) when it is absolute, else
// `home`/`homeDefault` (".config", ".local/share", ...) when HOME is; then
// "/drovane".  Empty when neither gives an absolute directory.
std::string ProgramDir(const char* xdgValue, const char* home, const char* homeDefault);

// Creates every missing directory above `path`'s last component (mode 0700).
// False with the reason.
bool MakeParents(const std::string& path, std::string& reason);

// The folder `path` is in: "." for a bare name, "/" for a file at the root.
std::string FolderOf(const std::string& path);

// The file a path leads to through its symbolic links (the path itself when
// it is none); empty, with the reason, for a loop of links or a link that
// cannot be read.
std::string LinkTarget(std::string path, std::string& reason);

// Replaces `path` with `text` whole or not at all: a new file beside it,
// written, flushed and renamed over it, then the folder flushed, so that
// after a crash either the old or the new file is there.  The new file keeps
// the old one's permissions (0600 for a new one).  `path` must not be a
// symbolic link (resolve it with LinkTarget first to keep the link).  False
// with the reason; the old file is then as it was.
bool ReplaceWhole(const std::string& path, const std::string& text, std::string& reason);

// The calls that put a replaced file on the disk, which a test may watch
// (null: the system's own).
struct SyncCalls {
  int (*fsync)(int fd);
  int (*rename)(const char* from, const char* to);
};
void SetSyncCalls(const SyncCalls* calls);

// An exclusive advisory lock (flock) on a lock file, taken when made and let
// go when destroyed (or when the process ends, however it ends).  The lock
// file is made when missing (mode 0600) and never removed, so that two
// copies always lock the same file.
class Lock {
 public:
  Lock() = default;
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
  Lock(Lock&& other) noexcept;
  Lock& operator=(Lock&& other) noexcept;
  ~Lock();

  // Waits until the lock on `lockPath` is this process's; false with the
  // reason when the lock file cannot be made or locked.
  bool Take(const std::string& lockPath, std::string& reason);
  bool Held() const { return m_fd >= 0; }
  void Release();

 private:
  int m_fd = -1;
};

}  // namespace files
