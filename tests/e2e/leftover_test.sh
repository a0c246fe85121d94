#!/usr/bin/env bash
# A game leaves no process behind: started with no session bus (no
# DBUS_SESSION_BUS_ADDRESS, none in the runtime directory), it makes D-Bus
# start none of its own (the autolaunch through X11 would, and that bus would
# outlive the game as long as the display lives), and it runs no children.
. "$(dirname "$0")/lib.sh"
command -v dbus-launch >/dev/null || fail "dbus-launch is not installed (./check installs dbus-x11)"
start_x
unset DBUS_SESSION_BUS_ADDRESS
export XDG_RUNTIME_DIR=$WORK/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

# ours: the ids of the D-Bus daemons started for this private display.
ours() {
  local p
  for p in $(pgrep -x dbus-daemon); do
    tr '\0' '\n' < "/proc/$p/environ" 2>/dev/null | grep -qxF "DISPLAY=$DISPLAY" && echo "$p"
  done
}
LEFT=
end_leftovers() { [ -z "$LEFT" ] || kill $LEFT 2>/dev/null; }
trap 'end_leftovers; cleanup' EXIT

start_game
focus_game
key Return
wait_ticks 3 || fail "Enter did not start the game"
children=$(pgrep -P "$GAME_PID" | tr '\n' ' ')
key Escape
wait_exit $SOON
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE"
LEFT=$(ours | tr '\n' ' ')
[ -z "$LEFT" ] || fail "a D-Bus daemon ($LEFT) outlived the game"
[ -z "$children" ] || fail "the game ran child processes ($children)"
echo "ok"
