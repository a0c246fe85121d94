#!/usr/bin/env bash
# With NumLock off the keypad's arrows fly the ship as the arrow keys do; with
# NumLock on they are digits and leave it alone.
. "$(dirname "$0")/lib.sh"
start_x
start_game
focus_game

ship() {
  capture "$1"
  px centre "$WORK/$1.xwd" 0 0 327 277 $SHIP_COLOURS
}

# ship_shown NAME: captures NAME; true when the ship is on it.
ship_shown() { read -r SX SY < <(ship "$1") && [ "$SX" != none ]; }
key Return
SX=none
wait_for $SOON ship_shown start
x0=$SX y0=$SY
[ "$x0" != none ] || fail "no ship on the screen after Enter"

# NumLock on: the keypad's 4 (KP_Left without NumLock) does not steer, over
# ten ticks of play while it is held.
key Num_Lock
keydown KP_Left
wait_ticks 10 || fail "the game did not run while the keypad's 4 was held"
read -r x1 y1 < <(ship digits)
keyup KP_Left
key Num_Lock
[ "$x1" != none ] || fail "no ship after holding the keypad's 4 with NumLock on"
awk -v a="$x0" -v b="$x1" 'BEGIN{d = b - a; exit !(d < 2 && d > -2)}' ||
  fail "the keypad's 4 steered with NumLock on: x $x0 -> $x1"

# NumLock off: KP_Left and KP_Up thrust left and up (held until the ship has
# gone 6 pixels each way, or SOON seconds).
# steered: captures "arrows"; true once the ship there has gone 6 pixels
# left and up, or is gone.
steered() {
  read -r x2 y2 < <(ship arrows)
  [ "$x2" != none ] || return 0
  awk -v a="$x1" -v b="$x2" -v c="$y1" -v d="$y2" 'BEGIN{exit !(b < a - 5 && d < c - 5)}'
}
keydown KP_Left KP_Up
wait_for $SOON steered
keyup KP_Left KP_Up
[ "$x2" != none ] || fail "no ship while holding the keypad's arrows"
awk -v a="$x1" -v b="$x2" 'BEGIN{exit !(b < a - 5)}' || fail "KP_Left did not steer left: x $x1 -> $x2"
awk -v a="$y1" -v b="$y2" 'BEGIN{exit !(b < a - 5)}' || fail "KP_Up did not steer up: y $y1 -> $y2"

key Escape
wait_exit 5
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE"
echo "ok"
