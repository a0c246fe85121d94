#!/usr/bin/env bash
# Fullscreen and back on a Wayland compositor (the first argument), the
# pointer hidden in between, twice: the game lives on (SDL before 2.28.5
# crashed showing the pointer again after its own warp back to where the
# pointer was, on mutter), the settings follow, and the keys still reach it.
# On sway the compositor's own fullscreen, on and off, is followed too; on
# KWin the window's maximise stays as it was (SDL told it the window's fixed
# size only after fullscreen).
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/wl_lib.sh"
start_compositor
start_game_on_wayland
fullscreen_saved() { grep -qx "fullscreen=$1" "$XDG_CONFIG_HOME/drovane/drovane.conf" 2>/dev/null; }
hidden() { grep -c '^drovane-trace cursor-hidden ' "$WORK/game.err"; }
# KWin offers to maximise the window, or not, the same before fullscreen
# and after.
[ "$COMPOSITOR" != kwin ] || maximisable=$(kwin_says maximizable)
for round in 1 2; do
  # The pointer over the game's picture, where the window comes back.
  if on_x; then
    timeout 5 xdotool mousemove --window "$HOST_WID" $((GX + 160)) $((GY + 140)) ||
      fail "xdotool mousemove failed"
  fi
  before=$(hidden)
  wl_key F11
  wait_for $SOON fullscreen_saved 1 || fail "F11 did not make the game fullscreen (round $round)"
  wait_for $SOON eval '[ "$(hidden)" -gt "$before" ]' ||
    fail "the pointer was never hidden in fullscreen (round $round)"
  wl_key F11
  wait_for $SOON eval 'game_ended || title_shown title $TITLE_W $TITLE_H 4000'
  if game_ended; then
    wait_exit 1
    fail "the game died leaving fullscreen (exit code $EXIT_CODE, round $round)"
  fi
  fullscreen_saved 0 || fail "F11 did not leave fullscreen (round $round)"
  wait_title
done
if [ "$COMPOSITOR" = kwin ]; then
  after=$(kwin_says maximizable)
  [ "$after" = "$maximisable" ] ||
    fail "KWin's maximise changed with fullscreen and back (maximizable $maximisable, then $after)"
fi
# sway takes the window into fullscreen and out of it by itself: the
# settings follow, and F11 then toggles from what the window is.
if [ "$COMPOSITOR" = sway ]; then
  sway_fullscreen() { timeout 5 swaymsg -t get_tree | grep -q '"fullscreen_mode": 1'; }
  swaymsg_ '[app_id="drovane"] fullscreen enable'
  wait_for $SOON fullscreen_saved 1 || fail "the settings did not follow sway's fullscreen"
  swaymsg_ '[app_id="drovane"] fullscreen disable'
  wait_for $SOON fullscreen_saved 0 || fail "the settings did not follow sway leaving fullscreen"
  wl_key F11
  wait_for $SOON sway_fullscreen || fail "F11 after sway left fullscreen did nothing"
  fullscreen_saved 1 || fail "F11 after sway left fullscreen: the settings say otherwise"
  wl_key F11
  wait_for $SOON fullscreen_saved 0 || fail "F11 did not leave fullscreen after sway's"
  wait_title
fi
start_running
wl_key Escape
wait_exit $SOON
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE after Esc"
echo "ok"
