#include "app/session.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <optional>
#include <vector>

#include "app/game_dlg.h"
#include "app/kept.h"
#include "app/notices.h"
#include "game/random.h"
#include "platform/quote/shown.h"
#include "platform/win/abrupt_exit.h"
#include "platform/win/message_queue.h"
#include "replay/games.h"
#include "replay/recorder.h"
#include "replay/replay_clock.h"
#include "replay/script.h"
#include "replay/store.h"

namespace {

// A file name as a message shows it (control bytes escaped); the pointer
// lasts until the next call.
const char* Named(const std::string& path) {
  static std::string shown;
  shown = quote::Escaped(path);
  return shown.c_str();
}

// The calendar time that window initialisation read, held while the game
// seeds from it so that the recording names the very value.
std::time_t g_pinnedTime = 0;
std::time_t PinnedTime() { return g_pinnedTime; }

class CRecordSession;
CRecordSession* g_recording = nullptr;  // the session recording now

// The host the game is served by while recording: the last recorder in the
// chain window <- --record's <- the kept session's, which is added at
// window initialisation, once the seed that names it is known.
class CChainHost : public IGameHost {
 public:
  RECT GetArena() override { return front->GetArena(); }
  void StartTimer(UINT nIDEvent, UINT nElapse) override { front->StartTimer(nIDEvent, nElapse); }
  void StopTimer(UINT nIDEvent) override { front->StopTimer(nIDEvent); }
  void RequestRepaint() override { front->RequestRepaint(); }
  ArrowKeys GetArrowKeys() override { return front->GetArrowKeys(); }
  std::unique_ptr<CDC> OpenClientDC() override { return front->OpenClientDC(); }
  IGameHost* front = nullptr;
};

// Recording: every call passes on to the window; the recorders write it
// down: into --record's file, and into a new session file of the kept
// sessions' store.
class CRecordSession : public CGameSession {
 public:
  // `out`: --record's file (its descriptor -1 when there is none).
  // `keepDir`: the store the session is kept in, or empty.
  CRecordSession(script::Recorder::Output out, const std::string& name, std::string keepDir)
      : m_name(name), m_keepDir(std::move(keepDir)) {
    if (out.fd >= 0) m_explicit = std::make_unique<script::Recorder>(std::move(out), name, stderr);
    g_recording = this;
    // The display going away ends the program at once: what was recorded
    // is written out first.
    s_current = this;
    winlayer::SetAbruptExitHandler([] {
      if (!s_current) return;
      if (s_current->m_explicit) s_current->m_explicit->WriteOut();
      if (s_current->m_kept) s_current->m_kept->WriteOut();
    });
  }
  ~CRecordSession() override {
    winlayer::SetAbruptExitHandler(nullptr);
    s_current = nullptr;
    if (g_recording == this) g_recording = nullptr;
  }

  // The recording so far (--record's).
  bool SoFar(std::string& text) const {
    text.clear();
    if (!m_explicit) return false;
    text = m_explicit->Written() + m_explicit->Unwritten();
    return true;
  }

  IGameHost& Attach(CGameDlg& dlg, IGameHost& window) override {
    m_dlg = &dlg;
    m_host.front = &window;
    if (m_explicit) {
      m_explicit->Attach(window);
      m_host.front = m_explicit.get();
    }
    return m_host;
  }

  void InitGame(const RECT& client) override {
    g_pinnedTime = game_random::CalendarTime();
    if (!m_keepDir.empty()) BeginKeeping();
    game_random::SetCalendarTimeSource(PinnedTime);
    m_dlg->InitGame(client);
    game_random::SetCalendarTimeSource(nullptr);
    m_startNs = winlayer::MonotonicNow();
    ForEach([&](script::Recorder& r) { r.Init(g_pinnedTime, client, 0, *m_dlg); });
    // The kept file holds whole lines from the start, so that another copy
    // of the game sees a recording in it.
    if (m_kept) m_kept->WriteOut();
  }

  bool EnterCommand() override {
    const bool ok = m_dlg->EnterCommand();
    const std::int64_t ms = NowMs();
    ForEach([&](script::Recorder& r) { r.Enter(ms, *m_dlg); });
    return ok;
  }

  void OnTimer(UINT nIDEvent) override {
    m_dlg->GameTimer(nIDEvent);
    const std::int64_t ms = NowMs();
    ForEach([&](script::Recorder& r) { r.Timer(nIDEvent, ms, *m_dlg); });
  }

