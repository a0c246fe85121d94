#!/usr/bin/env bash
# Enter starts a game, the arrow keys fly the ship, Enter pauses and resumes.
. "$(dirname "$0")/lib.sh"
start_x
start_game
focus_game

key Return
missiles_in() { [ "$(px count "$WORK/start.xwd" 0 0 327 277 800000,FF0000)" -ge 30 ]; }
wait_capture start $SOON missiles_in ||
  fail "only $(px count "$WORK/start.xwd" 0 0 327 277 800000,FF0000) missile-red pixels after Enter"
read -r x0 _ < <(px centre "$WORK/start.xwd" 0 0 327 277 $SHIP_COLOURS)
[ "$x0" != none ] || fail "no ship on the screen"

# Held, Right keeps pushing the ship to the right until it has moved clearly.
ship_x() { read -r SHIP_X _ < <(px centre "$WORK/right.xwd" 0 0 327 277 $SHIP_COLOURS); }
moved_right() { ship_x; [ "$SHIP_X" != none ] && awk -v a="$x0" -v b="$SHIP_X" 'BEGIN{exit !(b > a + 5)}'; }
keydown Right
wait_capture right $SOON moved_right
moved=$?
keyup Right
[ "$moved" -eq 0 ] || fail "ship did not move right: x $x0 -> $SHIP_X"

# Enter pauses: the status line empties (a missile near the top shows one
# white pixel; a status text, a couple of hundred), and then nothing moves.
no_status() { [ "$(px count "$WORK/paused1.xwd" 0 0 327 13 text)" -lt 25 ]; }
key Return
wait_for $SOON timer_stopped || fail "Enter did not stop the tick timer"
wait_capture paused1 $SOON no_status ||
  fail "$(px count "$WORK/paused1.xwd" 0 0 327 13 text) text pixels in the status line while paused"
sleep 0.3
capture paused2
[ "$(px diff "$WORK/paused1.xwd" "$WORK/paused2.xwd")" -eq 0 ] || fail "the paused game still moves"

key Return
changed() { [ "$(px diff "$WORK/paused2.xwd" "$WORK/resumed.xwd")" -gt 0 ]; }
wait_ticks 1 || fail "Enter did not restart the tick timer"
wait_capture resumed $SOON changed || fail "Enter did not resume the game"
echo "ok"
