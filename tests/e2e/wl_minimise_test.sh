#!/usr/bin/env bash
# Minimising a running game on a Wayland compositor (the first argument),
# with no X display, pauses it: the compositor never says that a window was
# minimised, but the keyboard leaves it.  weston: the minimise button of the
# title bar that libdecor draws, and its switcher (Super+Tab) to bring it
# back; sway, which has no minimising: its scratchpad, which hides a window
# likewise; mutter and kwin, which offer no way back to a minimised window
# without a desktop shell: another client's window taking the keyboard, and
# going.  Restored, the game is paused, and Enter resumes it.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/wl_lib.sh"
start_compositor
start_game_on_wayland

# (kwin's black desktop shows no edge of a paused game's picture: there
# the window is taken as shown.)
shown() { [ "$COMPOSITOR" = kwin ] || game_box_is shown 327 277; }
hidden() { ! game_box_is hidden 327 277; }
# point_at_minimise: weston's pointer on the minimise button of the title
# bar (24 pixels high above the picture, right of the title), seen there in
# a capture; it is put there before the game starts, so that the click
# comes at once (a missile may end a game in two seconds).
point_at_minimise() {
  [ "$COMPOSITOR" = weston ] || return 0
  local bx=$((GX + 246)) by=$((GY - 12)) try
  for try in 1 2 3 4 5; do
    pointer_sync
    pointer_away
    capture_output away
    timeout 5 xdotool mousemove --window "$WESTON_WID" "$bx" "$by" || fail "xdotool mousemove failed"
    wait_for 2 eval 'capture_output hover; [ "$(px diff "$WORK/away.xwd" "$CAP" $((bx - 1)) $((by - 1)) $((bx + 10)) $((by + 14)))" -ge 15 ]' &&
      return 0
  done
  fail "the pointer never came onto the minimise button (picture at $GX $GY)"
}
minimise() {
  if [ "$COMPOSITOR" = mutter ] || [ "$COMPOSITOR" = kwin ]; then
    focus_away
  elif [ "$COMPOSITOR" = weston ]; then
    timeout 5 xdotool click 1 || fail "xdotool click failed"
    pointer_away
    wait_for $SOON hidden || fail "the minimise button did not minimise the window"
  else
    swaymsg_ '[app_id="drovane"] move scratchpad'
    wait_for $SOON hidden || fail "the window did not go to the scratchpad"
  fi
}
restore() {
  if [ "$COMPOSITOR" = mutter ] || [ "$COMPOSITOR" = kwin ]; then
    focus_back
  elif [ "$COMPOSITOR" = weston ]; then
    timeout 5 xdotool keydown super key Tab keyup super || fail "xdotool Super+Tab failed"
  else
    swaymsg_ scratchpad show
  fi
}
starts() { grep -c '^drovane-trace settimer 0 ' "$WORK/game.err"; }

# A missile may get the ship before the minimise takes (the game then ends
# by itself, which stops its tick timer too): Enter on the results goes
# back to the title and starts no tick timer, and the next round starts a
# new game.  Five rounds at most.
paused=
for round in 1 2 3 4 5; do
  point_at_minimise
  start_running
  minimise
  wait_for $SOON timer_stopped || fail "the game ran on, minimised (round $round)"
  restore
  wait_for $SOON shown || fail "the window did not come back"
  read -r GX GY _ _ <<<"$GAME_BOX"
  before=$(starts)
  wl_key Return
  if wait_for 5 eval '[ "$(starts)" -gt "$before" ]'; then paused=1; break; fi
done
[ -n "$paused" ] || fail "minimising never paused the game: it ran on each time"
wait_ticks 2 || fail "Enter did not resume the game"

wl_key Escape
wait_exit $SOON
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE after Esc"
echo "ok"
