#!/usr/bin/env bash
# A Wayland display that cannot take the game: a compositor without a seat
# (weston's headless backend, on which SDL_Init itself crashes), a socket
# that is not there, one that nobody listens on.  The game finds out before
# SDL does and says in one line which socket it tried and why it failed:
# with DISPLAY set it then runs on the X server; without, it exits 1.
. "$(dirname "$0")/lib.sh"
WESTON_PID=
trap 'stop_weston; cleanup' EXIT
command -v weston >/dev/null || fail "weston is not installed (./check installs it)"
export XDG_RUNTIME_DIR=$WORK/xdg
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
SOCKET=drovane-e2e-$$
weston --backend=headless-backend.so --socket="$SOCKET" --idle-time=0 >"$WORK/weston.log" 2>&1 &
WESTON_PID=$!
headless_ready() { [ -S "$XDG_RUNTIME_DIR/$SOCKET" ] || { kill -0 "$WESTON_PID" 2>/dev/null || return 2; return 1; }; }
wait_for $SOON headless_ready || { cat "$WORK/weston.log" >&2; fail "weston's headless backend did not start"; }
start_x

# said WHAT PATTERN: the game's standard error, less its trace, is one line
# that matches PATTERN.
said() {
  grep -v '^drovane-trace ' "$WORK/game.err" >"$WORK/errors"
  [ "$(grep -c . "$WORK/errors")" -eq 1 ] && grep -qE "$2" "$WORK/errors" ||
    fail "$1: not the one line expected ($2)"
}
# no_x WAYLAND_DISPLAY WHY: without DISPLAY the game exits 1 with that line.
no_x() {
  env -u DISPLAY WAYLAND_DISPLAY="$1" "$DROVANE" >"$WORK/game.out" 2>"$WORK/game.err" &
  GAME_PID=$!
  wait_exit $SOON
  [ "$EXIT_CODE" -eq 1 ] || fail "$1 without DISPLAY: exit code $EXIT_CODE, not 1"
  said "$1 without DISPLAY" "^drovane: cannot open a window: the Wayland display $1 \\($XDG_RUNTIME_DIR/$1\\) cannot be used: $2, and DISPLAY is not set\$"
}
# with_x WAYLAND_DISPLAY WHY: with DISPLAY the game says that line once and
# shows its window on the X server.
with_x() {
  env WAYLAND_DISPLAY="$1" DROVANE_TRACE=1 "$DROVANE" >"$WORK/game.out" 2>"$WORK/game.err" &
  GAME_PID=$!
  wait_for $SOON traced first-frame || fail "$1 with DISPLAY: the game showed no frame"
  grep -q '^drovane-trace video x11 ' "$WORK/game.err" || fail "$1 with DISPLAY: not on the X server"
  find_window Drovane $SOON >/dev/null || fail "$1 with DISPLAY: no window on the X server"
  said "$1 with DISPLAY" "^drovane: the Wayland display $1 \\($XDG_RUNTIME_DIR/$1\\) cannot be used: $2; using the X display $DISPLAY\$"
  kill -TERM "$GAME_PID"
  wait_exit $SOON
  [ "$EXIT_CODE" -eq 0 ] || fail "$1 with DISPLAY: exit code $EXIT_CODE after SIGTERM"
}

SEATLESS='the compositor offers no seat \(no keyboard, no pointer\)'
no_x "$SOCKET" "$SEATLESS"
with_x "$SOCKET" "$SEATLESS"
no_x drovane-e2e-no-such-socket 'there is no such socket'
with_x drovane-e2e-no-such-socket 'there is no such socket'
# weston killed leaves its socket behind, with nobody listening on it.
kill -KILL "$WESTON_PID"
wait "$WESTON_PID" 2>/dev/null
WESTON_PID=
[ -S "$XDG_RUNTIME_DIR/$SOCKET" ] || fail "weston, killed, left no socket behind to try"
no_x "$SOCKET" 'no compositor listens on it'
echo "ok"
