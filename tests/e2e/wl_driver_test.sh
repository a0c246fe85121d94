#!/usr/bin/env bash
# Which display the game takes when both an X display (DISPLAY) and a
# Wayland compositor (WAYLAND_DISPLAY; weston or sway, the first argument)
# are there: the compositor; X11 when the compositor cannot be reached or
# cannot show a window; and whatever SDL_VIDEODRIVER names.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/wl_lib.sh"
start_compositor
on_x || start_x   # the compositor runs on an X server already

# both_game WAYLAND_DISPLAY [VAR=VALUE...]: the game with DISPLAY and that
# WAYLAND_DISPLAY set (and the variables given).
both_game() {
  local wl=$1
  shift
  : >"$WORK/game.err"   # before the game starts: no line of the last one is read
  env WAYLAND_DISPLAY="$wl" DROVANE_TRACE=1 ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    "$@" "$DROVANE" >"$WORK/game.out" 2>"$WORK/game.err" &
  GAME_PID=$!
  wait_for $SOON traced first-frame || fail "the game showed no frame"
}
driver_is() {
  grep -q "^drovane-trace video $1 " "$WORK/game.err" ||
    fail "not the $1 driver ($(grep '^drovane-trace video' "$WORK/game.err"))"
}
quit() {
  kill -TERM "$GAME_PID"
  wait_exit $SOON
  [ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE after SIGTERM"
}

# Both: the compositor, and no window on the X server.
both_game "$WAYLAND_SOCKET_NAME"
driver_is wayland
wait_title
window_titled Drovane && fail "a window titled Drovane on the X server too"
quit

# SDL_VIDEODRIVER chooses.
both_game "$WAYLAND_SOCKET_NAME" SDL_VIDEODRIVER=x11
driver_is x11
find_window Drovane $SOON >/dev/null || fail "no window on the X server with SDL_VIDEODRIVER=x11"
quit

# A compositor that cannot show a window (no GL for it): X11.
both_game "$WAYLAND_SOCKET_NAME" __EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json
[ "$(grep -c '^drovane-trace video ' "$WORK/game.err")" -eq 2 ] && driver_is x11 ||
  fail "not Wayland, then X11, without GL for the compositor ($(grep '^drovane-trace video' "$WORK/game.err" | tr '\n' ' '))"
find_window Drovane $SOON >/dev/null || fail "no window on the X server without GL for the compositor"
quit

# A compositor that is not there: X11.
both_game drovane-e2e-no-such-socket
driver_is x11
find_window Drovane $SOON >/dev/null || fail "no window on the X server when the compositor is not there"
quit
echo "ok"
