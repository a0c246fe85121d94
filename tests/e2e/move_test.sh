#!/usr/bin/env bash
# The system menu's Move (Alt+Space, M): the arrow keys move the window 8
# pixels a press, Enter leaves it there, Esc puts it back, and neither key
# reaches the game.  Under a window manager that refuses every move (xnomove,
# the first argument) the window stays where it is and nothing else happens.
. "$(dirname "$0")/lib.sh"
XNOMOVE=${1:?usage: move_test.sh XNOMOVE}

position() { geometry | cut -d' ' -f1,2; }

# frames_until changing|still SECONDS: true once two captures 0.1 s apart
# differ (the game runs) or are equal (it is paused), within SECONDS.
frames_until() {
  local want=$1 limit=$2 i d
  for i in $(seq $((limit * 5))); do
    capture f1
    sleep 0.1
    capture f2
    d=$(px diff "$WORK/f1.xwd" "$WORK/f2.xwd")
    if [ "$want" = changing ] && [ "$d" -gt 0 ]; then return 0; fi
    if [ "$want" = still ] && [ "$d" -eq 0 ]; then return 0; fi
  done
  return 1
}

for wm in none refusing; do
  start_x
  if [ "$wm" = refusing ]; then
    "$XNOMOVE" > "$WORK/wm.out" 2>&1 &
    wait_for $SOON grep -q ready "$WORK/wm.out" || fail "xnomove did not start"
  fi
  start_game
  focus_game
  key Return
  frames_until changing 5 || fail "($wm) Enter did not start the game"
  read -r x0 y0 < <(position)
  if [ "$wm" = none ]; then want="$((x0 + 24)) $((y0 + 16))"; else want="$x0 $y0"; fi

  # Five steps, then Enter ends the move; the next Enter pauses the game
  # (had the first reached it, the second would resume it).
  key alt+space m
  key Right Right Right Down Down Return
  key Return
  frames_until still 5 || fail "($wm) the Enter that ended the move reached the game"
  read -r x1 y1 < <(position)
  [ "$x1 $y1" = "$want" ] || fail "($wm) the window is at $x1 $y1 after the move, not $want"

  # Esc puts the window back where this move began, and does not close the game.
  key alt+space m
  key Left Left Escape
  key Return
  frames_until changing 5 || fail "($wm) the game did not resume after a cancelled move"
  read -r x2 y2 < <(position)
  [ "$x2 $y2" = "$want" ] || fail "($wm) Esc left the window at $x2 $y2, not $want"

  key Escape
  wait_exit $SOON
  [ "$EXIT_CODE" -eq 0 ] || fail "($wm) exit code $EXIT_CODE"
  stop_x
done
echo "ok"
