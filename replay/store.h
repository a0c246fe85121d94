// The store of kept sessions on disk: $XDG_DATA_HOME/drovane/ with runs/
// (one recording per session), damaged/ (what was found in runs/ and is not
// a recording) and lock (held while a copy of the game reads the store to
// change it: sets files aside, removes old sessions, names a new one).
//
// A session being played holds a lock on its own file (flock on the file
// the recorder writes), so that another copy neither removes it nor takes
// it for damaged while it grows.  No SDL.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "replay/records.h"

namespace records {

// $XDG_DATA_HOME/drovane, or ~/.local/share/drovane when XDG_DATA_HOME is
// unset, empty or relative; empty when neither it nor HOME gives an
// absolute directory.  The arguments are the variables' values (null when
// unset).
std::string StoreDir(const char* xdgDataHome, const char* home);

// A file moved out of runs/, and why.
struct SetAside {
  std::string file;
  std::string reason;
};

// The one message for the files set aside ("" when none):
//   PROGRAM: set aside N files of DIR/runs that are not recordings (damaged
//   or foreign), in DIR/damaged: NAME (REASON), ...
std::string SetAsideMessage(const std::string& program, const std::string& dir,
                            const std::vector<SetAside>& setAside);

// Reads the store: every session in runs/ (those other copies are playing
// now too), after moving what is not a recording to damaged/ (at most
// kMaxDamaged kept there, the newest).  A store that does not exist yet is
// empty.  False with the reason when it cannot be read.
bool LoadStore(const std::string& dir, std::vector<Session>& sessions,
               std::vector<SetAside>& setAside, std::string& reason);

// A new session's file, open for the recorder and locked as being played.
struct NewSession {
  int fd = -1;
  std::string path;  // dir/runs/NAME
  std::string file;  // NAME
  std::vector<SetAside> setAside;
};

// Everything the store does when a session begins, under its lock: makes
// the folders, reads it (setting aside what is damaged), removes the oldest
// sessions that must go for the new one to fit the bounds, and creates the
// new session's file, named by its start (UTC) and seed.  False with the
// reason; then nothing was created.
bool BeginSession(const std::string& dir, std::time_t start, std::int64_t seed, NewSession& out,
                  std::string& reason);

// When a session has ended (its file closed): under the lock, removes the
// oldest sessions that must go for the store to fit its bounds, never
// `current`.  What it found to set aside, for the message.
std::vector<SetAside> EndSession(const std::string& dir, const std::string& current);

}  // namespace records
