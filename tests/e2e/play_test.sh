#!/usr/bin/env bash
# Enter starts a game, the arrow keys fly the ship, Enter pauses and resumes.
# The ship is measured on paused frames, so that how slowly the test itself
# runs costs the game no time (a game left alone ends within seconds).
. "$(dirname "$0")/lib.sh"
start_x
start_game
focus_game

# pause NAME: Enter, then waits for the paused frame (or, after a hit, the
# title) and leaves it in NAME.
# Paused, the tick timer is stopped and the status line is empty (a missile
# near the top shows one white pixel; a status text, a couple of hundred).
status_empty() { [ "$(px count "$WORK/$1.xwd" 0 0 327 13 text)" -lt 25 ]; }
pause() {
  key Return
  wait_for $SOON timer_stopped || fail "Enter did not stop the tick timer"
  wait_capture "$1" $SOON status_empty "$1" ||
    fail "$(px count "$WORK/$1.xwd" 0 0 327 13 text) text pixels in the status line while paused"
}

# A missile may hit the ship during the checks (lib.sh: ship_hit); the
# pause's Enter then leads from the explosion or the results to the title,
# and the checks run again in a new game.
hit() { shows_title "$1" && echo "a missile hit the ship: a new game" >&2; }
play() {
  key Return
  wait_ticks 5 || fail "Enter did not start the game"
  pause paused1
  hit paused1 && return 1
  unchanged paused1 paused2 || fail "the paused game still moves"
  # Missiles of every kind (which kinds are near the field after a few
  # ticks depends on the seed: the red ones alone may be only two).
  n=$(px count "$WORK/paused1.xwd" 0 0 327 277 $MISSILE_COLOURS)
  [ "$n" -ge 30 ] || fail "only $n missile pixels after Enter"
  read -r x0 _ < <(px centre "$WORK/paused1.xwd" 0 0 327 277 $SHIP_COLOURS)
  [ "$x0" != none ] || fail "no ship on the screen"

  # Held over 15 ticks of play, Right pushes the ship to the right.
  keydown Right
  key Return
  wait_ticks 15 || fail "Enter did not resume the game"
  pause right
  keyup Right
  hit right && return 1
  read -r x1 _ < <(px centre "$WORK/right.xwd" 0 0 327 277 $SHIP_COLOURS)
  [ "$x1" != none ] || fail "no ship after holding Right"
  awk -v a="$x0" -v b="$x1" 'BEGIN{exit !(b > a + 5)}' || fail "ship did not move right: x $x0 -> $x1"
}
until_unhit play

# Enter resumes: the frames change again.
changed() { [ "$(px diff "$WORK/right.xwd" "$WORK/resumed.xwd")" -gt 0 ]; }
key Return
wait_ticks 1 || fail "Enter did not restart the tick timer"
wait_capture resumed $SOON changed || fail "Enter did not resume the game"
echo "ok"
