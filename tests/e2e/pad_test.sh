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

DROVANE_TEST_PAD=$WORK/pad "$DROVANE" >"$WORK/game.out" 2>"$WORK/game.err" &
GAME_PID=$!
GAME_WID=$(find_window Drovane 5) || fail "no window titled Drovane appeared"
focus_game
sleep 0.2
pad plug
sleep 0.2

# ship NAME: the centre "x y" of the ship in capture NAME ("none" when there is none).
ship() { px centre "$WORK/$1.xwd" 0 0 327 277 $SHIP_COLOURS; }

pad "press a" "release a"
sleep 0.3
capture start
n=$(px count "$WORK/start.xwd" 0 0 327 277 800000,FF0000)
[ "$n" -ge 30 ] || fail "only $n missile-red pixels after A"
read -r x0 _ < <(ship start)
[ "$x0" != none ] || fail "no ship on the screen"

pad "axis leftx 32767"
sleep 0.4
pad "axis leftx 0"
capture right
read -r x1 y1 < <(ship right)
[ "$x1" != none ] || fail "no ship after the stick pushed right"
awk -v a="$x0" -v b="$x1" 'BEGIN{exit !(b > a + 5)}' || fail "the stick did not fly the ship right: x $x0 -> $x1"

pad "press dpdown"
sleep 0.4
pad "release dpdown"
capture down
read -r x2 y2 < <(ship down)
[ "$x2" != none ] || fail "no ship after the D-pad held down"
awk -v a="$y1" -v b="$y2" 'BEGIN{exit !(b > a + 5)}' || fail "the D-pad did not fly the ship down: y $y1 -> $y2"

pad "press start" "release start"
sleep 0.1
capture paused1
sleep 0.3
capture paused2
[ "$(px diff "$WORK/paused1.xwd" "$WORK/paused2.xwd")" -eq 0 ] || fail "Start did not pause the game"
pad "press start" "release start"
sleep 0.2
capture resumed
[ "$(px diff "$WORK/paused2.xwd" "$WORK/resumed.xwd")" -gt 0 ] || fail "Start did not resume the game"

# The system menu: Move is lit first, the D-pad moves on past Close to About.
key alt+space
sleep 0.2
pad "press dpdown" "release dpdown" "press dpdown" "release dpdown" "press a" "release a"
find_window "关于 Drovane" 5 >/dev/null || fail "no About box after the D-pad and A in the system menu"
pad "press b" "release b"
window_gone "关于 Drovane" 5 || fail "B did not close the About box"
kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended with the About box"

# Left to itself the ship is hit; the results show the rank bar.
done=
for i in $(seq 120); do
  sleep 0.25
  capture now
  if [ "$(px at "$WORK/now.xwd" 101 116)" = 0000FF ] && [ "$(px at "$WORK/now.xwd" 100 115)" = FFFFFF ]; then
    done=1
    break
  fi
done
[ -n "$done" ] || fail "no results screen within 30 s"

# B does nothing on the main window; a controller plugged in again works.
pad "press b" "release b" unplug plug
sleep 0.3
kill -0 "$GAME_PID" 2>/dev/null || fail "B ended the game on the main window"
pad "press a" "release a"
sleep 0.3
capture title
n=$(px count "$WORK/title.xwd" 35 100 292 164 text)
[ "$n" -ge 400 ] || fail "A on a controller plugged in again did not lead back to the title"

pad "press back" "release back"
wait_exit 2
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE"
grep -q DROVANE_TEST_PAD "$WORK/game.err" && fail "the pad's commands were refused"
echo "ok"
