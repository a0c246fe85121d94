# Shared by the end-to-end tests: a private X server, the game in it, window
# captures, keys.  Every wait is bounded; the game and the server are ended
# (by their own process ids) on every way out of the test.
#
# Expects: DROVANE (the binary), XWDPIX (the pixel reader); XCLOSE optional.
set -u

for tool in Xvfb xdotool xwd xwininfo; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (./check installs it)" >&2; exit 1; }
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/drovane-e2e.XXXXXX")
XVFB_PID=
GAME_PID=
GAME_WID=

cleanup() {
  if [ -n "$GAME_PID" ] && kill -0 "$GAME_PID" 2>/dev/null; then
    kill -KILL "$GAME_PID" 2>/dev/null
    wait "$GAME_PID" 2>/dev/null
  fi
  if [ -n "$XVFB_PID" ]; then
    kill -TERM "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

fail() {
  echo "FAIL: $*" >&2
  if [ -s "$WORK/game.err" ]; then
    echo "--- the game's standard error:" >&2
    cat "$WORK/game.err" >&2
  fi
  exit 1
}

# A private X server on a free display (the server picks the number).
start_x() {
  : > "$WORK/display"
  Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset 3>"$WORK/display" \
    >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  local i
  for i in $(seq 100); do
    if grep -q '[0-9]' "$WORK/display" 2>/dev/null; then
      export DISPLAY=":$(tr -dc 0-9 < "$WORK/display")"
      return 0
    fi
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.05
  done
  cat "$WORK/xvfb.log" >&2
  fail "Xvfb did not start"
}

# Starts the game and waits for its main window (GAME_WID).
start_game() {
  "$DROVANE" >"$WORK/game.out" 2>"$WORK/game.err" &
  GAME_PID=$!
  GAME_WID=$(find_window Drovane 5) || fail "no window titled Drovane appeared"
}

# find_window TITLE SECONDS: the id of a window titled exactly TITLE.
find_window() {
  local title=$1 limit=$2 i w
  for i in $(seq $((limit * 20))); do
    for w in $(timeout 2 xdotool search --name 'Drovane' 2>/dev/null); do
      if [ "$(timeout 2 xdotool getwindowname "$w" 2>/dev/null)" = "$title" ]; then
        echo "$w"
        return 0
      fi
    done
    sleep 0.05
  done
  return 1
}

# window_gone TITLE SECONDS: true once no window is titled TITLE.
window_gone() {
  local title=$1 limit=$2 i w found
  for i in $(seq $((limit * 20))); do
    found=
    for w in $(timeout 2 xdotool search --name 'Drovane' 2>/dev/null); do
      [ "$(timeout 2 xdotool getwindowname "$w" 2>/dev/null)" = "$title" ] && found=1
    done
    [ -z "$found" ] && return 0
    sleep 0.05
  done
  return 1
}

focus_game() {
  timeout 5 xdotool windowfocus --sync "$GAME_WID" || fail "could not focus the game window"
}

key() { timeout 5 xdotool key --delay 30 "$@" || fail "xdotool key $* failed"; }
keydown() { timeout 5 xdotool keydown "$@" || fail "xdotool keydown $* failed"; }
keyup() { timeout 5 xdotool keyup "$@" || fail "xdotool keyup $* failed"; }

# capture NAME [WINDOW]: writes $WORK/NAME.xwd
capture() {
  timeout 5 xwd -silent -id "${2:-$GAME_WID}" > "$WORK/$1.xwd" || fail "xwd of $1 failed"
}
px() { "$XWDPIX" "$@" || fail "xwdpix $* failed"; }

# wait_exit SECONDS: waits for the game to end and sets EXIT_CODE; fails
# when it is still running after SECONDS.
EXIT_CODE=
wait_exit() {
  local limit=$1 i
  for i in $(seq $((limit * 50))); do
    if ! kill -0 "$GAME_PID" 2>/dev/null; then
      wait "$GAME_PID"
      EXIT_CODE=$?
      GAME_PID=
      return 0
    fi
    sleep 0.02
  done
  fail "the game was still running ${limit}s later"
}

# Colours (RRGGBB) of the missiles: core, rim and light of the three kinds.
MISSILE_COLOURS=800000,FF0000,FF8080,000080,0000FF,8080FF,008000,00FF00,80FF80
# Colours found only on the ship's sprites.
SHIP_COLOURS=C0C0C0,FF00FF
WHITE=FFFFFF

# --- Screens of a given size, a window manager, scaled windows.

# Every test starts with no settings of a player's and no desktop scale.
export XDG_CONFIG_HOME="$WORK/config"
unset GDK_SCALE

# start_x_sized WxH: a private X server as start_x starts, with a screen of
# that size.
start_x_sized() {
  : > "$WORK/display"
  Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp -noreset 3>"$WORK/display" \
    >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  local i
  for i in $(seq 100); do
    if grep -q '[0-9]' "$WORK/display" 2>/dev/null; then
      export DISPLAY=":$(tr -dc 0-9 < "$WORK/display")"
      return 0
    fi
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.05
  done
  cat "$WORK/xvfb.log" >&2
  fail "Xvfb did not start"
}

# Ends the private X server (and what runs on it, the window manager too).
stop_x() {
  if [ -n "$XVFB_PID" ]; then
    kill -TERM "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
    XVFB_PID=
  fi
}

# Starts openbox on the private server and waits until it manages the screen.
start_wm() {
  command -v openbox >/dev/null || fail "openbox is not installed (./check installs it)"
  openbox --sm-disable >"$WORK/wm.log" 2>&1 &
  local i
  for i in $(seq 100); do
    timeout 2 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.05
  done
  cat "$WORK/wm.log" >&2
  fail "openbox did not start"
}

# start_game_args ARG...: start_game with these arguments.
start_game_args() {
  "$DROVANE" "$@" >"$WORK/game.out" 2>"$WORK/game.err" &
  GAME_PID=$!
  GAME_WID=$(find_window Drovane 5) || fail "no window titled Drovane appeared"
}

# geometry [WINDOW]: "X Y W H" of the client area on the screen.
geometry() {
  timeout 5 xwininfo -id "${1:-$GAME_WID}" |
    awk '/Absolute upper-left X:/{x=$4} /Absolute upper-left Y:/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}

# client_size [WINDOW]: "W H".
client_size() { geometry "$@" | awk '{print $3, $4}'; }

# within SECONDS COMMAND...: true as soon as COMMAND succeeds, checked every
# 50 ms; false when it still fails SECONDS (of the clock, however slowly
# COMMAND runs) after the start.
within() {
  local end=$(( $(date +%s%N) + $1 * 1000000000 ))
  shift
  while :; do
    "$@" && return 0
    [ "$(date +%s%N)" -lt "$end" ] || return 1
    sleep 0.05
  done
}

size_is() { [ "$(client_size "$1")" = "$2" ]; }

# wait_size "W H" [WINDOW]: fails unless the client area becomes W x H
# within 5 s.
wait_size() {
  within 5 size_is "${2:-$GAME_WID}" "$1" || fail "the window is $(client_size "${2:-$GAME_WID}"), not $1"
}

# capture_until NAME SECONDS COMMAND...: captures NAME until COMMAND (which
# reads $WORK/NAME.xwd) succeeds; fails after SECONDS.
captured_and() {
  local name=$1
  shift
  capture "$name" && "$@"
}
capture_until() {
  local name=$1 limit=$2
  shift 2
  within "$limit" captured_and "$name" "$@"
}

# --- A Wayland compositor: weston's X11 backend on the private X server.

WESTON_PID=
WESTON_WID=
WAYLAND_SOCKET_NAME=

# Starts weston (1024 x 768 output) on the private X server, with its own
# runtime directory; waits for its socket and its output window.
start_weston() {
  command -v weston >/dev/null || fail "weston is not installed (./check installs it)"
  export XDG_RUNTIME_DIR=$WORK/xdg
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  WAYLAND_SOCKET_NAME=drovane-e2e-$$
  weston --backend=x11-backend.so --socket="$WAYLAND_SOCKET_NAME" --width=1024 --height=768 \
    --idle-time=0 >"$WORK/weston.log" 2>&1 &
  WESTON_PID=$!
  local i
  for i in $(seq 200); do
    WESTON_WID=$(timeout 2 xwininfo -root -children 2>/dev/null | awk '/"Weston Compositor/{print $1; exit}')
    [ -S "$XDG_RUNTIME_DIR/$WAYLAND_SOCKET_NAME" ] && [ -n "$WESTON_WID" ] && return 0
    kill -0 "$WESTON_PID" 2>/dev/null || break
    sleep 0.05
  done
  cat "$WORK/weston.log" >&2
  fail "weston did not start"
}

# start_wayland_game ARG...: the game on the compositor, with no X display.
# Under the sanitizers leaks go unchecked here: the Wayland client library,
# libdecor and Mesa keep allocations to the end, from plugins unloaded
# before the check (so no suppression can name them).  The X11 runs check
# the game's own code.
start_wayland_game() {
  env -u DISPLAY WAYLAND_DISPLAY="$WAYLAND_SOCKET_NAME" \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$DROVANE" "$@" \
    >"$WORK/game.out" 2>"$WORK/game.err" &
  GAME_PID=$!
}

# capture_weston NAME: the compositor's output as $WORK/NAME.xwd.
capture_weston() {
  timeout 5 xwd -silent -id "$WESTON_WID" > "$WORK/$1.xwd" || fail "xwd of weston's output failed"
}

stop_weston() {
  if [ -n "$WESTON_PID" ]; then
    kill -TERM "$WESTON_PID" 2>/dev/null
    local i
    for i in $(seq 40); do
      kill -0 "$WESTON_PID" 2>/dev/null || break
      sleep 0.05
    done
    kill -KILL "$WESTON_PID" 2>/dev/null
    wait "$WESTON_PID" 2>/dev/null
    WESTON_PID=
  fi
}
