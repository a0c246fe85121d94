#!/usr/bin/env bash
# With NumLock off the keypad's arrows fly the ship as the arrow keys do; with
# NumLock on they are digits and leave it alone.
. "$(dirname "$0")/lib.sh"
start_x
start_game
focus_game

# ship NAME: the centre "x y" of the ship in capture NAME.
ship() { px centre "$WORK/$1.xwd" 0 0 327 277 $SHIP_COLOURS; }

# The ship is measured on paused frames, so that how slowly the test itself
# runs costs the game no time (a game left alone ends within seconds).
# pause NAME: Enter, then waits for the stopped tick timer and captures the
# paused game as it paints it then into NAME.
pause() {
  key Return
  wait_for $SOON timer_stopped || fail "Enter did not pause the game"
  settle "$1"
}
# run_for N: Enter resumes the game for N ticks.
run_for() {
  key Return
  wait_ticks "$1" || fail "Enter did not resume the game"
}

# A missile may hit the ship during the checks (lib.sh: ship_hit); the
# pause's Enter then leads from the explosion or the results to the title,
# and the checks run again in a new game.
hit() { ship_hit "$1" || shows_title "$1"; }
new_game() {
  echo "a missile hit the ship in $1: a new game" >&2
  capture now
  if shows_results now; then
    key Return
    wait_capture title $SOON shows_title title || fail "Enter did not lead from the results to the title"
  fi
}
checks() {
  key Return
  wait_ticks 1 || fail "Enter did not start the game"
  pause start
  if hit start; then new_game "the first ticks"; return 1; fi
  read -r x0 y0 < <(ship start)

  # NumLock on: the keypad's 4 (KP_Left without NumLock) does not steer, over
  # ten ticks of play while it is held.
  key Num_Lock
  keydown KP_Left
  run_for 10
  pause digits
  keyup KP_Left
  key Num_Lock
  if hit digits; then new_game "the NumLock check"; return 1; fi
  read -r x1 y1 < <(ship digits)
  awk -v a="$x0" -v b="$x1" 'BEGIN{d = b - a; exit !(d < 2 && d > -2)}' ||
    fail "the keypad's 4 steered with NumLock on: x $x0 -> $x1"

  # NumLock off: KP_Left and KP_Up thrust left and up over 15 ticks.
  keydown KP_Left KP_Up
  run_for 15
  pause arrows
  keyup KP_Left KP_Up
  if hit arrows; then new_game "the keypad's arrows"; return 1; fi
  read -r x2 y2 < <(ship arrows)
  awk -v a="$x1" -v b="$x2" 'BEGIN{exit !(b < a - 5)}' || fail "KP_Left did not steer left: x $x1 -> $x2"
  awk -v a="$y1" -v b="$y2" 'BEGIN{exit !(b < a - 5)}' || fail "KP_Up did not steer up: y $y1 -> $y2"
}
until_unhit checks

key Escape
wait_exit $SOON
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE"
echo "ok"
