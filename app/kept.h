// The kept sessions from the program's side: whether this run keeps its
// session, --records, and --watch N turned into the replay of one game.
// All of it before any display is opened.
#pragma once

#include <cstdio>
#include <string>

#include "app/options.h"

// The store's folder from the environment ($XDG_DATA_HOME, $HOME); empty
// when neither names one.
std::string KeptStoreDir();

// Whether this run keeps its session: not for a replay, nor with --no-keep,
// nor with keep=0 in the settings (a bad keep value is told to `err` and
// counts as 1), nor in the browser, whose page keeps its sessions itself.
bool KeepsThisSession(const DrovaneOptions& options, const std::string& name, std::FILE* err);

// --records [--json] [--open]: prints the table to `out`; with `open`, also
// writes it to $XDG_CACHE_HOME/drovane/records.txt (or .json) and opens that
// with xdg-open, for a desktop menu's action, which has no terminal.  The
// exit code: 1 when the store cannot be read, the output cannot be written
// or the viewer cannot be started.
int PrintRecords(bool json, bool open, const std::string& name, std::FILE* out, std::FILE* err);

// --watch N: sets options.replay and options.game to entry N of the
// records (best: entry 1).  False, with the reason told to `err`, when
// there is no such entry (exit 2) or the store cannot be read (exit 1).
bool ResolveWatch(DrovaneOptions& options, const std::string& name, std::FILE* err, int& exitCode);
