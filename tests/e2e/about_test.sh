#!/usr/bin/env bash
# The system menu's About item opens the About box while the game goes on
# behind it; Esc closes the box and leaves the game running.
. "$(dirname "$0")/lib.sh"
start_x
start_game
focus_game
sleep 0.2
key Return
sleep 0.2

key alt+space
sleep 0.2
capture menu
# The menu stands at the client area's top-left on the dialog face colour.
n=$(px count "$WORK/menu.xwd" 0 0 60 40 C0C0C0)
[ "$n" -ge 500 ] || fail "no system menu at the top-left ($n face pixels)"
key a
about=$(find_window "关于 Drovane" 5) || fail "no About box after Alt+Space, A"
read -r w h < <(timeout 5 xwininfo -id "$about" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}')
[ "$w $h" = "352 82" ] || fail "About box is $w x $h, not 352 x 82"

capture behind1
sleep 0.3
capture behind2
[ "$(px diff "$WORK/behind1.xwd" "$WORK/behind2.xwd")" -gt 0 ] || fail "the game stopped behind the About box"

# Keys meant for the main window go to the box while it is open.
key Escape
window_gone "关于 Drovane" 5 || fail "Esc did not close the About box"
kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended with the About box"
capture after1
sleep 0.2
capture after2
[ "$(px diff "$WORK/after1.xwd" "$WORK/after2.xwd")" -gt 0 ] || fail "the game does not go on after the About box"

key Escape
wait_exit 2
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE"
echo "ok"
