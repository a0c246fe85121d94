#!/usr/bin/env bash
# The desktop's scale: Xft.dpi 192 in the X resources opens the window at
# 2x, GDK_SCALE comes before it, and a scale that does not fit the screen
# becomes the largest that does.  Options and scale keys aside, the picture
# is the game's: the client rectangle the game sees stays 327 x 277.
. "$(dirname "$0")/lib.sh"
command -v xrdb >/dev/null || fail "xrdb is not installed (./check installs it)"

start_x_sized 1920x1080
echo 'Xft.dpi: 192' | timeout 5 xrdb -merge || fail "xrdb failed"
start_game
wait_size "654 554"
key Escape
wait_exit $SOON
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE"

GDK_SCALE=3 start_game
wait_size "981 831"
key Escape
wait_exit $SOON

# 144 dpi is 1.5: rounds down.
echo 'Xft.dpi: 144' | timeout 5 xrdb -merge || fail "xrdb failed"
start_game
wait_size "327 277"
key Escape
wait_exit $SOON
stop_x

# 800 x 600: 3x (981 x 831) does not fit, 2x does.
start_x_sized 800x600
start_game_args --scale 3
wait_size "654 554"
# No larger scale fits: Ctrl+= leaves the window as it is.  Ctrl+- after it
# shows that the game has handled it: from 2x it comes down to 1x (had
# Ctrl+= grown the window, it would come back to 2x).
key ctrl+equal
wait_size "654 554"
key ctrl+minus
wait_size "327 277"
key Escape
wait_exit $SOON
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE"
echo "ok"
