#!/usr/bin/env bash
# Fullscreen on 1920 x 1080 with no window manager, then under one (openbox)
# where the window's frame is centred (and the About box's over it); F11 fills the screen with the game at 3x (981 x 831, centred, black
# around it) and the About box shows above it; F11 again and Alt+Enter go
# back and forth; Esc quits from fullscreen; --fullscreen starts in it.
. "$(dirname "$0")/lib.sh"
start_x_sized 1920x1080
at3() { [ "$(px scaled "$WORK/title1.xwd" "$WORK/$1.xwd" 3 469 124)" = 0 ]; }
# to_fullscreen [WHERE]: F11 on the 1x title (captured as title1) fills the
# screen from its corner with the title at 3x, centred (captured as full);
# WHERE begins the failure messages.
to_fullscreen() {
  focus_game
  capture title1
  key F11
  wait_size "1920 1080"
  [ "$(geometry | cut -d' ' -f1,2)" = "0 0" ] || fail "${1:-}fullscreen is not at the screen's corner: $(geometry)"
  wait_capture full $SOON at3 full || fail "${1:-}fullscreen does not show the 1x title at 3x, centred"
}

# With no window manager to grant it, the window covers the screen itself.
start_game
wait_size "327 277"
before=$(geometry)
to_fullscreen "no window manager: "
key F11
wait_size "327 277"
[ "$(geometry)" = "$before" ] || fail "no window manager: back from fullscreen at $(geometry), not $before"
key Escape
wait_exit $SOON
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE"

start_wm
start_game
wait_size "327 277"

# frame_centre WINDOW: the centre "X Y" of the window's frame (title bar
# and borders, as the manager says), doubled (no rounding).
frame_centre() {
  local ext l r t b x y w h
  ext=$(timeout 2 xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ,)
  [ -n "$ext" ] || return 1
  read -r l r t b <<<"$ext"
  read -r x y w h < <(geometry "$1")
  echo "$(( (x - l) * 2 + w + l + r )) $(( (y - t) * 2 + h + t + b ))"
}

# The frame centred on the screen.
frame_centred() {
  local c cx cy
  c=$(frame_centre "$GAME_WID") || return 1
  read -r cx cy <<<"$c"
  [ "$cx" -ge 1919 ] && [ "$cx" -le 1921 ] && [ "$cy" -ge 1079 ] && [ "$cy" -le 1081 ]
}
wait_for $SOON frame_centred || fail "the frame is not centred: client at $(geometry), frame extents $(xprop -id "$GAME_WID" _NET_FRAME_EXTENTS)"

# The About box's frame centred over the main window's frame.
about_centred() {
  local a m
  a=$(frame_centre "$about") && m=$(frame_centre "$GAME_WID") || return 1
  read -r ax ay <<<"$a"
  read -r mx my <<<"$m"
  [ $((ax - mx)) -ge -2 ] && [ $((ax - mx)) -le 2 ] && [ $((ay - my)) -ge -2 ] && [ $((ay - my)) -le 2 ]
}
focus_game
timeout 5 xdotool mousemove --window "$GAME_WID" 200 200 click 3 || fail "xdotool click failed"
menu1_open() { [ "$(px count "$WORK/$1.xwd" 0 0 327 277 C0C0C0)" -ge 5000 ]; }
wait_capture menu1 $SOON menu1_open menu1 || fail "no system menu under openbox"
key a
about=$(find_window "关于 Drovane" 5) || fail "no About box under openbox"
wait_for $SOON about_centred || fail "the About box's frame ($(frame_centre "$about")) is not centred on the main window's ($(frame_centre "$GAME_WID"), doubled)"
key Escape
window_gone "关于 Drovane" 5 || fail "Esc did not close the About box"

to_fullscreen
black=$(px count "$WORK/full.xwd" 0 0 1920 1080 000000)
inside=$(( $(px count "$WORK/title1.xwd" 0 0 327 277 000000) * 9 ))
[ "$black" -eq $((1920 * 1080 - 981 * 831 + inside)) ] || fail "not black around the game in fullscreen"

# The About box, from the system menu, above the fullscreen game.
timeout 5 xdotool mousemove --window "$GAME_WID" 960 540 click 3 || fail "xdotool click failed"
menu_open() { [ "$(px count "$WORK/$1.xwd" 469 124 1450 955 C0C0C0)" -ge 20000 ]; }
wait_capture menu $SOON menu_open menu || fail "no system menu at 3x in fullscreen"
key a
about=$(find_window "关于 Drovane" 5) || fail "no About box in fullscreen"
wait_size "352 82" "$about"
read -r ax ay aw ah < <(geometry "$about")
on_top() {
  timeout 5 xwd -silent -root > "$WORK/root.xwd" || return 1
  [ "$(px count "$WORK/root.xwd" "$ax" "$ay" $((ax + aw)) $((ay + ah)) C0C0C0)" -ge $((aw * ah / 2)) ]
}
wait_for $SOON on_top || fail "the About box is not above the fullscreen game"
key Escape
window_gone "关于 Drovane" 5 || fail "Esc did not close the About box"

key F11
wait_size "327 277"
wait_for $SOON frame_centred || fail "back from fullscreen, the frame is not centred: $(geometry)"
key alt+Return
wait_size "1920 1080"
key alt+Return
wait_size "327 277"

key F11
wait_size "1920 1080"
key Escape
wait_exit $SOON
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE from fullscreen"

# The last choice was fullscreen: a new start comes back in it; --fullscreen
# does the same on its own.
start_game
wait_size "1920 1080"
key Escape
wait_exit $SOON
rm -f "$XDG_CONFIG_HOME/drovane/drovane.conf"
start_game_args --fullscreen
wait_size "1920 1080"
key Escape
wait_exit $SOON
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE"
echo "ok"