  void OnKeyDown(UINT, bool) override {}

  // --record's recording that failed is a failure, though the game went
  // on; the kept one's has warned, and is not.
  int Finish() override {
    const bool ok = !m_explicit || m_explicit->Finish();
    if (m_kept) {
      m_kept->Finish();
      Tell(records::EndSession(m_keepDir, m_keptFile));
    }
    return ok ? 0 : 1;
  }

 private:
  // The kept session's file: made room for, created and locked; when the
  // store cannot have it, one warning and the game goes on unkept.
  void BeginKeeping() {
    records::NewSession created;
    std::string reason;
    if (!records::BeginSession(m_keepDir, g_pinnedTime, g_pinnedTime, created, reason)) {
      std::fprintf(stderr, "%s: cannot keep this session in %s: %s; the game goes on unkept\n",
                   m_name.c_str(), m_keepDir.c_str(), reason.c_str());
      std::fflush(stderr);
      m_keepDir.clear();
      return;
    }
    Tell(created.setAside);
    m_keptFile = created.file;
    m_kept = std::make_unique<script::Recorder>(created.fd, created.path, m_name, stderr);
    m_kept->Attach(*m_host.front);
    m_host.front = m_kept.get();
  }

  void Tell(const std::vector<records::SetAside>& setAside) const {
    const std::string message = records::SetAsideMessage(m_name, m_keepDir, setAside);
    if (message.empty()) return;
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
  }

  template <class F>
  void ForEach(F f) {
    if (m_explicit) f(*m_explicit);
    if (m_kept) f(*m_kept);
  }

  std::int64_t NowMs() const { return (winlayer::MonotonicNow() - m_startNs) / 1'000'000; }

  static inline CRecordSession* s_current = nullptr;
  std::string m_name;
  std::string m_keepDir;
  std::string m_keptFile;
  std::unique_ptr<script::Recorder> m_explicit;
  std::unique_ptr<script::Recorder> m_kept;
  CChainHost m_host;
  CGameDlg* m_dlg = nullptr;
  std::int64_t m_startNs = 0;
};

// The replay's host: the script's Arena, keys and simulated timers; a
// repaint is counted and asked of the window too.
class CReplayHost : public script::ScriptHost {
 public:
  void RequestRepaint() override {
    ScriptHost::RequestRepaint();
    if (window) window->RequestRepaint();
  }
  IGameHost* window = nullptr;
};

// Replaying: the window's own events reach the game not; the script's lines
// run at the pace of the real clock, each time a line lets time pass, on a
// window timer of the session's own.  Space holds and releases the clock.
//
// Watching one game (--game K): the lines before the Enter that starts it
// run at once, unseen; the title screen they leave shows for a moment, then
// the game plays at its pace from that Enter on, and the replay ends with
// the event that gives its results.
class CReplaySession : public CGameSession {
 public:
  static constexpr UINT kPaceTimer = 100;
  // The longest a pump runs, and how many lines it runs between looks at the
  // clock.
  static constexpr std::int64_t kPumpNs = 8'000'000;
  static constexpr int kLinesBetweenLooks = 64;
  // How long the title screen shows before a watched game's Enter.
  static constexpr timerq::TimePoint kTitleLead = 1000 * timerq::kNanosPerMs;

  CReplaySession(std::string path, std::string name, script::StoredScript lines,
                 std::optional<script::WatchedGame> watched)
      : m_path(std::move(path)),
        m_name(std::move(name)),
        m_lines(std::move(lines)),
        m_watched(watched) {}

  IGameHost& Attach(CGameDlg& dlg, IGameHost& window) override {
    m_dlg = &dlg;
    m_host.window = &window;
    m_runner.emplace(dlg, m_host, nullptr, false);
    m_runner->Limit(script::kReplayLimits);
    return m_host;
  }

  void InitGame(const RECT&) override {
    if (m_watched) SkipToWatchedGame();
    m_clock.Start(winlayer::MonotonicNow());
    Pump();
  }

  bool EnterCommand() override { return true; }

  void OnTimer(UINT nIDEvent) override {
    if (nIDEvent == kPaceTimer && !m_clock.Held()) Pump();
  }

