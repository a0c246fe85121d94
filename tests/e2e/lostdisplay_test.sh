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
  grep -v '^drovane-trace ' "$WORK/game.err" > "$WORK/errors"
  grep -q '^drovane: lost the display: ..*' "$WORK/errors" || fail "server $signal: no error line"
  [ "$(grep -c . "$WORK/errors")" -eq 1 ] || fail "server $signal: more than the error line"
done
# check_recording FILE WHAT: FILE holds the header, the start and the ticks
# of a game under way (none had finished), ends with a whole line, and
# replays without a word.
check_recording() {
  head -n 1 "$1" | grep -q '^# A Drovane session' || fail "$2: the recording has no header"
  [ "$(grep -c '^timer 0$' "$1")" -ge 3 ] || fail "$2: the recording lost its ticks"
  [ "$(tail -c 1 "$1" | od -An -tx1 | tr -d ' ')" = 0a ] || fail "$2: the recording ends in the middle of a line"
  "$DROVANE_SIM" "$1" >/dev/null 2>"$WORK/sim.err" && [ ! -s "$WORK/sim.err" ] ||
    fail "$2: the recording does not replay: $(cat "$WORK/sim.err")"
}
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
