#!/usr/bin/env bash
# The scale fits the screen with the window manager's frame (openbox).  On
# 1024 x 845, --scale 3 (981 x 831 and a title bar) shows at 2x and says so
# once; the scale keys step from the scale shown (Ctrl+- goes to 1x, and
# Ctrl+= never goes past 2x), and the frame stays on the screen.  On
# 1100 x 845 the About box, which alone would fit at 3x, opens at the 2x the
# game shows.
. "$(dirname "$0")/lib.sh"

# on_screen H: the client area (with a frame above it) ends inside a screen
# H pixels high.
on_screen() {
  local x y w h
  read -r x y w h < <(geometry)
  [ "$y" -gt 0 ] && [ $(( y + h )) -le "$1" ] || fail "the client area at y = $y, $w x $h, leaves the $1-pixel screen"
}

start_x_sized 1024x845
start_wm
start_game --scale 3
wait_size "654 554"
on_screen 845
said='drovane: --scale 3 does not fit this screen (1024 × 845); showing 2×'
[ "$(grep -cxF "$said" "$WORK/game.err")" = 1 ] || fail "not said once: $said"
focus_game
key ctrl+minus
wait_size "327 277"
key ctrl+equal
wait_size "654 554"
on_screen 845
# No larger scale fits with the frame: Ctrl+= leaves the window as it is.
# Ctrl+- after it shows that the game has handled it: from 2x it comes down
# to 1x (had Ctrl+= grown the window, it would come back to 2x).
key ctrl+equal
wait_size "654 554"
on_screen 845
key ctrl+minus
wait_size "327 277"
key Escape
wait_exit $SOON
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE"
stop_x

start_x_sized 1100x845
start_wm
start_game --scale 3
wait_size "654 554"
timeout 5 xdotool mousemove --window "$GAME_WID" 100 100 click 3 || fail "click failed"
key a
about=$(find_window "关于 Drovane" $SOON) || fail "no About box after a right click, A"
wait_size "704 164" "$about"
key Escape
window_gone "关于 Drovane" $SOON || fail "Esc did not close the About box"
key Escape
wait_exit $SOON
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE"
echo "ok"
