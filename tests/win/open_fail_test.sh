#!/usr/bin/env bash
# A window that fails to open leaves nothing behind: open_fail_probe under a
# private X server and openbox, whose answer to the frame request the
# backend notes before the window's picture fails.
#   open_fail_test.sh OPEN_FAIL_PROBE
. "$(dirname "$0")/../e2e/lib.sh"
probe=$1
start_x
start_wm
out=$(SDL_VIDEODRIVER=x11 "$probe" 2>&1); rc=$?
[ $rc -eq 0 ] || fail "exit $rc: $out"
echo "ok: $out"
