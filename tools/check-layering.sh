#!/usr/bin/env bash
# The part of the layering that the build cannot enforce.  Each library sees
# only the include roots of what it links (cmake/layering.cmake), and the
# header of SDL (<SDL.h>) and FreeType's are found only through the
# libraries' own include paths; but some system libraries' headers sit in
# /usr/include itself, where every file finds them.  This check fails when a
# folder includes one of those it must not:
#   only the window half's backend, platform/win/sdl/, includes X11 and SDL
#   (the library's include path lets all of platform/win find <SDL.h>; the
#   rest of it reaches the desktop through platform/win/backend.h).  The
#   tests and benchmarks, which drive the backend with SDL's own events,
#   are not checked;
#   only platform/gdi/ includes fontconfig and iconv;
#   only render/ writes PNG files with libpng;
#   only the web backend, platform/win/web/, the program's web side,
#   app/web.cpp, and the browser build's tools (tools/web/) include
#   emscripten's headers.
cd "$(dirname "$0")/.."
fail=0
check() {  # check DIRS... -- PATTERN MESSAGE
  local dirs=() ; while [ "$1" != "--" ]; do dirs+=("$1"); shift; done; shift
  local hits
  hits=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($1)" "${dirs[@]}" 2>/dev/null)
  if [ -n "$hits" ]; then echo "layering: $2"; echo "$hits"; fail=1; fi
}
check game render replay app res tools platform/gdi platform/timer platform/win/*.* -- 'SDL|X11/' \
  "only platform/win/sdl/ includes SDL and X11"
check game render replay app res tools platform/win platform/timer -- 'fontconfig|iconv' "only platform/gdi includes fontconfig and iconv"
check game replay app res tools platform -- 'png\.h' "only render/ includes libpng"
check game render replay res tools/*.* platform/gdi platform/timer platform/win/*.* platform/win/sdl \
  app/*.h $(ls app/*.cpp | grep -v '^app/web\.cpp$') -- 'emscripten' \
  "only platform/win/web/, app/web.cpp and tools/web/ include emscripten"
[ $fail -eq 0 ] && echo "layering: ok"
exit $fail
