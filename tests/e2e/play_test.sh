#!/usr/bin/env bash
# Enter starts a game, the arrow keys fly the ship, Enter pauses and resumes.
. "$(dirname "$0")/lib.sh"
start_x
start_game
focus_game
sleep 0.2

key Return
sleep 0.3
capture start
n=$(px count "$WORK/start.xwd" 0 0 327 277 800000,FF0000)
[ "$n" -ge 30 ] || fail "only $n missile-red pixels after Enter"
read -r x0 _ < <(px centre "$WORK/start.xwd" 0 0 327 277 $SHIP_COLOURS)
[ "$x0" != none ] || fail "no ship on the screen"

keydown Right
sleep 0.5
capture right
keyup Right
read -r x1 _ < <(px centre "$WORK/right.xwd" 0 0 327 277 $SHIP_COLOURS)
[ "$x1" != none ] || fail "no ship after holding Right"
awk -v a="$x0" -v b="$x1" 'BEGIN{exit !(b > a + 5)}' || fail "ship did not move right: x $x0 -> $x1"

key Return
sleep 0.1
capture paused1
sleep 0.3
capture paused2
[ "$(px diff "$WORK/paused1.xwd" "$WORK/paused2.xwd")" -eq 0 ] || fail "the paused game still moves"
# No status text while paused (a missile near the top shows one white pixel;
# a status text, a couple of hundred).
n=$(px count "$WORK/paused1.xwd" 0 0 327 13 text)
[ "$n" -lt 25 ] || fail "$n text pixels in the status line while paused"

key Return
sleep 0.2
capture resumed
[ "$(px diff "$WORK/paused2.xwd" "$WORK/resumed.xwd")" -gt 0 ] || fail "Enter did not resume the game"
echo "ok"
