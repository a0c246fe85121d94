#!/usr/bin/env bash
# The part of the layering that the build cannot enforce.  Each library sees
# only the include roots of what it links (cmake/layering.cmake), and the
# header of SDL (<SDL.h>) and FreeType's are found only through the
# libraries' own include paths; but some system libraries' headers sit in
# /usr/include itself, where every file finds them.  This check fails when a
# folder includes one of those it must not:
#   only platform/win/ includes X11 (and SDL by its <SDL2/...> path);
#   only platform/gdi/ includes fontconfig and iconv;
#   only render/ writes PNG files with libpng.
cd "$(dirname "$0")/.."
fail=0
check() {  # check DIRS... -- PATTERN MESSAGE
  local dirs=() ; while [ "$1" != "--" ]; do dirs+=("$1"); shift; done; shift
  local hits
  hits=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($1)" "${dirs[@]}" 2>/dev/null)
  if [ -n "$hits" ]; then echo "layering: $2"; echo "$hits"; fail=1; fi
}
check game render replay app res tools platform/gdi platform/timer -- 'SDL|X11/' "only platform/win includes SDL and X11"
check game render replay app res tools platform/win platform/timer -- 'fontconfig|iconv' "only platform/gdi includes fontconfig and iconv"
check game replay app res tools platform -- 'png\.h' "only render/ includes libpng"
[ $fail -eq 0 ] && echo "layering: ok"
exit $fail
