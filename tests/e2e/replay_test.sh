#!/usr/bin/env bash
# Replays.  A game recorded in the window with real keys (thrust, a pause,
# one Enter held long enough to repeat) to its results screen, then a second
# game cut off by a kill: drovane-sim replays the file to the same results
# and the same last frame, pixel for pixel; drovane --replay shows the same
# results screen, pauses and resumes on Space, and quits on Esc.  A recording
# ended with Esc is written out at exit; one that cannot be written warns
# once and the game goes on.
. "$(dirname "$0")/lib.sh"
: "${DROVANE_SIM:?DROVANE_SIM names drovane-sim}"
start_x

# Enter commands: each one stops the tick timer first.
enters() { grep -c '^drovane-trace killtimer 0 ' "$WORK/game.err" 2>/dev/null; }
enters_reach() { [ "$(enters)" -ge "$1" ]; }
# enters_settled: no Enter arrived over the last 300 ms (the repeats ended).
LAST_ENTERS=-1
enters_settled() {
  local n; n=$(enters)
  [ "$n" -eq "$LAST_ENTERS" ] && return 0
  LAST_ENTERS=$n
  sleep 0.3
  return 1
}
# The rank bar: a white frame from (100,115) with its blue fill from (101,116).
results_shown() {
  [ "$(px at "$WORK/$1.xwd" 101 116)" = 0000FF ] && [ "$(px at "$WORK/$1.xwd" 100 115)" = FFFFFF ]
}

REC=$WORK/run.rec
start_game --record "$REC"
focus_game
key Return
wait_ticks 5 || fail "the game did not start"
keydown Right
wait_ticks 10 || fail "no ticks while Right was held"
keyup Right
key Return
wait_for $SOON timer_stopped || fail "Enter did not pause"
key Return
wait_ticks 3 || fail "Enter did not resume"
# A held Enter repeats: every repeat is an Enter command the game is given.
before=$(enters)
keydown Return
wait_for $SOON enters_reach $((before + 4)) || { keyup Return; fail "a held Enter did not repeat"; }
keyup Return
wait_for $SOON enters_settled || fail "Enter kept repeating after its release"
timer_stopped && key Return
wait_ticks 3 || fail "the game did not run on after the held Enter"

# The game ends by itself; its last frame stays once the tick timer stops.
results_now() { results_shown now; }
wait_capture now 90 results_now || fail "no results screen within 90 s"
wait_for $SOON timer_stopped || fail "the tick timer still runs on the results screen"
settle last

# A second game, then the program is killed in the middle of it.
kill_in_second_game

# The file holds the first game whole and ends with its results.
last=$(tail -n 1 "$REC")
[ "${last#\# results: }" != "$last" ] || fail "the recording does not end with the results: '$last'"
[ "$(grep -c '^# results: ' "$REC")" -eq 1 ] || fail "more than one game's results in the recording"
grep -q '^keys R$' "$REC" || fail "the held Right is not in the recording"
[ "$(grep -c '^enter$' "$REC")" -ge 7 ] || fail "the repeated Enter commands are not in the recording"

# drovane-sim: the same results, and the same last frame.
{ cat "$REC"; echo "shot last.png"; } | (cd "$WORK" && "$DROVANE_SIM") >"$WORK/sim.json" 2>"$WORK/sim.err" ||
  fail "drovane-sim could not replay the recording: $(cat "$WORK/sim.err")"
json=$(tail -n 1 "$WORK/sim.json")
field() { printf '%s\n' "$json" | sed -n "s/.*\"$1\":\\([-0-9.e]*\\).*/\\1/p"; }
[ "$(field state)" = 16 ] || fail "the replay does not end on the results screen: $json"
want=$(printf '%.3f %.3f %d %d %d' "$(field live)" "$(field active)" "$(field launched)" "$(field dodges)" "$(( $(field rank) + 1 ))")
got=$(printf '%s\n' "$last" | sed 's/[^0-9. ]//g; s/  */ /g; s/^ //; s/ *of 25 *$//; s/ 25$//' | awk '{print $1, $2, $3, $4, $5}')
[ "$got" = "$want" ] || fail "the window's results '$got' (from '$last') differ from the replay's '$want'"
n=$(px diff "$WORK/last.xwd" "$WORK/last.png")
[ "$n" -eq 0 ] || fail "drovane-sim's last frame differs from the window's in $n pixels"

