// Standard output buffered as natively, for the programs the browser build
// runs under Node (drovane-sim).  Emscripten's C library takes every
// standard stream for a terminal (its isatty says yes for a file or a pipe
// too), so standard output would be flushed line by line whatever it goes
// to: slower, and a write error would show at the first line rather than
// where the native program finds it.  Node's tty module knows whether it is
// a terminal (process.stdout is not touched: making it would switch a pipe
// to non-blocking writes, which then fail when the pipe is full); when it is
// not, standard output is fully buffered, as natively.
#include <emscripten.h>

#include <cstdio>

// clang-format off
EM_JS(int, drovane_stdout_is_terminal, (), { return require('tty').isatty(1) ? 1 : 0; });
// clang-format on

namespace {

// Before main, so before anything is written.
const bool g_buffered = [] {
  if (drovane_stdout_is_terminal() == 0) std::setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
  return true;
}();

}  // namespace
