#!/usr/bin/env bash
# What a player who started the game from the desktop's menu is told where
# they see it, the window's title, as well as on standard error: a font that
# lacks the game's Chinese characters (the game goes on), and a replay that
# has ended (its picture stays as it was; Esc quits).
. "$(dirname "$0")/lib.sh"
start_x

# title_is TEXT: the game window's title is TEXT.
title_is() { [ "$(timeout 2 xdotool getwindowname "$GAME_WID" 2>/dev/null)" = "$1" ]; }
title() { timeout 2 xdotool getwindowname "$GAME_WID" 2>/dev/null; }
# The main window, whatever its title says after "Drovane".
start_any() {
  "$DROVANE" "$@" >"$WORK/game.out" 2>"$WORK/game.err" &
  GAME_PID=$!
  wait_for $SOON main_window || fail "no window titled Drovane... appeared"
}
main_window() { GAME_WID=$(timeout 2 xdotool search --name '^Drovane' 2>/dev/null | head -n 1); [ -n "$GAME_WID" ]; }

# A Latin-only font: the squares are explained, once, in the program's voice.
dejavu=/usr/share/fonts/truetype/dejavu
[ -r "$dejavu/DejaVuSans.ttf" ] || fail "fonts-dejavu-core is not installed (./check installs it)"
printf '<?xml version="1.0"?><fontconfig><dir>%s</dir><cachedir>%s/cache</cachedir></fontconfig>' \
  "$dejavu" "$WORK" >"$WORK/fonts.conf"
FONTCONFIG_FILE=$WORK/fonts.conf DROVANE_TRACE=1 start_any
notice="Drovane - no font for its Chinese texts: install fonts-wqy-zenhei"
wait_for $SOON title_is "$notice" || fail "the title is \"$(title)\", not \"$notice\""
focus_game
key Return
wait_ticks 3 || fail "the game did not run with the notice shown"
n=$(grep -cE "^drovane: the font .*DejaVu.* lacks [0-9]+ characters of the program's texts \(first U\+[0-9A-F]{4}\), which show as squares; install fonts-wqy-zenhei$" "$WORK/game.err")
[ "$n" = 1 ] || fail "the font was reported $n times, not once"
grep -q '^gdi:' "$WORK/game.err" && fail "a message in the drawing layer's voice"
key Escape
wait_exit $SOON
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE"

# A recording with no events: its replay ends at once, on the title screen.
start_game --record "$WORK/empty.rec"
focus_game
settle title
shows_title title || fail "the recorded game does not show the title screen"
key Escape
wait_exit $SOON
start_any --replay "$WORK/empty.rec"
notice="Drovane - replay ended, Esc quits"
wait_for $SOON title_is "$notice" || fail "the title is \"$(title)\", not \"$notice\""
said="drovane: the replay of $WORK/empty.rec has ended; Esc quits"
[ "$(grep -cxF "$said" "$WORK/game.err")" = 1 ] || fail "not said once: $said"
same_picture() { [ "$(px diff "$WORK/title.xwd" "$WORK/ended.xwd")" -eq 0 ]; }
wait_capture ended $SOON same_picture || fail "the ended replay does not show the title screen as it was"
focus_game
key Escape
wait_exit $SOON
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE"
echo "ok"
