// The command line's display options:
//   --scale N      show the windows N times as large (1 to 8)
//   --fullscreen   start in fullscreen
#pragma once

#include <string>

#include "platform/win/display.h"

// Reads argv[1..argc-1] into `out`; an empty string when every argument was
// understood, else what is wrong with the first that was not.
std::string ParseDisplayOptions(int argc, char** argv, winlayer::DisplayOptions& out);
