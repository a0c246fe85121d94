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
//
// A file that is there already stays as it was until the recording holds a
// session (its init): the recording goes to a new file beside it, which
// replaces it at the first write-out after that.  A program that ends
// before (no window could be opened, a script with an error before its
// init) leaves the old file alone.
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
  // Where a recording goes, made ready before anything is recorded.
  struct Output {
    int fd = -1;       // what is written
    std::string path;  // the name the player gave
    // When not empty: the file that `fd` replaces once it holds a session
    // (the player's path, through its symbolic links).  Empty when `fd` is
    // the file itself (a device, a pipe).
    std::string place;
    std::string temp;  // the new file's name; empty while it has none (O_TMPFILE)
  };
  // Checks that a recording can be written to `path` (a file there must be
  // writable, its folder must take a new file) and opens the new file, or the
  // device or pipe itself.  False with the errno in `error`; nothing is
  // changed then.
  static bool Open(const std::string& path, Output& out, int& error);

  // Writes to `out` (see Open), whose descriptor it closes; `program` names
  // it in the warning.
  Recorder(Output out, std::string program, std::FILE* warnings);
  // Writes to the open file descriptor `fd` itself, which it closes; `path`
  // and `program` name it in the warning.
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
  // The lines gathered and not yet written out: with the file's contents,
  // the whole recording so far.
  const std::string& Unwritten() const { return m_pending; }
  // What the recording has written out so far (read back from its file,
  // after Finish too).
  std::string Written() const;

  // The comment that ends a game: what its results screen shows (UTF-8).
  static std::string ResultsComment(const CGame& game);

 private:
  void At(std::int64_t ms);
  void Add(const std::string& line);
  void AfterEvent(const CGame& game, bool tick);
  void CutBack(std::size_t done);
  void Warn(int error);
  bool Place();

  IGameHost* m_inner = nullptr;
  int m_fd;
  std::string m_path;
  std::string m_place;     // the file this one replaces once it holds a session
  std::string m_temp;      // this one's name until then, when it has one
  std::string m_placedAt;  // where it went
  bool m_session = false;
  bool m_readBack = false;  // the file is the recorder's own, open for reading too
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
