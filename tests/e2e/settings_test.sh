#!/usr/bin/env bash
# The scale the player chose is remembered: Ctrl+= then Esc, and the next
# start comes back at the larger scale (an option overrides it for one run).
# A corrupt settings file gives one warning line and the defaults, and stays
# as it is, for the player to mend, even when the player changes a setting
# (one more warning says that it was not saved); a settings directory that cannot be
# written gives one warning line and the game goes on.
. "$(dirname "$0")/lib.sh"
start_x_sized 1920x1080
conf=$XDG_CONFIG_HOME/drovane/drovane.conf

start_game
wait_size "327 277"
focus_game
key ctrl+equal
wait_size "654 554"
key Escape
wait_exit $SOON
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE"
grep -qx 'scale=2' "$conf" || fail "scale=2 not in the settings file: $(cat "$conf")"
[ "$(ls -A "$(dirname "$conf")" | tr '\n' ' ')" = "drovane.conf drovane.conf.lock " ] ||
  fail "more than the settings file and its lock: $(ls -A "$(dirname "$conf")")"

start_game
wait_size "654 554"
key Escape
wait_exit $SOON
start_game_args --scale 1
wait_size "327 277"
key Escape
wait_exit $SOON
grep -qx 'scale=2' "$conf" || fail "an option changed the settings file"
grep -vq "^drovane-trace " "$WORK/game.err" && fail "the game printed something"

# A corrupt file.
printf 'scale=\x89PNG\x00\x01\nfullscreen=perhaps\n' > "$conf"
cp "$conf" "$WORK/corrupt"
start_game
wait_size "327 277"
key Escape
wait_exit $SOON
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE with a corrupt settings file"
[ "$(grep -vc "^drovane-trace " "$WORK/game.err")" -eq 1 ] || fail "not one warning line"
grep -q "^drovane: warning: ignoring the settings in $conf (.*); using the defaults\$" "$WORK/game.err" ||
  fail "not the warning: $(cat "$WORK/game.err")"
cmp -s "$conf" "$WORK/corrupt" || fail "the corrupt file was replaced without a change of the player's"
start_game
focus_game
key ctrl+equal
wait_size "654 554"
key Escape
wait_exit $SOON
cmp -s "$conf" "$WORK/corrupt" || fail "the corrupt file was replaced by the player's change"
[ "$(grep -vc "^drovane-trace " "$WORK/game.err")" -eq 2 ] || fail "not two warning lines: $(cat "$WORK/game.err")"
grep -q "^drovane: warning: cannot save the settings: $conf is kept as it is, since it cannot be used (.*)\$" \
  "$WORK/game.err" || fail "not the warning: $(cat "$WORK/game.err")"

# A settings directory that cannot be made: a file stands where it should be.
export XDG_CONFIG_HOME=$WORK/blocked
echo 'not a directory' > "$XDG_CONFIG_HOME"
start_game
wait_size "327 277"
focus_game
key ctrl+equal
wait_size "654 554"
key ctrl+equal
wait_size "981 831"
key Return
wait_ticks 3 || fail "the game did not start after the settings could not be saved"
kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended"
key Escape
wait_exit $SOON
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE"
[ "$(grep -vc "^drovane-trace " "$WORK/game.err")" -eq 1 ] || fail "not one warning line: $(cat "$WORK/game.err")"
grep -q "^drovane: warning: cannot save the settings: cannot create $XDG_CONFIG_HOME/drovane: " "$WORK/game.err" ||
  fail "not the warning: $(cat "$WORK/game.err")"
echo "ok"