# drovane --replay: the recorded pace, Space holds it, the same last frame.
paced() { grep -c '^drovane-trace timer 100 ' "$WORK/game.err" 2>/dev/null; }
paced_reach() { [ "$(paced)" -ge "$1" ]; }
pace_stopped() {
  local l; l=$(grep -E '^drovane-trace (settimer|killtimer) 100 ' "$WORK/game.err" | tail -n 1)
  [ "${l#drovane-trace killtimer}" != "$l" ]
}
start_game --replay "$REC"
focus_game
wait_for $SOON paced_reach 20 || fail "the replay did not go on"
key space
wait_for $SOON pace_stopped || fail "Space did not pause the replay"
n=$(paced)
settle paused
[ "$(paced)" -eq "$n" ] || fail "the paused replay went on"
key space
wait_for $SOON paced_reach $((n + 5)) || fail "Space did not resume the replay"
final_now() { results_shown final; }
wait_capture final 90 final_now || fail "the replay reached no results screen within 90 s"
wait_for $SOON pace_stopped || fail "the replay's pace timer runs on at its end"
settle final
n=$(px diff "$WORK/last.xwd" "$WORK/final.xwd")
[ "$n" -eq 0 ] || fail "the replay's last frame differs from the recorded game's in $n pixels"
key Escape
wait_exit $SOON
[ "$EXIT_CODE" -eq 0 ] || fail "the replay exited $EXIT_CODE after Esc"

# A replay whose every tick is due at once (a file with no `at` lines, its
# game in an empty Arena, where every tick relaunches missiles): the window
# shows its first frame while the replay plays on, not once the whole file
# has run a second time.
{ printf 'seed 1\ninit\nenter\narena 0 0 0 0\n'; yes 'timer 0' | head -n 100000; } >"$WORK/burst.rec"
start_game --replay "$WORK/burst.rec"
ended() { grep -q '^drovane: the replay of .* has ended; Esc quits$' "$WORK/game.err"; }
wait_for 90 ended || fail "the replay of the ticks due at once did not end"
first=$(grep -n '^drovane-trace first-frame ' "$WORK/game.err" | head -n 1 | cut -d: -f1)
end=$(grep -n '^drovane: the replay of .* has ended' "$WORK/game.err" | head -n 1 | cut -d: -f1)
[ "$first" -lt "$end" ] || fail "the first frame came only after the whole replay had run"
key Escape
wait_exit $SOON
[ "$EXIT_CODE" -eq 0 ] || fail "the replay exited $EXIT_CODE after Esc"

# Esc in the middle of a game: what was recorded is written out at exit.
start_game --record "$WORK/esc.rec"
focus_game
key Return
wait_ticks 3 || fail "the game did not start"
key Escape
wait_exit $SOON
[ "$EXIT_CODE" -eq 0 ] || fail "exit $EXIT_CODE after Esc while recording"
[ "$(grep -c '^timer 0$' "$WORK/esc.rec")" -ge 3 ] || fail "the recording lost its ticks at exit"
"$DROVANE_SIM" "$WORK/esc.rec" >"$WORK/esc.json" 2>"$WORK/sim.err" || fail "the Esc recording does not replay: $(cat "$WORK/sim.err")"

# A recording that cannot be written: one warning, the game plays on, and
# the exit code says that the recording failed.
if [ -w /dev/full ]; then
  start_game --record /dev/full
  focus_game
  key Return
  wait_ticks 3 || fail "the game did not start"
  key Escape
  wait_exit $SOON
  [ "$EXIT_CODE" -eq 1 ] || fail "exit $EXIT_CODE with a full disk (want 1)"
  [ "$(grep -c 'cannot record' "$WORK/game.err")" -eq 1 ] &&
    grep -qx 'drovane: cannot record to /dev/full: No space left on device; the game goes on unrecorded' "$WORK/game.err" ||
    fail "not one warning for a full disk"
fi
echo "ok"
