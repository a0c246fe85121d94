#!/usr/bin/env bash
# The About box over a running game on a Wayland compositor (the first
# argument), with no X display: opened and closed five times, each time
# made the game window's child (its toplevel's parent, as the protocol the
# game speaks shows); the game runs on behind it, the keys reach the game
# once it is closed, the keyboard taken away to no window of the game and
# given back does not crash it (SDL before 2.28.5 left the box's libdecor
# frame behind, alive, pointing at freed memory), and Esc still quits with
# exit code 0.  sway, KWin and mutter place it centred across the game.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/wl_lib.sh"
start_compositor
# The protocol the game speaks, on its standard error.
export WAYLAND_DEBUG=client
start_game_on_wayland
start_running

# The About box: the face colour of its 352 x 82 client area (most of it)
# appears on the output.
below_panel() { echo 0 $((PANEL * OUT_SCALE)) $((OUT_W * OUT_SCALE)) $((OUT_H * OUT_SCALE)); }
face() { px count "$CAP" $(below_panel) C0C0C0; }
about_shown() { capture_output about; [ "$(face)" -ge 20000 ]; }
about_gone() { capture_output gone; [ "$(face)" -lt 2000 ]; }
# open_about ROUND: the system menu, and its last item, About, chosen with
# Up and Enter (wtype's virtual keyboard has a keymap of its own, in which
# the letters do not come through to SDL as the letters).
open_about() {
  open_system_menu
  wait_for $SOON eval 'capture_output menu; [ "$(face)" -ge 3000 ]' || fail "no system menu (round $1)"
  wl_key Up Return
  wait_for $SOON about_shown || fail "no About box after the menu's Up, Enter ($(face) face pixels, round $1)"
  # The box's toplevel (the last made) has a parent: the game's, the only
  # other toplevel standing.
  local about
  about=$(grep -oE 'get_toplevel\(new id xdg_toplevel@[0-9]+\)' "$WORK/game.err" | tail -n 1 | grep -oE '[0-9]+')
  grep -qE "xdg_toplevel@$about\.set_parent\(xdg_toplevel@[0-9]+\)" "$WORK/game.err" ||
    fail "the About box (xdg_toplevel@$about) was not made the game window's child (round $1)"
}
close_about() {
  wl_key Return
  wait_for $SOON about_gone || fail "Enter did not close the About box (round $1)"
  kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended with the About box (round $1)"
}
open_about 1
# Where the compositor put it, for the report.
read -r ax ay < <(px centre "$CAP" $(below_panel) C0C0C0)
echo "$COMPOSITOR: the game's picture at $GX $GY, the About box's face centred at $ax $ay"
# sway, KWin and mutter (told that the box is a modal dialog) place it
# centred across the game's picture, over it.
if [ "$COMPOSITOR" = sway ] || [ "$COMPOSITOR" = kwin ] || [ "$COMPOSITOR" = mutter ]; then
  read -r _ _ gw gh <<<"$GAME_BOX"
  awk -v ax="$ax" -v ay="$ay" -v gx="$GX" -v gy="$GY" -v gw="$gw" -v gh="$gh" \
    'BEGIN { d = ax - (gx + gw / 2); exit !(d <= 10 && d >= -10 && ay >= gy && ay <= gy + gh) }' ||
    fail "the About box is not centred over the game (its face at $ax $ay, the game's ${gw}x$gh picture at $GX $GY)"
fi

# The game goes on behind the box, until it ends by itself (its own
# KillTimer: a game left alone lasts a few seconds).
goes_on() { ticks_reach "$1" || timer_stopped; }
wait_for $SOON goes_on $(($(ticks) + 2)) || fail "the game stopped behind the About box"

close_about 1
for round in 2 3 4 5; do
  open_about $round
  close_about $round
done
# The keys reach the game again: once the game, left alone, has ended by
# itself, Enter goes back to the title and a second Enter starts a new game.
starts() { grep -c '^drovane-trace settimer 0 ' "$WORK/game.err"; }
wait_for $SOON timer_stopped || fail "the game, left alone, did not end"
before=$(starts)
wl_key Return Return
wait_for $SOON eval '[ "$(starts)" -gt "$before" ]' || fail "Enter does not reach the game after the About box"

# The keyboard to no window of the game's and back, twice; each time Enter
# then reaches the game (a tick timer started or stopped), which a game
# that died cannot show.
changes() { grep -cE '^drovane-trace (settimer|killtimer) 0 ' "$WORK/game.err"; }
for round in 1 2; do
  focus_away
  focus_back
  before=$(changes)
  wl_key Return
  if ! wait_for $SOON eval '[ "$(changes)" -gt "$before" ] || game_ended'; then
    fail "Enter does not reach the game after the keyboard went away and came back (round $round)"
  fi
  if game_ended; then
    wait_exit 1
    fail "the game died (exit code $EXIT_CODE) when the keyboard went away and came back (round $round)"
  fi
done

wl_key Escape
wait_exit $SOON
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE after Esc"
echo "ok"
