#!/usr/bin/env bash
# The compositor's own maximise of the fixed-size main window (weston's
# Super+Shift+M, the first argument being weston), and its unmaximise: the
# game lives on (weston ends a client whose window, acknowledged maximised,
# keeps another size), maximised it shows the game at the largest whole
# scale that fits, centred on black, with no title bar; unmaximised it is
# its 327 x 277 self again, and still plays.  So too the About box, whose
# face shows at twice its size while maximised.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/wl_lib.sh"
start_compositor
# The game's side of the protocol on its standard error (WAYLAND_DEBUG), to
# read its answers to the compositor's configures.
WAYLAND_DEBUG=client start_game_on_wayland

# The output below weston's panel, 1024 x 736: scale 2 (654 x 554) fits,
# centred on it, within a pixel.
MAX_W=654
MAX_H=554
centred() {
  local x y
  read -r x y _ _ <<<"$GAME_BOX"
  x=$((x - (OUT_W - MAX_W) / 2))
  y=$((y - PANEL - (OUT_H - PANEL - MAX_H) / 2))
  [ "$x" -ge -1 ] && [ "$x" -le 1 ] && [ "$y" -ge -1 ] && [ "$y" -le 1 ]
}
# (The maximised window is black all round the picture: its box is found
# from the title screen's text.)
maximised() { BY_TEXT=1 title_shown maximised $MAX_W $MAX_H $((MAX_W * MAX_H / 20)) && centred; }
restored() { title_shown restored 327 277 $((327 * 277 / 20)); }
lost() { game_ended || grep -q 'lost the display' "$WORK/game.err"; }
# Every answer to a configure that gives a size (a maximised one) carries
# that size as the window's geometry, the first answer too: weston ends a
# client whose next picture follows an answer of another size, which a
# picture shown at the wrong moment does only now and then.  Says which
# answers were wrong.
wrong_answers() {
  awk '
    /xdg_toplevel@[0-9]+\.configure\(/ {
      s = $0; sub(/.*configure\(/, "", s); split(s, a, /[(), ]+/); cw = a[1]; ch = a[2]
    }
    /-> xdg_surface@[0-9]+\.set_window_geometry\(/ {
      s = $0; sub(/.*set_window_geometry\(/, "", s); split(s, g, /[(), ]+/); gw = g[3]; gh = g[4]
    }
    /-> xdg_surface@[0-9]+\.ack_configure\(/ {
      if (cw > 0 && (gw != cw || gh != ch)) { print "configured " cw " x " ch ", answered " gw " x " gh; bad = 1 }
      cw = 0
    }
    END { exit bad }' "$WORK/game.err"
}
answered_right() {
  local wrong
  wrong=$(wrong_answers) || fail "the game answered a maximised configure with another size ($1): $wrong"
}

for round in 1 2; do
  wl_key super+shift+m
  wait_for $SOON eval 'lost || maximised' ||
    fail "maximised, the game is not $MAX_W x $MAX_H, centred (text's box: ${GAME_BOX:-none}, round $round)"
  if lost; then
    grep -h 'does not match' "$WORK/weston.log" >&2
    fail "the game did not live through weston's maximise (round $round)"
  fi
  answered_right "round $round"
  wl_key super+shift+m
  wait_for $SOON eval 'lost || restored' ||
    fail "unmaximised, the window is not 327 x 277 again (black box: ${GAME_BOX:-none}, round $round)"
  lost && fail "the game did not live through weston's unmaximise (round $round)"
  read -r GX GY _ _ <<<"$GAME_BOX"
  focus_back
done

# The About box, maximised and back: its face (most of its 352 x 82 client
# area) four times as large, then as large as it was.
below_panel() { echo 0 $((PANEL * OUT_SCALE)) $((OUT_W * OUT_SCALE)) $((OUT_H * OUT_SCALE)); }
face() { capture_output about; px count "$CAP" $(below_panel) C0C0C0; }
open_system_menu
wait_for $SOON eval '[ "$(face)" -ge 3000 ]' || fail "no system menu"
wl_key Up Return
wait_for $SOON eval '[ "$(face)" -ge 20000 ]' || fail "no About box after the menu's Up, Enter"
shown=$(face)
wl_key super+shift+m
wait_for $SOON eval 'lost || [ "$(face)" -ge $((shown * 4 - shown / 10)) ]' ||
  fail "the maximised About box's face is not twice its size ($(face) pixels, $shown before)"
lost && fail "the game did not live through weston's maximise of the About box"
answered_right "the About box"
[ "$(face)" -le $((shown * 4 + shown / 10)) ] || fail "the maximised About box's face is not twice its size ($(face) pixels, $shown before)"
wl_key super+shift+m
near() { local n; n=$(face); [ "$n" -ge $((shown - shown / 20)) ] && [ "$n" -le $((shown + shown / 20)) ]; }
wait_for $SOON eval 'lost || near' ||
  fail "unmaximised, the About box is not its own size again ($(face) face pixels, $shown before)"
lost && fail "the game did not live through weston's unmaximise of the About box"
wl_key Return
wait_for $SOON eval '[ "$(face)" -lt 2000 ]' || fail "Enter did not close the About box"
focus_back

start_running
wl_key Escape
wait_exit $SOON
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE after Esc"
echo "ok"
