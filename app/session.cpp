#include "app/session.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>
#include <vector>

#include "app/game_dlg.h"
#include "app/notices.h"
#include "game/random.h"
#include "platform/quote/shown.h"
#include "platform/win/abrupt_exit.h"
#include "platform/win/message_queue.h"
#include "replay/recorder.h"
#include "replay/replay_clock.h"
#include "replay/script.h"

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

// Recording: every call passes on to the window; the recorder writes it down.
class CRecordSession : public CGameSession {
 public:
  CRecordSession(script::Recorder::Output out, const std::string& name)
      : m_recorder(std::move(out), name, stderr) {
    g_recording = this;
    // The display going away ends the program at once: what was recorded
    // is written out first.
    s_current = this;
    winlayer::SetAbruptExitHandler([] {
      if (s_current) s_current->m_recorder.WriteOut();
    });
  }
  ~CRecordSession() override {
    winlayer::SetAbruptExitHandler(nullptr);
    s_current = nullptr;
    if (g_recording == this) g_recording = nullptr;
  }

  void SoFar(std::string& text) const { text = m_recorder.Written() + m_recorder.Unwritten(); }

  IGameHost& Attach(CGameDlg& dlg, IGameHost& window) override {
    m_dlg = &dlg;
    m_recorder.Attach(window);
    return m_recorder;
  }

  void InitGame(const RECT& client) override {
    g_pinnedTime = game_random::CalendarTime();
    game_random::SetCalendarTimeSource(PinnedTime);
    m_dlg->InitGame(client);
    game_random::SetCalendarTimeSource(nullptr);
    m_startNs = winlayer::MonotonicNow();
    m_recorder.Init(g_pinnedTime, client, 0, *m_dlg);
  }

  bool EnterCommand() override {
    const bool ok = m_dlg->EnterCommand();
    m_recorder.Enter(NowMs(), *m_dlg);
    return ok;
  }

  void OnTimer(UINT nIDEvent) override {
    m_dlg->GameTimer(nIDEvent);
    m_recorder.Timer(nIDEvent, NowMs(), *m_dlg);
  }

  void OnKeyDown(UINT, bool) override {}

  // A recording that failed is a failure, though the game went on.
  int Finish() override { return m_recorder.Finish() ? 0 : 1; }

 private:
  std::int64_t NowMs() const { return (winlayer::MonotonicNow() - m_startNs) / 1'000'000; }

  static inline CRecordSession* s_current = nullptr;
  script::Recorder m_recorder;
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
class CReplaySession : public CGameSession {
 public:
  static constexpr UINT kPaceTimer = 100;
  // The longest a pump runs, and how many lines it runs between looks at the
  // clock.
  static constexpr std::int64_t kPumpNs = 8'000'000;
  static constexpr int kLinesBetweenLooks = 64;

  CReplaySession(std::string path, std::string name, script::StoredScript lines)
      : m_path(std::move(path)), m_name(std::move(name)), m_lines(std::move(lines)) {}

  IGameHost& Attach(CGameDlg& dlg, IGameHost& window) override {
    m_dlg = &dlg;
    m_host.window = &window;
    m_runner.emplace(dlg, m_host, nullptr, false);
    m_runner->Limit(script::kReplayLimits);
    return m_host;
  }

  void InitGame(const RECT&) override {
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
    const timerq::TimePoint elapsed = m_clock.Elapsed(startNs);
    try {
      for (int lines = 0;; ++lines) {
        if (lines % kLinesBetweenLooks == kLinesBetweenLooks - 1 &&
            winlayer::MonotonicNow() - startNs >= kPumpNs) {
          m_dlg->SetTimer(kPaceTimer, 1);
          return;
        }
        if (m_open && !m_runner->Advance(elapsed)) break;
        m_open = false;
        if (!m_lines.Next(m_words, m_current)) {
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

  // The replay has nothing more to play: the last frame stays as it is (the
  // title screen's "press Enter", of a replay with no events, too, while
  // Enter does nothing), and the title and standard error say why.
  void Ended() {
    if (m_ended) return;
    m_ended = true;
    std::fprintf(stderr, "%s: the replay of %s has ended; Esc quits\n", m_name.c_str(),
                 Named(m_path));
    std::fflush(stderr);
    AddTitleNotice("replay ended, Esc quits");
  }

  std::string m_path;
  std::string m_name;
  script::StoredScript m_lines;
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
bool LoadReplay(const std::string& path, const std::string& name, std::FILE* err,
                script::StoredScript& lines) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) {
    const int error = errno;
    std::fprintf(err, "%s: cannot read %s: %s\n", name.c_str(), Named(path), std::strerror(error));
    return false;
  }
  script::ScriptHost host;
  auto game = std::make_unique<CGame>(host);
  script::Runner runner(*game, host, nullptr, false);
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
  return true;
}

}  // namespace

std::unique_ptr<CGameSession> OpenSession(const DrovaneOptions& options, const std::string& name,
                                          std::FILE* err, int& exitCode) {
  exitCode = 0;
  if (!options.record.empty()) {
    int error = 0;
    script::Recorder::Output out;
    if (!script::Recorder::Open(options.record, out, error)) {
      std::fprintf(err, "%s: cannot record to %s: %s\n", name.c_str(),
                   quote::Escaped(options.record).c_str(), std::strerror(error));
      exitCode = 1;
      return nullptr;
    }
    return std::make_unique<CRecordSession>(std::move(out), name);
  }
  if (!options.replay.empty()) {
    script::StoredScript lines;
    if (!LoadReplay(options.replay, name, err, lines)) {
      exitCode = 2;
      return nullptr;
    }
    return std::make_unique<CReplaySession>(options.replay, name, std::move(lines));
  }
  return nullptr;
}

bool RecordingSoFar(std::string& text) {
  if (!g_recording) return false;
  g_recording->SoFar(text);
  return true;
}
