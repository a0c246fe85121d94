// drovane's command line: the options struct, the table that fills it, and
// what the program prints for --help.  It is parsed before any display is
// opened.
#pragma once

#include <cstdio>
#include <span>
#include <string>

#include "app/cmdline.h"

struct DrovaneOptions {
  bool help = false;
  bool version = false;
  std::string record;       // --record FILE: write the session to FILE
  std::string replay;       // --replay FILE: play FILE's session in the window
  int game = 0;             // --game K: of the replay, game K alone (0: the whole session)
  bool noKeep = false;      // --no-keep: keep nothing of this session
  bool records = false;     // --records: print the records table and exit
  bool json = false;        // --json: with --records, as JSON
  bool open = false;        // --open: with --records, in the desktop's viewer too
  std::string watch;        // --watch N|best: play entry N of the records
  int scale = 0;            // --scale N: the windows N times as large (0: not given)
  bool fullscreen = false;  // --fullscreen: start in fullscreen
};

// One row per option, in the order --help lists them.
std::span<const cmdline::Option<DrovaneOptions>> DrovaneOptionTable();

// The whole --help text for the program named name.
std::string DrovaneHelp(const std::string& name);

// What main() does with the command line before the window half starts.
struct DrovaneStart {
  bool run = false;  // false: exit at once with exitCode
  int exitCode = 0;
  DrovaneOptions options;
  std::string name;  // the program's name in messages: argv[0]'s file name
};

// Parses argv; prints the help, the version or the error (with a pointer to
// --help) to out or err.  A mistake on the command line exits 2; help or
// version that cannot be written out exits 1.
DrovaneStart ParseDrovaneCommandLine(int argc, const char* const* argv, std::FILE* out,
                                     std::FILE* err);
