#!/usr/bin/env bash
# --scale 2: the client area is 654 x 554 and shows the 1x picture with every
# pixel a 2 x 2 block (the title screen, a paused game, the system menu);
# Ctrl+- and Ctrl+= change the scale without reaching the game; a right click
# and a click on the About item at scaled positions open the About box at 2x;
# a window given another size shows the game at the largest whole scale that
# fits, centred on black.
. "$(dirname "$0")/lib.sh"
start_x_sized 1920x1080
start_game --scale 2
wait_size "654 554"
read -r x y w h < <(geometry)
[ "$x $y" = "633 263" ] || fail "the window is at $x,$y, not centred at 633,263"

# same_as_scaled SMALL BIG K: BIG is SMALL enlarged K times, pixel for pixel.
same_as_scaled() { [ "$(px scaled "$WORK/$1.xwd" "$WORK/$2.xwd" "$3")" = 0 ]; }
has_text() { [ "$(px count "$WORK/$1.xwd" 0 0 2000 2000 text)" -ge "$2" ]; }

focus_game
wait_capture title2 $SOON has_text title2 20000 || fail "no title at 2x"
[ "$(px size "$WORK/title2.xwd")" = "654 554" ] || fail "capture size at 2x"
key ctrl+minus
wait_size "327 277"
wait_capture title1 $SOON same_as_scaled title1 title2 2 ||
  fail "the 2x title is not the 1x title enlarged ($(px scaled "$WORK/title1.xwd" "$WORK/title2.xwd" 2) pixels differ)"

# A paused game at 2x and at 1x.  The scale keys reach no game: it stays
# paused, the same picture at both scales.
key ctrl+equal
wait_size "654 554"
key Return
wait_ticks 5 || fail "Enter did not start the game"
key Return
wait_for $SOON timer_stopped || fail "the game is not paused"
# Paused, nothing moves: no tick, and a fresh paint shows the same picture.
settle paused2a
unchanged paused2a paused2 || fail "the game is not paused"
n=$(px count "$WORK/paused2.xwd" 0 0 654 554 $MISSILE_COLOURS)
[ "$n" -gt 0 ] || fail "no missiles in the paused game"
key ctrl+minus
wait_size "327 277"
wait_capture paused1 $SOON same_as_scaled paused1 paused2 2 ||
  fail "the paused game at 2x is not the 1x picture enlarged"
key ctrl+KP_Add
wait_size "654 554"
wait_capture paused2b $SOON same_as_scaled paused1 paused2b 2 || fail "the game went on after Ctrl++ on the keypad"

# The system menu at 2x, opened by a right click at a scaled position.
menu_open() { [ "$(px count "$WORK/$1.xwd" 0 0 654 554 C0C0C0)" -ge 20000 ]; }
timeout 5 xdotool mousemove --window "$GAME_WID" 400 300 click 3 || fail "xdotool click failed"
wait_capture menu2 $SOON menu_open menu2 || fail "no system menu at 2x after a right click"
key Escape
key ctrl+minus
wait_size "327 277"
timeout 5 xdotool mousemove --window "$GAME_WID" 200 150 click 3 || fail "xdotool click failed"
menu_open1() { [ "$(px count "$WORK/$1.xwd" 0 0 327 277 C0C0C0)" -ge 5000 ]; }
wait_capture menu1 $SOON menu_open1 menu1 || fail "no system menu at 1x"
key Escape
key ctrl+equal
wait_size "654 554"
timeout 5 xdotool mousemove --window "$GAME_WID" 400 300 click 3 || fail "xdotool click failed"
wait_capture menu2 $SOON same_as_scaled menu1 menu2 2 || fail "the menu at 2x is not the 1x menu enlarged"

# Its About item (logical 40,56, below Move, Close and a separator) clicked at 2x: the About box at 2x, centred
# over the main window.
timeout 5 xdotool mousemove --window "$GAME_WID" 80 112 click 1 || fail "xdotool click failed"
about=$(find_window "关于 Drovane" 5) || fail "no About box after a click on its item at 2x"
wait_size "704 164" "$about"
read -r ax ay aw ah < <(geometry "$about")
[ "$((ax + aw / 2)) $((ay + ah / 2))" = "960 540" ] || fail "the About box is at $ax,$ay, not centred"
key Escape
window_gone "关于 Drovane" 5 || fail "Esc did not close the About box"

# Another window size: the largest whole scale that fits, centred on black.
timeout 5 xdotool windowsize "$GAME_WID" 1100 700 || fail "xdotool windowsize failed"
wait_size "1100 700"
# 2x: 654 x 554 at (223, 73).
shown_at() { [ "$(px scaled "$WORK/paused1.xwd" "$WORK/$1.xwd" 2 223 73)" = 0 ]; }
wait_capture big $SOON shown_at big || fail "a 1100 x 700 window does not show the game at 2x, centred"
[ "$(px count "$WORK/big.xwd" 0 0 1100 700 000000)" -eq \
  $((1100 * 700 - 654 * 554 + $(px count "$WORK/paused1.xwd" 0 0 327 277 000000) * 4)) ] ||
  fail "not black around the game"

key Escape
wait_exit $SOON
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE"
echo "ok"
