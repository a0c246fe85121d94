#!/bin/sh
# The browser build's link of drovane, run as given (the build's link
# launcher), and failed when the linker's Asyncify pass says that an entry
# of ASYNCIFY_ONLY names no function of the program: the function it meant
# was renamed or inlined away, so the loop's wait would unwind through a
# frame that cannot be rewound.  The output is removed, so that the next
# build links again.
#   asyncify-link.sh LINK-COMMAND...
log=$(mktemp) || exit 1
trap 'rm -f "$log"' EXIT
"$@" >"$log" 2>&1
status=$?
cat "$log" >&2
if grep -q 'Asyncify onlylist contained a non-' "$log"; then
  echo "error: an ASYNCIFY_ONLY entry (app/CMakeLists.txt) names no function of the program;" \
    "the functions that can be on the stack while the loop waits must each be named" >&2
  status=1
fi
if [ "$status" -ne 0 ]; then
  out=
  prev=
  for arg in "$@"; do
    [ "$prev" = "-o" ] && out=$arg
    prev=$arg
  done
  [ -n "$out" ] && rm -f "$out" "${out%.js}.wasm"
fi
exit "$status"
