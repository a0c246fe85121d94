#!/usr/bin/env bash
# Under a Wayland compositor (weston, on the private X server) with no X
# display: the window shows the title screen with its title bar, takes
# Enter and the arrow keys, and exits 0 on Esc and on SIGTERM; --scale 2
# paints every pixel as a 2 x 2 block; without GL it cannot show a window
# and says so.
. "$(dirname "$0")/lib.sh"
# weston outlives the X server it runs on: end it first.
trap 'stop_weston; cleanup' EXIT
start_x_sized 1280x1024
start_weston
timeout 5 xdotool windowfocus --sync "$WESTON_WID" || fail "could not focus weston's output"
# The pointer on weston's panel (its top 32 rows, which the checks below
# leave out), where its black outline cannot be taken for the game's.
timeout 5 xdotool mousemove --window "$WESTON_WID" 600 2 || fail "xdotool mousemove failed"
# The desktop as weston shows it with no client: captured until the area
# below the panel is painted (no pure black left) and two captures 100 ms
# apart agree.  weston's first paint comes slowly on a loaded machine (its
# start-up fade runs on its clock): the limit only catches a hang.
DESKTOP=
desktop_drawn() {
  capture_weston empty
  local black changed=
  black=$(px count "$WORK/empty.xwd" 0 32 1024 768 000000)
  [ -e "$WORK/empty.prev.xwd" ] && changed=$(px diff "$WORK/empty.prev.xwd" "$WORK/empty.xwd")
  DESKTOP="$black black pixels, ${changed:-?} changed since the capture before"
  [ "$black" -eq 0 ] && [ "$changed" = 0 ] && return 0
  cp "$WORK/empty.xwd" "$WORK/empty.prev.xwd"
  sleep 0.1
  return 1
}
wait_for 60 desktop_drawn || fail "weston's desktop was not drawn ($DESKTOP)"

# The game's picture: the only pure black box below weston's panel (its
# top 32 rows).
GAME_BOX=
game_box_is() {   # game_box_is NAME W H: the box has that size
  capture_weston "$1"
  GAME_BOX=$(px bbox "$WORK/$1.xwd" 0 32 1024 768 000000)
  [ "$(echo "$GAME_BOX" | cut -d' ' -f3,4)" = "$2 $3" ]
}
title_shown() {   # title_shown NAME W H LEAST: the box, with title text in it
  game_box_is "$1" "$2" "$3" || return 1
  local x y w h
  read -r x y w h <<<"$GAME_BOX"
  [ "$(px count "$WORK/$1.xwd" "$x" "$y" $((x + w)) $((y + h)) text)" -ge "$4" ]
}

start_wayland_game
wait_for 10 title_shown title 327 277 5000 || fail "no title screen on weston (black box: ${GAME_BOX:-none})"
read -r gx gy _ _ <<<"$GAME_BOX"
# The title bar that the client draws, above the picture, on the title
# screen that never repaints by itself.
title_bar() {
  capture_weston bar
  [ "$(px diff "$WORK/empty.xwd" "$WORK/bar.xwd" "$gx" $((gy - 20)) $((gx + 327)) "$gy")" -gt 1000 ]
}
wait_for 5 title_bar ||
  fail "no title bar above the game ($(px diff "$WORK/empty.xwd" "$WORK/bar.xwd" "$gx" $((gy - 20)) $((gx + 327)) "$gy") pixels changed there)"

# Right held: the ship, which starts with its corner at the Arena's centre
# (163, 138), flies right.  The compositor gives the game the keyboard on a
# click on its picture (the game does nothing with it), which can come late
# on a loaded machine: click and press Enter until the game's tick timer
# starts; the pointer goes back to the panel.
started=
for try in 1 2 3 4 5; do
  timeout 5 xdotool mousemove --window "$WESTON_WID" $((gx + 160)) $((gy + 200)) click 1 \
    mousemove --window "$WESTON_WID" 600 2 || fail "xdotool click failed"
  key Return
  if wait_for 5 traced "settimer 0"; then started=1; break; fi
done
[ -n "$started" ] || fail "Enter never reached the game on weston"
running() { ! timer_stopped; }
# An Enter that came after its wait was over paused the game: on again.
if timer_stopped; then
  key Return
  wait_for $SOON running || fail "Enter did not resume the game on weston"
