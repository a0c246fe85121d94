#!/usr/bin/env bash
# The game's size on a Wayland compositor (the first argument), with no X
# display.  On a 1024 x 768 output Ctrl+= steps only to
# sizes that fit it (2x here, not 3x), and the grown window is placed anew
# by the compositor, whole on the output; the keys still reach the game.
# (On mutter, with no window geometry refused on the way.)  On
# an output of scale 2 the game starts at 2x (the output's scale, as Xft.dpi
# on X11), every game pixel a sharp 2 x 2 block of the output's pixels.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/wl_lib.sh"

start_compositor 1
start_game_on_wayland
# The window moved near the output's bottom-right corner first (weston and
# mutter: Super and a drag; sway: a floating window's position), where
# growing from its top-left corner would take it off the output.  (kwin,
# with no global shortcuts, is left to place it.)
# (mutter keeps a window's picture above the output's bottom edge.)
DROP=150
[ "$COMPOSITOR" = mutter ] && DROP=220
if [ "$COMPOSITOR" = weston ] || [ "$COMPOSITOR" = mutter ]; then
  timeout 10 xdotool mousemove --window "$HOST_WID" $((GX + 160)) $((GY + 100)) keydown super \
    mousedown 1 mousemove --window "$HOST_WID" $((GX + 200)) $((GY + 140)) \
    mousemove --window "$HOST_WID" $((OUT_W - 180)) $((OUT_H - DROP)) mouseup 1 keyup super ||
    fail "xdotool drag failed"
  pointer_away
elif [ "$COMPOSITOR" = sway ]; then
  swaymsg_ '[app_id="drovane"] move position 680 460'
fi
moved() { capture_output moved; read -r GX GY _ _ < <(px bbox "$CAP" 0 $PANEL $OUT_W $OUT_H 000000); [ "$GX" -gt 600 ]; }
if [ "$COMPOSITOR" != kwin ]; then
  wait_for $SOON moved || fail "could not move the window to the right ($GAME_BOX)"
fi
[ "$COMPOSITOR" = weston ] || [ "$COMPOSITOR" = mutter ] && focus_back
wl_key ctrl+equal
wait_for $SOON game_box_is grown 654 554 ||
  fail "Ctrl+= did not leave the 2x window whole on the output (black box: ${GAME_BOX:-none})"
read -r gx gy _ _ <<<"$GAME_BOX"
# Its title bar on the output too.
[ "$gy" -ge $((PANEL + 20)) ] || fail "the title bar of the 2x window is off the output (picture at $gx $gy)"
# 3x does not fit: Ctrl+= changes nothing, and Ctrl+- goes back to 1x.
wl_key ctrl+equal
wl_key ctrl+minus
wait_for $SOON game_box_is back 327 277 ||
  fail "Ctrl+= went past 2x on a 1024 x 768 output (black box after Ctrl+-: ${GAME_BOX:-none})"
read -r GX GY _ _ <<<"$GAME_BOX"
# mutter checks every window geometry a client commits: the size keys send
# none that it refuses (one sent while the window has no picture).
if [ "$COMPOSITOR" = mutter ] && grep -q 'Invalid window geometry' "$WORK/mutter.log"; then
  fail "mutter refused a window geometry at the size keys: $(grep -m1 'Invalid window geometry' "$WORK/mutter.log")"
fi
if [ "$COMPOSITOR" = sway ]; then
  # The window floats by itself (it has a fixed size), and still floats
  # after the size keys.
  sway_floating() { timeout 5 swaymsg -t get_tree | grep -q '"type": "floating_con"'; }
  sway_floating || fail "the game's window does not float on sway after Ctrl+= and Ctrl+-"
  # Tiled, the layout decides its size (the picture at the largest whole
  # scale of the tile, centred): the size keys say so, once, and change
  # nothing.
  swaymsg_ '[app_id="drovane"] floating disable'
  BY_TEXT=1
  PANEL=30   # below the tile's title bar, whose title is text too
  wait_for $SOON game_box_is tiled 654 554 ||
    fail "the tiled window does not show the game at 2x (black box: ${GAME_BOX:-none})"
  decides() { grep -c 'the compositor decides the window.s size' "$WORK/game.err"; }
  wl_key ctrl+equal
  wait_for $SOON eval '[ "$(decides)" -eq 1 ]' || fail "Ctrl+= on the tiled window said nothing"
  wl_key ctrl+minus
  sway_floating && fail "the size keys floated the tiled window"
  [ "$(decides)" -eq 1 ] || fail "the size keys on the tiled window said so more than once"
  game_box_is tiled 654 554 || fail "the size keys changed the tiled window (black box: ${GAME_BOX:-none})"
  BY_TEXT=
  PANEL=0
fi
[ "$COMPOSITOR" = weston ] || [ "$COMPOSITOR" = mutter ] && focus_back
start_running
wl_key Escape
wait_exit $SOON
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE after Esc"

# An output of scale 2, and no scale remembered.
stop_compositor
on_x && stop_x
rm -rf "$XDG_CONFIG_HOME"
start_compositor 2
start_wayland_game
wait_title 654 554
# The window learns its output's scale only once it is on the output (the
# surface's enter): its first picture may be one of scale 1, which weston
# stretches to the output's scale, blurred, until the picture at scale 2
# follows (under load a while later).  The picture waited for is that one.
sharp() {
  title_placed 654 554 || return 1
  read -r GX GY _ _ <<<"$GAME_BOX"
  [ "$(px blocks "$CAP" "$GX" "$GY" 654 554 2)" = 0 ]
}
wait_for $SOON sharp || fail "not every game pixel is a 2 x 2 block on an output of scale 2"
wl_key Escape
wait_exit $SOON
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE after Esc at scale 2"
echo "ok"
