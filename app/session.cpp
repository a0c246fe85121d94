#include "app/session.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>
#include <vector>

#include "app/game_dlg.h"
#include "app/notices.h"
#include "game/random.h"
#include "replay/recorder.h"
#include "replay/script.h"

namespace {

// Nanoseconds on the monotonic clock.
std::int64_t SteadyNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// The calendar time that window initialisation read, held while the game
// seeds from it so that the recording names the very value.
std::time_t g_pinnedTime = 0;
std::time_t PinnedTime() { return g_pinnedTime; }

// Recording: every call passes on to the window; the recorder writes it down.
class CRecordSession : public CGameSession {
 public:
  CRecordSession(int fd, const std::string& path, const std::string& name)
      : m_recorder(fd, path, name, stderr) {}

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
    m_startNs = SteadyNs();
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

  int Finish() override {
    m_recorder.Finish();
    return 0;
  }

 private:
  std::int64_t NowMs() const { return (SteadyNs() - m_startNs) / 1'000'000; }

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

  CReplaySession(std::string path, std::string name, script::StoredScript lines)
      : m_path(std::move(path)), m_name(std::move(name)), m_lines(std::move(lines)) {}

  IGameHost& Attach(CGameDlg& dlg, IGameHost& window) override {
    m_dlg = &dlg;
    m_host.window = &window;
    m_runner.emplace(dlg, m_host, nullptr, false);
    return m_host;
  }

  void InitGame(const RECT&) override {
    m_startNs = SteadyNs();
    Pump();
  }

  bool EnterCommand() override { return true; }

  void OnTimer(UINT nIDEvent) override {
    if (nIDEvent == kPaceTimer && !m_paused) Pump();
  }

  void OnKeyDown(UINT nChar, bool repeat) override {
    if (nChar != VK_SPACE || repeat) return;
    if (m_paused) {
      m_startNs += SteadyNs() - m_pausedAtNs;
      m_paused = false;
      Pump();
    } else {
      m_pausedAtNs = SteadyNs();
      m_paused = true;
      m_dlg->KillTimer(kPaceTimer);
    }
  }

  int Finish() override { return m_exitCode; }

 private:
  // Runs the script on to the real time elapsed, then sets the pace timer
  // for the next thing it has to do.  At the end the last frame stays.
  void Pump() {
    const timerq::TimePoint elapsed = SteadyNs() - m_startNs;
    try {
      for (;;) {
        if (m_open && !m_runner->Advance(elapsed)) break;
        m_open = false;
        if (m_next == m_lines.Size()) {
          m_dlg->KillTimer(kPaceTimer);
          Ended();
          return;
        }
        m_current = m_next++;
        m_runner->Start(m_lines.Words(m_current));
        m_open = true;
      }
    } catch (const script::ScriptError& e) {
      // The script ran headless once before the window opened, so this
      // cannot happen but for a fault of the platform's own.
      std::fprintf(stderr, "%s: %s line %ld: %s\n", m_name.c_str(), m_path.c_str(),
                   m_lines.Number(m_current), e.what.c_str());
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
                 m_path.c_str());
    std::fflush(stderr);
    AddTitleNotice("replay ended, Esc quits");
  }

  std::string m_path;
  std::string m_name;
  script::StoredScript m_lines;
  CGameDlg* m_dlg = nullptr;
  CReplayHost m_host;
  std::optional<script::Runner> m_runner;
  std::size_t m_next = 0;
  std::size_t m_current = 0;
  bool m_open = false;
  bool m_paused = false;
  bool m_ended = false;
  std::int64_t m_startNs = 0;
  std::int64_t m_pausedAtNs = 0;
  int m_exitCode = 0;
};

// A replay is held in memory whole: a line and a file of a bounded size (a
// recording grows by some 3 MB an hour).
constexpr std::size_t kReplayLineLimit = 64 * 1024;
constexpr std::size_t kReplayFileLimit = std::size_t{256} << 20;

// Reads the replay's script and runs it once headless: every error that the
// window's replay could meet, found before a window opens.
bool LoadReplay(const std::string& path, const std::string& name, std::FILE* err,
                script::StoredScript& lines) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) {
    std::fprintf(err, "%s: cannot read %s: %s\n", name.c_str(), path.c_str(), std::strerror(errno));
    return false;
  }
  script::ScriptHost host;
  auto game = std::make_unique<CGame>(host);
  script::Runner runner(*game, host, nullptr, false);
  std::string text;
  long number = 0;
  std::size_t bytes = 0;
  bool ok = true;
  auto lineError = [&](const std::string& what) {
    std::fprintf(err, "%s: %s line %ld: %s\n", name.c_str(), path.c_str(), number, what.c_str());
    ok = false;
  };
  {
    script::LineReader reader(in, kReplayLineLimit);
    while (ok && reader.Next(text)) {
      ++number;
      bytes += text.size() + 1;
      if (bytes > kReplayFileLimit) {
        lineError("the file is longer than " + std::to_string(kReplayFileLimit >> 20) +
                  " MiB, the most a replay may be");
        break;
      }
      const std::vector<std::string> words = script::SplitLine(text);
      if (words.empty()) continue;
      try {
        runner.Run(words);
      } catch (const script::ScriptError& e) {
        lineError(e.what);
        break;
      }
      lines.Add(number, text);
    }
    if (ok && reader.TooLong()) {
      ++number;
      lineError("longer than " + std::to_string(kReplayLineLimit) + " bytes");
    }
    if (ok && reader.Error() != 0) {
      std::fprintf(err, "%s: cannot read %s: %s\n", name.c_str(), path.c_str(),
                   std::strerror(reader.Error()));
      ok = false;
    }
  }
  std::fclose(in);
  return ok;
}

}  // namespace

std::unique_ptr<CGameSession> OpenSession(const DrovaneOptions& options, const std::string& name,
                                          std::FILE* err, int& exitCode) {
  exitCode = 0;
  if (!options.record.empty()) {
    int error = 0;
    const int fd = script::Recorder::Create(options.record, error);
    if (fd < 0) {
      std::fprintf(err, "%s: cannot record to %s: %s\n", name.c_str(), options.record.c_str(),
                   std::strerror(error));
      exitCode = 1;
      return nullptr;
    }
    return std::make_unique<CRecordSession>(fd, options.record, name);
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
