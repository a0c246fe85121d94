#!/usr/bin/env bash
# The system menu's About item opens the About box while the game goes on
# behind it; Esc closes the box and leaves the game running and taking keys.
. "$(dirname "$0")/lib.sh"
start_x
start_game
focus_game
key Return
wait_ticks 2 || fail "Enter did not start the game"

# The menu stands at the client area's top-left on the dialog face colour.
menu_shown() { [ "$(px count "$WORK/menu.xwd" 0 0 60 40 C0C0C0)" -ge 500 ]; }
key alt+space
wait_capture menu $SOON menu_shown ||
  fail "no system menu at the top-left ($(px count "$WORK/menu.xwd" 0 0 60 40 C0C0C0) face pixels)"
key a
about=$(find_window "关于 Drovane" $SOON) || fail "no About box after Alt+Space, A"
read -r w h < <(client_size "$about")
[ "$w $h" = "352 82" ] || fail "About box is $w x $h, not 352 x 82"

# The game goes on behind the box: its ticks keep coming (until it ends by
# itself, its own KillTimer: a game left alone lasts a few seconds) and its
# frames keep changing.
ended_by_itself() { timer_stopped; }
goes_on() { ticks_reach "$1" || ended_by_itself; }
frames_go_on() { [ "$(px diff "$WORK/$1.xwd" "$WORK/$2.xwd")" -gt 0 ] || ended_by_itself; }
wait_for $SOON goes_on $(( $(ticks) + 2 )) || fail "the game stopped behind the About box (no tick)"
capture behind1
wait_capture behind2 $SOON frames_go_on behind1 behind2 || fail "the game stopped behind the About box"

# Keys meant for the main window go to the box while it is open.
key Escape
window_gone "关于 Drovane" $SOON || fail "Esc did not close the About box"
kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended with the About box"
wait_for $SOON goes_on $(( $(ticks) + 2 )) || fail "the game does not go on after the About box"
capture after1
wait_capture after2 $SOON frames_go_on after1 after2 || fail "the game does not go on after the About box"
# The main window takes keys again: Enter reaches the game, which always
# stops its timer first.
stops() { grep -c '^drovane-trace killtimer 0 ' "$WORK/game.err"; }
stopped_before=$(stops)
key Return
wait_for $SOON eval '[ "$(stops)" -gt "$stopped_before" ]' || fail "Enter does not reach the game after the About box"

key Escape
wait_exit $SOON
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE"
echo "ok"