  void OnKeyDown(UINT nChar, bool repeat) override {
    if (nChar != VK_SPACE || repeat) return;
    if (m_clock.Held()) {
      m_clock.Release(winlayer::MonotonicNow());
      Pump();
    } else {
      m_clock.Hold(winlayer::MonotonicNow());
      m_dlg->KillTimer(kPaceTimer);
    }
  }

  int Finish() override { return m_exitCode; }

 private:
  // Runs the script on to the real time elapsed, then sets the pace timer
  // for the next thing it has to do.  At the end the last frame stays.  A
  // pump runs for a few milliseconds at most: lines that are all due at once
  // (a file with no `at` lines, whose every tick is due at its start) are
  // played on over the following pumps, so that the window paints between
  // them and shows the replay from its first frame on.
  void Pump() {
    const std::int64_t startNs = winlayer::MonotonicNow();
    const timerq::TimePoint elapsed = m_clock.Elapsed(startNs) + m_offset;
    if (elapsed < m_startAt) {
      const std::int64_t ms = (m_startAt - elapsed + 999'999) / 1'000'000;
      m_dlg->SetTimer(kPaceTimer, static_cast<UINT>(std::max<std::int64_t>(1, ms)));
      return;
    }
    try {
      for (int lines = 0;; ++lines) {
        if (lines % kLinesBetweenLooks == kLinesBetweenLooks - 1 &&
            winlayer::MonotonicNow() - startNs >= kPumpNs) {
          m_dlg->SetTimer(kPaceTimer, 1);
          return;
        }
        if (m_open && !m_runner->Advance(elapsed)) break;
        m_open = false;
        const bool over = m_watched && m_runner->Events() >= m_watched->span.endEvent;
        if (over || !m_lines.Next(m_words, m_current)) {
          m_dlg->KillTimer(kPaceTimer);
          Ended();
          return;
        }
        m_runner->Start(m_words);
        m_open = true;
      }
    } catch (const script::ScriptError& e) {
      // The script ran headless once before the window opened, so this
      // cannot happen but for a fault of the platform's own.
      std::fprintf(stderr, "%s: %s line %ld: %s\n", m_name.c_str(), Named(m_path), m_current,
                   e.what.c_str());
      m_exitCode = 2;
      m_dlg->EndDialog(IDABORT);
      return;
    }
    const std::optional<timerq::TimePoint> stop = m_runner->NextStop();
    const timerq::TimePoint due = stop ? *stop : elapsed;
    const std::int64_t ms = std::max<std::int64_t>(1, (due - elapsed + 999'999) / 1'000'000);
    m_dlg->SetTimer(kPaceTimer, static_cast<UINT>(std::min<std::int64_t>(ms, 1 << 30)));
  }

  // Runs every line before the watched game's Enter at once, and leaves
  // that Enter to be the first line the clock plays, a moment after the
  // title screen shows.  (The headless check found the game, so its Enter
  // is there and the lines before it run without an error.)
  void SkipToWatchedGame() {
    const std::uint64_t before = m_watched->span.startEvent - 1;
    while (m_lines.Next(m_words, m_current)) {
      if (m_words[0] == "enter" && m_runner->Events() == before) {
        m_runner->StopAfter(m_watched->span.endEvent);
        m_runner->Start(m_words);
        m_open = true;
        break;
      }
      m_runner->Run(m_words);
    }
    m_startAt = m_host.now;
    m_offset = std::max<timerq::TimePoint>(0, m_startAt - kTitleLead);
  }

  // The replay has nothing more to play: the last frame stays as it is (the
  // title screen's "press Enter", of a replay with no events, too, while
  // Enter does nothing), and the title and standard error say why.
  void Ended() {
    if (m_ended) return;
    m_ended = true;
    if (m_watched) {
      std::fprintf(stderr, "%s: the replay of game %d of %s has ended; Esc quits\n", m_name.c_str(),
                   m_watched->number, Named(m_path));
    } else {
      std::fprintf(stderr, "%s: the replay of %s has ended; Esc quits\n", m_name.c_str(),
                   Named(m_path));
    }
    std::fflush(stderr);
    AddTitleNotice("replay ended, Esc quits");
  }

  std::string m_path;
  std::string m_name;
  script::StoredScript m_lines;
  std::optional<script::WatchedGame> m_watched;
  // A watched game's clock: the script's time at the replay's start, and
  // the time before which nothing plays.
  timerq::TimePoint m_offset = 0;
  timerq::TimePoint m_startAt = 0;
  CGameDlg* m_dlg = nullptr;
  CReplayHost m_host;
  std::optional<script::Runner> m_runner;
  std::vector<std::string> m_words;
  long m_current = 0;
  bool m_open = false;
  script::ReplayClock m_clock;
  bool m_ended = false;
  int m_exitCode = 0;
};

// Reads the replay's script and runs it once headless, within a replay's
// limits: every error that the window's replay could meet, found before a
// window opens.  The lines it ran are kept for the window.
// With `game` (K > 0) it reads and checks the file only up to game K's
// results comment, and finds game K, or says that there is none.
bool LoadReplay(const std::string& path, const std::string& name, std::FILE* err, int game,
                script::StoredScript& lines, std::optional<script::WatchedGame>& watched) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) {
    const int error = errno;
    std::fprintf(err, "%s: cannot read %s: %s\n", name.c_str(), Named(path), std::strerror(error));
    return false;
  }
  // One game: the file up to that game's results is all it needs.
  std::string prefix;
  if (game > 0) {
    prefix = script::ReadUpToResults(in, game, script::kReplayLimits.fileBytes);
    if (!prefix.empty() && !std::ferror(in)) {
      std::fclose(in);
      in = fmemopen(prefix.data(), prefix.size(), "rb");
      if (in == nullptr) {
        const int error = errno;
        std::fprintf(err, "%s: cannot read %s: %s\n", name.c_str(), Named(path),
                     std::strerror(error));
        return false;
      }
    }
  }
  script::ScriptHost host;
  auto checked = std::make_unique<CGame>(host);
  script::GameFinder finder(*checked);
  script::Runner runner(*checked, host, &finder, false);
  const script::RunEnd end = script::RunScript(in, runner, script::kReplayLimits, &lines);
  std::fclose(in);
  switch (end.kind) {
    case script::RunEnd::Kind::Done: break;
    case script::RunEnd::Kind::Refused:
      std::fprintf(err, "%s: %s line %ld: %s\n", name.c_str(), Named(path), end.line,
                   end.what.c_str());
      return false;
    case script::RunEnd::Kind::Failed:
      std::fprintf(err, "%s: cannot read %s: %s\n", name.c_str(), Named(path),
                   std::strerror(end.error));
      return false;
  }
  if (end.cutOff != 0) {
    std::fprintf(err,
                 "%s: %s line %ld is cut off (it has no line end); the replay ends before it\n",
                 name.c_str(), Named(path), end.cutOff);
  }
  if (game > 0) {
    std::string error;
    watched = script::FindGame(finder, game, error);
    if (!watched) {
      std::fprintf(err, "%s: %s: %s\n", name.c_str(), Named(path), error.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

std::unique_ptr<CGameSession> OpenSession(const DrovaneOptions& options, const std::string& name,
                                          std::FILE* err, int& exitCode) {
  exitCode = 0;
  if (!options.replay.empty()) {
    script::StoredScript lines;
    std::optional<script::WatchedGame> watched;
    if (!LoadReplay(options.replay, name, err, options.game, lines, watched)) {
      exitCode = 2;
      return nullptr;
    }
    return std::make_unique<CReplaySession>(options.replay, name, std::move(lines), watched);
  }
  script::Recorder::Output out;
  if (!options.record.empty()) {
    int error = 0;
    if (!script::Recorder::Open(options.record, out, error)) {
      std::fprintf(err, "%s: cannot record to %s: %s\n", name.c_str(),
                   quote::Escaped(options.record).c_str(), std::strerror(error));
      exitCode = 1;
      return nullptr;
    }
  }
  std::string keepDir;
  if (KeepsThisSession(options, name, err)) {
    keepDir = KeptStoreDir();
    if (keepDir.empty()) {
      std::fprintf(err,
                   "%s: neither XDG_DATA_HOME nor HOME names a folder: this session is not kept\n",
                   name.c_str());
    }
    // A file size limit (ulimit -f) then fails the write that passes it,
    // which the recorder handles, instead of killing the program.
    std::signal(SIGXFSZ, SIG_IGN);
  }
  if (out.fd < 0 && keepDir.empty()) return nullptr;
  return std::make_unique<CRecordSession>(std::move(out), name, keepDir);
}

bool RecordingSoFar(std::string& text) { return g_recording && g_recording->SoFar(text); }
