#!/usr/bin/env bash
# The Wayland compositor (the first argument) killed under a running,
# recording game: the game says so in one line of its own, `drovane: lost
# the display: …`, and exits 1, its recording written out whole, as when
# the X server goes away (SDL's Wayland driver only sends a quit event,
# which would end the game as a normal quit, silently, with 0).
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/wl_lib.sh"
: "${DROVANE_SIM:?DROVANE_SIM names drovane-sim}"
start_compositor
start_wayland_game --record "$WORK/lost.rec"
wait_for $SOON traced first-frame || fail "the game showed no frame on $COMPOSITOR"
start_running
wait_ticks 5 || fail "the game does not run on $COMPOSITOR"
kill_compositor KILL
wait_exit $SOON
[ "$EXIT_CODE" -eq 1 ] || fail "$COMPOSITOR killed: exit code $EXIT_CODE, not 1"
lost_display_said "$COMPOSITOR killed"
check_recording "$WORK/lost.rec" "$COMPOSITOR killed"
echo "ok"
