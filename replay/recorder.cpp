#include "replay/recorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "game/rank.h"
#include "platform/files/whole_file.h"
#include "platform/gdi/cstring.h"
#include "platform/quote/shown.h"
#include "res/embedded.h"

namespace script {

namespace {

// Lines gathered beyond this are written out without waiting for the game's
// end (a long pause on the title screen, say).
constexpr std::size_t kWriteOutBytes = 64 * 1024;

const char* U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

std::string KeysWord(const ArrowKeys& k) {
  std::string w;
  if (k.left) w += 'L';
  if (k.right) w += 'R';
  if (k.up) w += 'U';
  if (k.down) w += 'D';
  return w.empty() ? "-" : w;
}

std::string ArenaLine(const RECT& rc) {
  return "arena " + std::to_string(rc.left) + " " + std::to_string(rc.top) + " " +
         std::to_string(rc.right) + " " + std::to_string(rc.bottom);
}

bool SameArena(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool SameKeys(const ArrowKeys& a, const ArrowKeys& b) {
  return a.left == b.left && a.right == b.right && a.up == b.up && a.down == b.down;
}

}  // namespace

bool Recorder::Open(const std::string& path, Output& out, int& error) {
  // A file size limit (ulimit -f) then fails the write that passes it, which
  // the recorder handles, instead of killing the program.
  std::signal(SIGXFSZ, SIG_IGN);
  out = Output{};
  out.path = path;
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    // A device or a pipe (/dev/stdout among them) is written itself: there
    // is nothing to keep.
    out.fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    error = out.fd < 0 ? errno : 0;
    return out.fd >= 0;
  }
  std::string reason;
  const std::string target = files::LinkTarget(path, reason);
  if (target.empty()) {
    error = ELOOP;
    return false;
  }
  if (exists) {
    // The file must be one the player lets us write, though it is replaced
    // and not written in place.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
      error = errno;
      return false;
    }
    ::close(fd);
  }
  const mode_t mode = exists ? (st.st_mode & 07777) : 0666;
  const std::string folder = files::FolderOf(target);
  // An unnamed file in the folder, so that a kill leaves nothing behind; a
  // named one where the file system has no such files.
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
  if (fd < 0) {
    out.temp = target + ".tmp" + std::to_string(::getpid());
    fd = ::open(out.temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
  }
  if (fd < 0) {
    error = errno;
    return false;
  }
  // The umask applies to a new file only; the old file's mode carries over.
  if (exists) ::fchmod(fd, mode);
  out.fd = fd;
  out.place = target;
  error = 0;
  return true;
}

Recorder::Recorder(Output out, std::string program, std::FILE* warnings)
    : Recorder(out.fd, std::move(out.path), std::move(program), warnings) {
  m_place = std::move(out.place);
  m_temp = std::move(out.temp);
  m_readBack = !m_place.empty();
}

Recorder::Recorder(int fd, std::string path, std::string program, std::FILE* warnings)
    : m_fd(fd), m_path(std::move(path)), m_program(std::move(program)), m_warnings(warnings) {
  Add("# A Drovane session (" + DrovaneVersionLine() +
      "), recorded as a drovane-sim script: drovane-sim FILE or drovane --replay FILE");
}

Recorder::~Recorder() { Finish(); }

RECT Recorder::GetArena() {
  const RECT rc = m_inner->GetArena();
  if (!SameArena(rc, m_arena)) {
    m_arena = rc;
    Add(ArenaLine(rc));
  }
  return rc;
}

ArrowKeys Recorder::GetArrowKeys() {
  const ArrowKeys keys = m_inner->GetArrowKeys();
  if (!SameKeys(keys, m_keys)) {
    m_keys = keys;
    Add("keys " + KeysWord(keys));
  }
  return keys;
}

void Recorder::Init(std::time_t seed, const RECT& arena, std::int64_t ms, const CGame& game) {
  m_session = true;
  Add("seed " + std::to_string(static_cast<long long>(seed)));
  m_arena = arena;
  Add(ArenaLine(arena));
  At(ms);
  Add("init");
  m_state = game.m_nState;
  m_inGame = false;
}

void Recorder::Enter(std::int64_t ms, const CGame& game) {
  At(ms);
  Add("enter");
  AfterEvent(game, false);
}

void Recorder::Timer(UINT id, std::int64_t ms, const CGame& game) {
  At(ms);
  Add("timer " + std::to_string(id));
  AfterEvent(game, id == TIMER_TICK);
}

// A game ends with the tick that finds the results screen (it stops the
// tick timer, and the last relaunches it counts are on the screen), or with
// an Enter that goes back to the title.
void Recorder::AfterEvent(const CGame& game, bool tick) {
  const GameState before = m_state;
  m_state = game.m_nState;
  if (before == STATE_TITLE && m_state == STATE_RUNNING) m_inGame = true;
  if (!m_inGame) return;
  const bool results = tick && before == STATE_RESULT && m_state == STATE_RESULT;
  const bool leftEarly = m_state == STATE_TITLE;
  if (!results && !leftEarly) return;
  if (results || before == STATE_RESULT) Add(ResultsComment(game));
  m_inGame = false;
  WriteOut();
}

std::string Recorder::ResultsComment(const CGame& game) {
  const int rank = EvaluateRank(game.m_nDodgeCount, game.m_dLiveTime);
  char buf[256];
  std::snprintf(
      buf, sizeof buf,
      U8(u8"# results: 生存时间 %.3f 秒, 活动时间 %.3f 秒, 导弹数量 %d 枚, 绝妙躲避 %d次, "),
      game.m_dLiveTime, game.m_dActiveTime, game.m_nMissileCount, game.m_nDodgeCount);
  return buf + GbkToUtf8(RANK_NAMES[rank]) + " (rank " + std::to_string(rank + 1) + " of " +
         std::to_string(RANK_COUNT) + ")";
}

void Recorder::At(std::int64_t ms) {
  if (ms <= m_clockMs) return;
  m_clockMs = ms;
  Add("at " + std::to_string(ms));
}

void Recorder::Add(const std::string& line) {
  if (m_failed) return;
  m_pending += line;
  m_pending += '\n';
  if (m_pending.size() >= kWriteOutBytes) WriteOut();
}

void Recorder::WriteOut() {
  // Until there is a session, the old file stays and nothing is written.
  if (!m_place.empty() && !m_session) return;
  std::size_t done = 0;
  while (!m_failed && done < m_pending.size()) {
    const ssize_t n = ::write(m_fd, m_pending.data() + done, m_pending.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : EIO;
      CutBack(done);
      Warn(error);
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  m_pending.clear();
  if (!m_failed && !m_place.empty() && !Place()) Warn(errno);
}

// The new file, which now holds a session, takes the old one's name: flushed
// first, so that a crash leaves the one or the other whole.  From then on it
// is written where it is.
bool Recorder::Place() {
  if (::fsync(m_fd) != 0 && errno != EINVAL) return false;
  if (m_temp.empty()) {
    const std::string name = m_place + ".tmp" + std::to_string(::getpid());
    const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
    if (::linkat(m_fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) != 0 &&
        ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0)
      return false;
    m_temp = name;
  }
  if (::rename(m_temp.c_str(), m_place.c_str()) != 0) {
    const int error = errno;
    ::unlink(m_temp.c_str());
    m_temp.clear();
    errno = error;
    return false;
  }
  m_temp.clear();
  m_placedAt = std::move(m_place);
  m_place.clear();
  return true;
}

std::string Recorder::Written() const {
  std::string text;
  if (!m_readBack || !m_place.empty()) return text;  // not the recorder's own, or not yet in place
  // Once closed, the file is read where it was put.
  const int fd = m_fd >= 0 ? m_fd : ::open(m_placedAt.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return text;
  char buf[65536];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
    at += n;
  }
  if (fd != m_fd) ::close(fd);
  return text;
}

// After a short write of `done` bytes of the pending lines, the file ends
// in the middle of a line: it is cut back to the end of the last whole one.
// (A device or a pipe cannot be cut; what it took stays.)
void Recorder::CutBack(std::size_t done) {
  const std::size_t lastEnd = done == 0 ? std::string::npos : m_pending.rfind('\n', done - 1);
  const std::size_t whole = lastEnd == std::string::npos ? 0 : lastEnd + 1;
  if (whole == done) return;
  const off_t at = ::lseek(m_fd, 0, SEEK_CUR);
  if (at < 0) return;
  const off_t cut = at - static_cast<off_t>(done - whole);
  if (::ftruncate(m_fd, cut) == 0) ::lseek(m_fd, cut, SEEK_SET);
}

bool Recorder::Finish() {
  if (m_fd < 0) return !m_failed;
  WriteOut();
  if (::close(m_fd) != 0 && !m_failed) Warn(errno);
  m_fd = -1;
  // A new file that never held a session goes; the old one stays.
  if (!m_temp.empty()) ::unlink(m_temp.c_str());
  m_temp.clear();
  return !m_failed;
}

void Recorder::Warn(int error) {
  m_failed = true;
  m_pending.clear();
  if (m_warnings) {
    std::fprintf(m_warnings, "%s: cannot record to %s: %s; the game goes on unrecorded\n",
                 m_program.c_str(), quote::Escaped(m_path).c_str(), std::strerror(error));
    std::fflush(m_warnings);
  }
}

}  // namespace script
