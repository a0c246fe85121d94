#!/usr/bin/env bash
# A game controller runs every screen: the program attaches a virtual one
# (DROVANE_TEST_PAD, commands through a FIFO).  A starts the game, the stick
# and the D-pad fly the ship, Start pauses and resumes, the D-pad and A choose
# About in the system menu and B closes it, A leads from the results back to
# the title on a controller plugged in again, and Back quits.
. "$(dirname "$0")/lib.sh"
start_x
mkfifo "$WORK/pad" || fail "cannot make a FIFO"
# Read-write: opening never blocks, and the FIFO stays open between commands.
exec 4<>"$WORK/pad"
pad() { printf '%s\n' "$@" >&4; }

# The commands after a plug run once the game has opened the controller, and
# the game has the focus by then (it came before the plug): no waiting here.
DROVANE_TEST_PAD=$WORK/pad start_game
focus_game
pad plug

# ship NAME: the centre "x y" of the ship in capture NAME ("none" when there is none).
ship() { px centre "$WORK/$1.xwd" 0 0 327 277 $SHIP_COLOURS; }

# The ship is measured on paused frames, so that how slowly the test itself
# runs costs the game no time (a game left alone ends within seconds).
# pause NAME: Start, then waits for the paused frame and leaves it in NAME.
pause() {
  pad "press start" "release start"
  wait_for $SOON timer_stopped || fail "Start did not pause the game"
  settle "$1"
}

# fly NAME HOLD LETGO: HOLD, then Start resumes the game for 15 ticks and
# pauses it again (the paused frame in NAME), then LETGO.
fly() {
  pad "$2" "press start" "release start"
  wait_ticks 15 || fail "Start did not resume the game"
  pause "$1"
  pad "$3"
}

# A missile may hit the ship during the flights below (lib.sh: ship_hit);
# once the 15 ticks of the explosion have passed, the pause's Start leads
# from the results to the title.  The flights are tried again in a new game.
results_now() { shows_results now; }
back_at_title() { shows_title title; }
hit() { ship_hit "$1" || shows_title "$1"; }
results_or_title() { shows_results now || shows_title now; }
again() {
  echo "a missile hit the ship in $1: a new game" >&2
  capture now
  if ! results_or_title; then
    pad "press start" "release start"  # paused while exploding: on to the results
    wait_capture now 90 results_or_title || fail "no results screen after the ship was hit"
  fi
  if shows_results now; then
    pad "press a" "release a"
    wait_capture title $SOON back_at_title || fail "A did not lead from the results to the title"
  fi
}
flights() {
  pad "press a" "release a"
  wait_ticks 5 || fail "A did not start the game"
  pause start
  if hit start; then again "the first ticks"; return 1; fi
  # Missiles of every kind (which kinds are near the field after a few
  # ticks depends on the seed: the red ones alone may be only two).
  n=$(px count "$WORK/start.xwd" 0 0 327 277 $MISSILE_COLOURS)
  [ "$n" -ge 30 ] || fail "only $n missile pixels after A"
  read -r x0 _ < <(ship start)
  [ "$x0" != none ] || fail "no ship on the screen"

  # Held over 15 ticks of play, the stick pushes the ship to the right.
  fly right "axis leftx 32767" "axis leftx 0"
  if hit right; then again "the flight right"; return 1; fi
  read -r x1 y1 < <(ship right)
  [ "$x1" != none ] || fail "no ship after the stick pushed right"
  awk -v a="$x0" -v b="$x1" 'BEGIN{exit !(b > a + 5)}' || fail "the stick did not fly the ship right: x $x0 -> $x1"

  fly down "press dpdown" "release dpdown"
  if hit down; then again "the flight down"; return 1; fi
  read -r x2 y2 < <(ship down)
  [ "$x2" != none ] || fail "no ship after the D-pad held down"
  awk -v a="$y1" -v b="$y2" 'BEGIN{exit !(b > a + 5)}' || fail "the D-pad did not fly the ship down: y $y1 -> $y2"
}
until_unhit flights

# Paused, nothing moves: no tick, and a fresh paint shows the same picture;
# Start resumes, and the frames change again.
unchanged down paused2 || fail "Start did not pause the game"
pad "press start" "release start"
resumed() { [ "$(px diff "$WORK/paused2.xwd" "$WORK/resumed.xwd")" -gt 0 ]; }
wait_capture resumed $SOON resumed || fail "Start did not resume the game"

# The system menu: Move is lit first, the D-pad moves on past Close to About.
menu_open() { [ "$(px count "$WORK/menu.xwd" 0 0 327 277 C0C0C0)" -ge 5000 ]; }
key alt+space
wait_capture menu $SOON menu_open || fail "no system menu after Alt+Space"
pad "press dpdown" "release dpdown" "press dpdown" "release dpdown" "press a" "release a"
find_window "关于 Drovane" $SOON >/dev/null || fail "no About box after the D-pad and A in the system menu"
pad "press b" "release b"
window_gone "关于 Drovane" $SOON || fail "B did not close the About box"
kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended with the About box"

# Left to itself the ship is hit; the results show the rank bar.
wait_capture now 90 results_now || fail "no results screen within 90 s"

# B does nothing on the main window; a controller plugged in again works.
# A runs after the game has handled all before the plug, B among it: were B
# to end the game, it would be over before A could lead to the title.
title_or_ended() { game_ended || capture_and title back_at_title; }
pad "press b" "release b" unplug plug "press a" "release a"
wait_for $SOON title_or_ended
kill -0 "$GAME_PID" 2>/dev/null || fail "B ended the game on the main window"
back_at_title || fail "A on a controller plugged in again did not lead back to the title"

pad "press back" "release back"
wait_exit $SOON
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE"
grep -q DROVANE_TEST_PAD "$WORK/game.err" && fail "the pad's commands were refused"
echo "ok"
