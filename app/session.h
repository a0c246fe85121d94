// A session that records or replays what the main window's game receives.
// The main dialog hands its game's events to the session, when it has one,
// instead of to the game, and serves the game through the session's host;
// the session passes them on (recording) or ignores them and plays the
// recorded ones instead (replaying).
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "app/options.h"
#include "game/host.h"
#include "platform/gdi/windef.h"

class CGameDlg;

class CGameSession {
 public:
  virtual ~CGameSession() = default;

  // The dialog is about to run; `window` is its own side of the host.
  // Returns the host the game is served by from now on.
  virtual IGameHost& Attach(CGameDlg& dlg, IGameHost& window) = 0;
  // Window initialisation's game part, once the window's surfaces exist.
  virtual void InitGame(const RECT& client) = 0;
  // The Enter command (the key, a controller, a minimised window); false
  // when no game can start for want of the ship's sprite sheet.
  virtual bool EnterCommand() = 0;
  virtual void OnTimer(UINT nIDEvent) = 0;
  virtual void OnKeyDown(UINT nChar, bool repeat) = 0;
  // The dialog has closed: the program's exit code for a failure of the
  // session's own, else 0.
  virtual int Finish() = 0;
};

// The session the command line asks for, made ready before any window
// opens: the recording's file created, the replay's script read and run
// once headless to find any error in it.  A session played is also kept
// (see app/kept.h), its file made at window initialisation.  Null when
// there is nothing to record or replay, or
// when it cannot be made ready: then `exitCode` is set and the reason has
// gone to `err` ("NAME: cannot record to FILE: REASON", exit 1;
// "NAME: FILE line N: REASON", exit 2).
std::unique_ptr<CGameSession> OpenSession(const DrovaneOptions& options, const std::string& name,
                                          std::FILE* err, int& exitCode);

// The recording of the session running now, as far as it has come: what its
// file holds and what is still to be written.  False when nothing records.
bool RecordingSoFar(std::string& text);
