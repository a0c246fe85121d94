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

# A missile may hit the ship while the test measures it (lib.sh: ship_hit):
# then the game is left to reach its results, Enter leads back to the
# title, and the checks run again in a new game.
new_game() {
  echo "a missile hit the ship in $1: a new game" >&2
  wait_capture now 90 shows_results now || fail "no results screen after the ship was hit"
  key Return
  wait_capture title $SOON shows_title title || fail "Enter did not lead from the results to the title"
}
numlock_on=false
release_keys() {
  keyup KP_Left KP_Up
  if $numlock_on; then key Num_Lock; numlock_on=false; fi
}
checks() {
  key Return
  SX=none
  wait_for $SOON ship_shown start
  x0=$SX y0=$SY
  [ "$x0" != none ] || fail "no ship on the screen after Enter"

  # NumLock on: the keypad's 4 (KP_Left without NumLock) does not steer, over
  # ten ticks of play while it is held.
  key Num_Lock
  numlock_on=true
  keydown KP_Left
  wait_ticks 10 || fail "the game did not run while the keypad's 4 was held"
  read -r x1 y1 < <(ship digits)
  release_keys
  if ship_hit digits; then new_game "the NumLock check"; return 1; fi
  [ "$x1" != none ] || fail "no ship after holding the keypad's 4 with NumLock on"
  awk -v a="$x0" -v b="$x1" 'BEGIN{d = b - a; exit !(d < 2 && d > -2)}' ||
    fail "the keypad's 4 steered with NumLock on: x $x0 -> $x1"

  # NumLock off: KP_Left and KP_Up thrust left and up (held until the ship
  # has gone 6 pixels each way, is hit, or SOON seconds).
  keydown KP_Left KP_Up
  wait_for $SOON steered
  release_keys
  if ship_hit arrows; then new_game "the keypad's arrows"; return 1; fi
  [ "$x2" != none ] || fail "no ship while holding the keypad's arrows"
  awk -v a="$x1" -v b="$x2" 'BEGIN{exit !(b < a - 5)}' || fail "KP_Left did not steer left: x $x1 -> $x2"
  awk -v a="$y1" -v b="$y2" 'BEGIN{exit !(b < a - 5)}' || fail "KP_Up did not steer up: y $y1 -> $y2"
}
# steered: captures "arrows"; true once the ship there has gone 6 pixels
# left and up, or is gone or hit.
steered() {
  read -r x2 y2 < <(ship arrows)
  [ "$x2" != none ] || return 0
  ship_hit arrows && return 0
  awk -v a="$x1" -v b="$x2" -v c="$y1" -v d="$y2" 'BEGIN{exit !(b < a - 5 && d < c - 5)}'
}
tries=0
until checks; do
  tries=$((tries + 1))
  [ "$tries" -lt 5 ] || fail "a missile hit the ship in five games in a row"
done

key Escape
wait_exit $SOON
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE"
echo "ok"
