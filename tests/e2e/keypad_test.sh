#!/usr/bin/env bash
# With NumLock off the keypad's arrows fly the ship as the arrow keys do; with
# NumLock on they are digits and leave it alone.
. "$(dirname "$0")/lib.sh"
start_x
start_game
focus_game
sleep 0.2

key Return
sleep 0.2
capture start
read -r x0 y0 < <(px centre "$WORK/start.xwd" 0 0 327 277 $SHIP_COLOURS)
[ "$x0" != none ] || fail "no ship on the screen"

# NumLock on: the keypad's 4 (KP_Left without NumLock) does not steer.
key Num_Lock
keydown KP_Left
sleep 0.4
capture digits
keyup KP_Left
key Num_Lock
read -r x1 y1 < <(px centre "$WORK/digits.xwd" 0 0 327 277 $SHIP_COLOURS)
[ "$x1" != none ] || fail "no ship after holding the keypad's 4 with NumLock on"
awk -v a="$x0" -v b="$x1" 'BEGIN{d = b - a; exit !(d < 2 && d > -2)}' ||
  fail "the keypad's 4 steered with NumLock on: x $x0 -> $x1"

# NumLock off: KP_Left and KP_Up thrust left and up.
keydown KP_Left KP_Up
sleep 0.4
capture arrows
keyup KP_Left KP_Up
read -r x2 y2 < <(px centre "$WORK/arrows.xwd" 0 0 327 277 $SHIP_COLOURS)
[ "$x2" != none ] || fail "no ship after holding the keypad's arrows"
awk -v a="$x1" -v b="$x2" 'BEGIN{exit !(b < a - 5)}' || fail "KP_Left did not steer left: x $x1 -> $x2"
awk -v a="$y1" -v b="$y2" 'BEGIN{exit !(b < a - 5)}' || fail "KP_Up did not steer up: y $y1 -> $y2"

key Escape
wait_exit 2
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE"
echo "ok"
