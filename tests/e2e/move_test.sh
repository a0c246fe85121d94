#!/usr/bin/env bash
# The system menu's Move (Alt+Space, M): the arrow keys move the window 8
# pixels a press, Enter leaves it there, Esc puts it back, and neither key
# reaches the game.  Under a window manager that refuses every move (xnomove,
# the first argument) the window stays where it is and nothing else happens.
. "$(dirname "$0")/lib.sh"
XNOMOVE=${1:?usage: move_test.sh XNOMOVE}

position() {
  timeout 5 xwininfo -id "$GAME_WID" |
    awk '/Absolute upper-left X:/{x=$4} /Absolute upper-left Y:/{y=$4} END{print x, y}'
}

# running NAME: the game's frames change (it is running, not paused).
running() {
  capture "$1a"
  sleep 0.2
  capture "$1b"
  [ "$(px diff "$WORK/$1a.xwd" "$WORK/$1b.xwd")" -gt 0 ]
}

for wm in none refusing; do
  start_x
  if [ "$wm" = refusing ]; then
    "$XNOMOVE" > "$WORK/wm.out" 2>&1 &
    for i in $(seq 100); do grep -q ready "$WORK/wm.out" && break; sleep 0.05; done
    grep -q ready "$WORK/wm.out" || fail "xnomove did not start"
  fi
  start_game
  focus_game
  sleep 0.2
  key Return
  sleep 0.2
  read -r x0 y0 < <(position)

  key alt+space m
  key Right Right Right Down Down
  sleep 0.2
  read -r x1 y1 < <(position)
  key Return
  sleep 0.2
  if [ "$wm" = none ]; then want="$((x0 + 24)) $((y0 + 16))"; else want="$x0 $y0"; fi
  [ "$x1 $y1" = "$want" ] || fail "($wm) the window is at $x1 $y1 after the arrows, not $want"
  running after-enter || fail "($wm) the Enter that ended the move reached the game"

  key alt+space m
  key Left Left
  sleep 0.2
  key Escape
  sleep 0.2
  read -r x2 y2 < <(position)
  [ "$x2 $y2" = "$want" ] || fail "($wm) Esc left the window at $x2 $y2, not $want"
  kill -0 "$GAME_PID" 2>/dev/null || fail "($wm) the Esc that ended the move closed the game"
  running after-esc || fail "($wm) the game stopped after the move"

  key Return
  sleep 0.1
  running paused && fail "($wm) Enter does not pause the game after a move"
  key Escape
  wait_exit 2
  [ "$EXIT_CODE" -eq 0 ] || fail "($wm) exit code $EXIT_CODE"
  kill -TERM "$XVFB_PID" 2>/dev/null
  wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=
done
echo "ok"
