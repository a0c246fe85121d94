// Records a session as a script that drovane-sim and the program's replay
// run again: everything the game received, in order, and nothing else.  It
// stands between the game and its host, passing every call on; the driver
// tells it of each event once the game has had it.
//
//   seed, arena, init   window initialisation (the calendar time it read)
//   at MS               the time of the events that follow, for pacing
//   enter, timer ID     the events
//   keys, arena         what a tick read, where it changed
//   # results: ...      what the results screen showed, after each game
//
// Lines are kept in memory and written out at the end of every game, when
// many have gathered, and at Finish (or WriteOut, when the program ends
// abruptly), so that a crash or a kill loses at most the game in progress.
// The file always ends with a whole line: after a short or failed write it
// is cut back to the last whole line, one warning goes to `warnings`, and
// recording stops.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "game/game.h"
#include "game/host.h"

namespace script {

class Recorder : public IGameHost {
 public:
  // Creates (or empties) the file at `path` for a recording: its descriptor,
  // or -1 with the errno in `error`.
  static int Create(const std::string& path, int& error);

  // Writes to the open file descriptor `fd`, which it closes; `path` and
  // `program` name it in the warning.
  Recorder(int fd, std::string path, std::string program, std::FILE* warnings);
  ~Recorder() override;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // The host that the calls are passed on to.
  void Attach(IGameHost& inner) { m_inner = &inner; }

  RECT GetArena() override;
  void StartTimer(UINT nIDEvent, UINT nElapse) override { m_inner->StartTimer(nIDEvent, nElapse); }
  void StopTimer(UINT nIDEvent) override { m_inner->StopTimer(nIDEvent); }
  void RequestRepaint() override { m_inner->RequestRepaint(); }
  ArrowKeys GetArrowKeys() override;
  std::unique_ptr<CDC> OpenClientDC() override { return m_inner->OpenClientDC(); }

  // The events, each told after the game has had it, with its time in ms.
  void Init(std::time_t seed, const RECT& arena, std::int64_t ms, const CGame& game);
  void Enter(std::int64_t ms, const CGame& game);
  void Timer(UINT id, std::int64_t ms, const CGame& game);

  // Writes out the lines gathered so far (whole lines only), keeping the
  // file open.
  void WriteOut();
  // Writes out what is left and closes the file (at exit); false when the
  // recording failed at any time.
  bool Finish();
  bool Failed() const { return m_failed; }

  // The comment that ends a game: what its results screen shows (UTF-8).
  static std::string ResultsComment(const CGame& game);

 private:
  void At(std::int64_t ms);
  void Add(const std::string& line);
  void AfterEvent(const CGame& game, bool tick);
  void CutBack(std::size_t done);
  void Warn(int error);

  IGameHost* m_inner = nullptr;
  int m_fd;
  std::string m_path;
  std::string m_program;
  std::FILE* m_warnings;
  std::string m_pending;
  bool m_failed = false;
  std::int64_t m_clockMs = 0;
  RECT m_arena{0, 0, 327, 277};
  ArrowKeys m_keys;
  GameState m_state = STATE_TITLE;
  bool m_inGame = false;
};

}  // namespace script
