#!/usr/bin/env bash
# When the X server goes away under a running game (shut down or killed),
# the program says so in one line of its own and exits 1.  A recording made
# meanwhile is written out first, whole lines only, and so it is when a
# hangup (the end of the login session) ends the program.
. "$(dirname "$0")/lib.sh"

for signal in TERM KILL; do
  start_x
  start_game
  focus_game
  key Return
  wait_ticks 2 || fail "Enter did not start the game"
  kill -"$signal" "$XVFB_PID"
  wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=
  wait_exit $SOON
  [ "$EXIT_CODE" -eq 1 ] || fail "server $signal: exit code $EXIT_CODE, not 1"
  lost_display_said "server $signal"
done
# check_recording (lib.sh) replays the recordings with drovane-sim.
: "${DROVANE_SIM:?DROVANE_SIM names drovane-sim}"
start_x
start_game --record "$WORK/lost.rec"
focus_game
key Return
wait_ticks 5 || fail "Enter did not start the recorded game"
kill -KILL "$XVFB_PID"
wait "$XVFB_PID" 2>/dev/null
XVFB_PID=
wait_exit $SOON
[ "$EXIT_CODE" -eq 1 ] || fail "recording, server killed: exit code $EXIT_CODE, not 1"
check_recording "$WORK/lost.rec" "the display lost"

start_x
start_game --record "$WORK/hup.rec"
focus_game
key Return
wait_ticks 5 || fail "Enter did not start the recorded game"
kill -HUP "$GAME_PID"
wait_exit $SOON
[ "$EXIT_CODE" -eq 0 ] || fail "recording, hangup: exit code $EXIT_CODE, not 0"
check_recording "$WORK/hup.rec" "a hangup"
stop_x
echo "ok"
