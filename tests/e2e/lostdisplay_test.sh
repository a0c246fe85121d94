#!/usr/bin/env bash
# When the X server goes away under a running game (shut down or killed),
# the program says so in one line of its own and exits 1.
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
echo "ok"