fi

# The ship is measured on a paused frame: a capture of weston's output can
# take seconds on a loaded machine, while a ship held against the Arena's
# right edge is soon hit and the game over.  Right is held for 20 ticks
# (about 40 px of flight; fewer when a missile gets it), then Enter pauses;
# once the game's trace says it has shown the paused picture, weston's
# output (which weston composites on its own clock) is captured until it
# stands still.
in_box() { px count "$WORK/paused.xwd" $((gx + $1)) $((gy + $2)) $((gx + $3)) $((gy + $4)) "$5"; }
paused_drawn() {
  capture_weston paused
  if [ -e "$WORK/paused.prev.xwd" ] &&
    [ "$(px diff "$WORK/paused.prev.xwd" "$WORK/paused.xwd" "$gx" "$gy" $((gx + 327)) $((gy + 277)))" -eq 0 ]; then
    return 0
  fi
  cp "$WORK/paused.xwd" "$WORK/paused.prev.xwd"
  sleep 0.1
  return 1
}
# A missile got the ship before the pause (lib.sh: ship_hit): the pause's
# Enter then led from the explosion or the results to the title.
paused_hit() {
  [ "$(in_box 0 0 327 277 "$EXPLOSION_COLOUR")" -gt 0 ] || [ "$(in_box 0 0 327 277 "$SHIP_COLOURS")" -eq 0 ] ||
    [ "$(in_box 35 100 292 164 text)" -ge 400 ] ||
    { [ "$(px at "$WORK/paused.xwd" $((gx + 101)) $((gy + 116)))" = 0000FF ] &&
      [ "$(px at "$WORK/paused.xwd" $((gx + 100)) $((gy + 115)))" = FFFFFF ]; }
}
# 20 ticks more, or the game over sooner (its tick timer stopped).
ticked_or_over() { ticks_reach "$1" || timer_stopped; }
X1=none
for game in 1 2 3 4 5; do
  keydown Right
  want=$(($(ticks) + 20))
  wait_for $SOON ticked_or_over "$want" || fail "the game did not run on weston"
  key Return
  wait_for $SOON timer_stopped || fail "Enter did not pause the game on weston"
  wait_for $SOON painted_since_stop || fail "the game showed no picture once paused on weston"
  rm -f "$WORK/paused.prev.xwd"
  wait_for $SOON paused_drawn || fail "weston's output never stood still with the game paused"
  keyup Right
  if ! paused_hit; then
    read -r X1 _ < <(px centre "$WORK/paused.xwd" "$gx" "$gy" $((gx + 327)) $((gy + 277)) $SHIP_COLOURS)
    awk -v x="$X1" -v g="$gx" 'BEGIN{exit !(x - g > 185)}' ||
      fail "the ship did not fly right on weston (ship at x $X1, box at $gx)"
    break
  fi
  [ "$game" -lt 5 ] || fail "a missile hit the ship in five games in a row on weston"
  # On the title screen: a new game.
  key Return
  wait_for $SOON running || fail "Enter did not start a new game on weston"
done
key Escape
wait_exit 5
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE after Esc on weston"

start_wayland_game
wait_for 10 title_shown title 327 277 5000 || fail "no title screen on weston, second start"
kill -TERM "$GAME_PID"
wait_exit 5
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE after SIGTERM on weston"

start_wayland_game --scale 2
wait_for 10 title_shown title2 654 554 20000 || fail "no 654 x 554 title screen at --scale 2 (black box: ${GAME_BOX:-none})"
read -r x y w h <<<"$GAME_BOX"
[ "$(px blocks "$WORK/title2.xwd" "$x" "$y" "$w" "$h" 2)" = 0 ] || fail "not every pixel is a 2 x 2 block at --scale 2"
key Escape
wait_exit 5
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE at --scale 2"

# No GL for the compositor's windows (no EGL driver found): the window
# cannot show anything, which is no window at all.
__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json start_wayland_game
wait_exit 10
[ "$EXIT_CODE" -eq 1 ] || fail "exit code $EXIT_CODE without EGL, not 1"
[ "$(grep -vc "^drovane-trace " "$WORK/game.err")" -eq 1 ] && grep -q '^drovane: cannot open a window: ..*' "$WORK/game.err" ||
  fail "not the one error line without EGL"
stop_weston
echo "ok"
