// The name a program's messages go under: its file name from argv[0].
#pragma once

#include <string>

namespace quote {

// argv[0] without its folders; `fallback` when there is no argv[0] or it
// names no file (empty, or ending in '/').
std::string ProgramName(int argc, const char* const* argv, const char* fallback);

}  // namespace quote
