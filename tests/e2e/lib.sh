# Shared by the end-to-end tests: a private X server, the game in it, window
# captures, keys.  Every wait is bounded; the game and the server are ended
# (by their own process ids) on every way out of the test.
#
# Tests wait for what they check, never for a fixed time or for stillness:
# the game's trace (DROVANE_TRACE=1: a line on standard error for every timer
# start, stop and firing, for the first painted frame and for every painted
# frame shown), or captured pixels, polled until they show the expected
# state or a generous limit passes.  The limits catch a
# hang; they are not a speed test, so the suite holds on a loaded machine.
#
# Expects: DROVANE (the binary), XWDPIX (the pixel reader); XCLOSE optional.
set -u

for tool in Xvfb xdotool xwd xwininfo xrefresh; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (./check installs it)" >&2; exit 1; }
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/drovane-e2e.XXXXXX")
# A home of the test's own: what the game, the window manager and the
# compositors keep there (openbox's log, Mesa's shader cache) goes with it.
export HOME=$WORK/home XDG_CACHE_HOME=$WORK/home/.cache XDG_DATA_HOME=$WORK/home/.local/share \
  XDG_STATE_HOME=$WORK/home/.local/state
mkdir -p "$HOME"
XVFB_PID=
GAME_PID=
GAME_WID=

cleanup() {
  if [ -n "$GAME_PID" ] && kill -0 "$GAME_PID" 2>/dev/null; then
    kill -KILL "$GAME_PID" 2>/dev/null
    wait "$GAME_PID" 2>/dev/null
  fi
  if [ -n "$WM_PID" ] && kill -0 "$WM_PID" 2>/dev/null; then
    kill -TERM "$WM_PID" 2>/dev/null
    wait "$WM_PID" 2>/dev/null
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

# The limit, in seconds, of a wait for something that should follow at once.
SOON=20

# wait_for SECONDS COMMAND...: runs COMMAND every 50 ms until it succeeds;
# false when SECONDS of the clock pass first, however slowly COMMAND runs.
wait_for() {
  local end=$(( $(date +%s%N) + $1 * 1000000000 ))
  shift
  while :; do
    "$@" && return 0
    [ "$(date +%s%N)" -lt "$end" ] || return 1
    sleep 0.05
  done
}

# A private X server on a free display (the server picks the number).
start_x() { start_x_sized 800x600; }
x_ready() {
  grep -q '[0-9]' "$WORK/display" 2>/dev/null && return 0
  kill -0 "$XVFB_PID" 2>/dev/null || return 2
  return 1
}

# start_wm: openbox on the private server, ready once it manages a new
# window.  Its announcement on the root window comes too early: a window
# mapped while it is still starting can be lost to it, never mapped, and
# SDL waits for that map for ever.  So a probe window (xmessage) is mapped
# until one gets its WM_STATE from the manager.
WM_PID=
start_wm() {
  local tool
  for tool in openbox xprop xmessage; do
    command -v $tool >/dev/null || fail "$tool is not installed (./check installs it)"
  done
  openbox --sm-disable >"$WORK/wm.log" 2>&1 &
  WM_PID=$!
  wait_for $SOON wm_manages || { cat "$WORK/wm.log" >&2; fail "openbox did not start"; }
}
wm_manages() {
  local probe managed=1
  kill -0 "$WM_PID" 2>/dev/null || return 1
  xmessage -title drovane-wm-probe probe >/dev/null 2>&1 &
  probe=$!
  wait_for 2 probe_managed && managed=0
  kill "$probe" 2>/dev/null
  wait "$probe" 2>/dev/null
  return $managed
}
probe_managed() {
  timeout 2 xprop -name drovane-wm-probe WM_STATE 2>/dev/null | grep -q 'window state: Normal'
}

# start_game [ARG]...: starts the game with ARGs (with its trace on) and
# waits for its main window (GAME_WID) and its first frame.
start_game() {
  DROVANE_TRACE=1 start_game_args "$@"
  wait_for $SOON traced first-frame || fail "the game showed no frame"
}

# traced WORD: the game's trace holds a line of that kind.
traced() { grep -q "^drovane-trace $1 " "$WORK/game.err" 2>/dev/null; }

# ticks: how many times the game's tick timer (id 0) has fired so far.
ticks() { grep -c '^drovane-trace timer 0 ' "$WORK/game.err" 2>/dev/null; }

# wait_ticks N [SECONDS]: waits for N more ticks from now (the game must be
# running).
wait_ticks() {
  local want=$(( $(ticks) + $1 ))
  wait_for "${2:-$SOON}" ticks_reach "$want"
}
ticks_reach() { [ "$(ticks)" -ge "$1" ]; }

# timer_stopped: the tick timer was killed after its last start (or never ran).
timer_stopped() {
  local last
  last=$(grep -E '^drovane-trace (settimer|killtimer) 0 ' "$WORK/game.err" | tail -n 1)
  [ -z "$last" ] || [ "${last#drovane-trace killtimer}" != "$last" ]
}

# wait_capture NAME SECONDS COMMAND...: captures the game window into NAME
# until COMMAND (which reads $WORK/NAME.xwd) succeeds; false on the limit.
wait_capture() {
  local name=$1 limit=$2
  shift 2
  wait_for "$limit" capture_and "$name" "$@"
}
capture_and() {
  local name=$1
  shift
  timeout 5 xwd -silent -id "$GAME_WID" > "$WORK/$name.xwd" 2>/dev/null || return 1
  "$@"
}

# frames: how many pictures the game's main window has painted and shown
# (the trace's "frame" lines; a picture only shown again, as the window's
# grey before its first paint, gives none).
frames() { grep -c '^drovane-trace frame ' "$WORK/game.err" 2>/dev/null; }
frames_reach() { [ "$(frames)" -ge "$1" ]; }

# painted_since_stop: the game has shown a picture it painted after its
# tick timer last stopped (a pause, the results): the still picture is on
# its way to the screen.
painted_since_stop() {
  local stop frame
  stop=$(grep -n '^drovane-trace killtimer 0 ' "$WORK/game.err" 2>/dev/null | tail -n 1 | cut -d: -f1)
  frame=$(grep -n '^drovane-trace frame ' "$WORK/game.err" 2>/dev/null | tail -n 1 | cut -d: -f1)
  [ -n "$frame" ] && [ "$frame" -gt "${stop:-0}" ]
}

# repaint NAME: has the game paint its window anew and captures that
# picture into NAME.  xrefresh covers the screen with a window and takes it
# away, which exposes the game's window; the game paints it from its state
# as it is now, and the capture follows the trace line that says that
# picture was shown.
repaint() {
  local want=$(( $(frames) + 1 ))
  timeout 5 xrefresh || fail "xrefresh failed"
  wait_for $SOON frames_reach "$want" || fail "the game did not paint its exposed window"
  capture "$1"
}

# settle NAME: the picture of a game that stands still (a title or results
# screen, a paused game: the caller has seen its timer stop), as the game
# paints it now, captured into NAME.  A painted picture is waited for, never
# stillness: the window's grey before its first paint also stands still.
settle() { repaint "$1"; }

# unchanged NAME LATER: the game stands still: no tick fires while it paints
# its window afresh (captured into LATER), and that paint shows the pixels
# of capture NAME.  (What must not happen has no event of its own; the repaint
# is what is waited for.)
unchanged() {
  [ $# -eq 2 ] || fail "unchanged takes NAME LATER (the time it once slept is no longer needed)"
  local before
  before=$(ticks)
  repaint "$2"
  [ "$(ticks)" -eq "$before" ] && [ "$(px diff "$WORK/$1.xwd" "$WORK/$2.xwd")" -eq 0 ]
}

# find_window TITLE SECONDS: the id of a window titled exactly TITLE.
find_window() {
  local title=$1 w
  wait_for "$2" window_titled "$title" || return 1
  echo "$FOUND_WID"
}
FOUND_WID=
window_titled() {
  local w
  for w in $(timeout 2 xdotool search --name 'Drovane' 2>/dev/null); do
    if [ "$(timeout 2 xdotool getwindowname "$w" 2>/dev/null)" = "$1" ]; then
      FOUND_WID=$w
      return 0
    fi
  done
  return 1
}

# window_gone TITLE SECONDS: true once no window is titled TITLE.
window_gone() {
  local title=$1
  wait_for "$2" no_window_titled "$title"
}
no_window_titled() { ! window_titled "$1"; }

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
  local limit=$1
  wait_for "$limit" game_ended || fail "the game was still running ${limit}s later"
  wait "$GAME_PID"
  EXIT_CODE=$?
  GAME_PID=
}
game_ended() { ! kill -0 "$GAME_PID" 2>/dev/null; }

# kill_in_second_game: from the results screen, starts another game and
# kills the program once that one's ticks run, as a crash would in the
# middle of a game.
kill_in_second_game() {
  key Return
  key Return
  wait_ticks 5 || fail "the second game did not start"
  kill -KILL "$GAME_PID"
  wait "$GAME_PID" 2>/dev/null
  GAME_PID=
}

# check_recording FILE WHAT: FILE holds the header, the start and the ticks
# of a game under way (none had finished), ends with a whole line, and
# replays without a word (DROVANE_SIM names drovane-sim).
check_recording() {
  head -n 1 "$1" | grep -q '^# A Drovane session' || fail "$2: the recording has no header"
  [ "$(grep -c '^timer 0$' "$1")" -ge 3 ] || fail "$2: the recording lost its ticks"
  [ "$(tail -c 1 "$1" | od -An -tx1 | tr -d ' ')" = 0a ] || fail "$2: the recording ends in the middle of a line"
  "$DROVANE_SIM" "$1" >/dev/null 2>"$WORK/sim.err" && [ ! -s "$WORK/sim.err" ] ||
    fail "$2: the recording does not replay: $(cat "$WORK/sim.err")"
}

# lost_display_said WHAT: the game's standard error, less its trace, is the
# one line that says the display was lost.
lost_display_said() {
  grep -v '^drovane-trace ' "$WORK/game.err" >"$WORK/errors"
  grep -q '^drovane: lost the display: ..*' "$WORK/errors" || fail "$1: no error line"
  [ "$(grep -c . "$WORK/errors")" -eq 1 ] || fail "$1: more than the error line"
}

# Colours (RRGGBB) of the missiles: core, rim and light of the three kinds.
MISSILE_COLOURS=800000,FF0000,FF8080,000080,0000FF,8080FF,008000,00FF00,80FF80
# Colours found only on the ship's sprites (the explosion has them too).
SHIP_COLOURS=C0C0C0,FF00FF
# A colour found only on the explosion's frames.
EXPLOSION_COLOUR=FFFF00

# The game seeds its missiles from the clock, and now and then one hits the
# ship within the first seconds, the sooner in the test's steps the busier
# the machine (more ticks pass between them).  A test that measures the ship
# tells a hit from a fault with these, and then plays a new game.
# shows_results NAME: capture NAME shows the results screen (its rank bar).
shows_results() { [ "$(px at "$WORK/$1.xwd" 101 116)" = 0000FF ] && [ "$(px at "$WORK/$1.xwd" 100 115)" = FFFFFF ]; }
# shows_title NAME: capture NAME shows the title screen's text (on black:
# the window's grey before its first paint counts as text too).
shows_title() {
  [ "$(px count "$WORK/$1.xwd" 0 0 327 277 000000)" -gt 0 ] &&
    [ "$(px count "$WORK/$1.xwd" 35 100 292 164 text)" -ge 400 ]
}
# ship_hit NAME: capture NAME shows the explosion or the results, or no
# ship at all (the tick after a hit draws neither ship nor explosion; a
# ship that is never drawn fails as hit in every game).
ship_hit() {
  [ "$(px count "$WORK/$1.xwd" 0 0 327 277 "$EXPLOSION_COLOUR")" -gt 0 ] || shows_results "$1" ||
    [ "$(px count "$WORK/$1.xwd" 0 0 327 277 "$SHIP_COLOURS")" -eq 0 ]
}
# until_unhit STEPS: runs the function STEPS, which plays a game's steps and
# returns 1 when a missile hit the ship (having started a new game), again
# until it returns 0; a hit in five games in a row fails the test.
until_unhit() {
  local tries=0
  until "$1"; do
    tries=$((tries + 1))
    [ "$tries" -lt 5 ] || fail "a missile hit the ship in five games in a row"
  done
}
WHITE=FFFFFF

# --- Screens of a given size, a window manager, scaled windows.

# Every test starts with no settings of a player's, no kept sessions and no
# desktop scale.
export XDG_CONFIG_HOME="$WORK/config"
export XDG_DATA_HOME="$WORK/data"
unset GDK_SCALE

# start_x_sized WxH: a private X server as start_x starts, with a screen of
# that size.
start_x_sized() {
  : > "$WORK/display"
  Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp -noreset 3>"$WORK/display" \
    >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  if wait_for $SOON x_ready; then
    export DISPLAY=":$(tr -dc 0-9 < "$WORK/display")"
    return 0
  fi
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

# start_game_args ARG...: the game with these arguments and no trace (for
# tests that read its standard error); waits for its main window.
start_game_args() {
  "$DROVANE" "$@" >"$WORK/game.out" 2>"$WORK/game.err" &
  GAME_PID=$!
  GAME_WID=$(find_window Drovane $SOON) || fail "no window titled Drovane appeared"
}

# geometry [WINDOW]: "X Y W H" of the client area on the screen.
geometry() {
  timeout 5 xwininfo -id "${1:-$GAME_WID}" |
    awk '/Absolute upper-left X:/{x=$4} /Absolute upper-left Y:/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}

# client_size [WINDOW]: "W H".
client_size() { geometry "$@" | awk '{print $3, $4}'; }

size_is() { [ "$(client_size "$1")" = "$2" ]; }

# wait_size "W H" [WINDOW]: fails unless the client area becomes W x H
# within SOON seconds.
wait_size() {
  wait_for $SOON size_is "${2:-$GAME_WID}" "$1" || fail "the window is $(client_size "${2:-$GAME_WID}"), not $1"
}

# --- A Wayland compositor: weston's X11 backend on the private X server.

WESTON_PID=
WESTON_WID=
WAYLAND_SOCKET_NAME=

# Starts weston (1024 x 768 output; ARGs passed on) on the private X
# server, with its own runtime directory; waits for its socket and its
# output window.
start_weston() {
  command -v weston >/dev/null || fail "weston is not installed (./check installs it)"
  export XDG_RUNTIME_DIR=$WORK/xdg
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  WAYLAND_SOCKET_NAME=drovane-e2e-$$
  weston --backend=x11-backend.so --socket="$WAYLAND_SOCKET_NAME" --width=1024 --height=768 \
    --idle-time=0 "$@" >"$WORK/weston.log" 2>&1 &
  WESTON_PID=$!
  wait_for 10 weston_ready || { cat "$WORK/weston.log" >&2; fail "weston did not start"; }
  weston_pointer_sync
}

# weston's X11 backend moves its pointer by how far the X pointer moved
# (its first move counted from 0, 0), so the two can stand apart, and a
# click meant for the game lands elsewhere (on the desktop, which then takes
# the keyboard from the game).  At an edge of the output weston's pointer
# stops while the X pointer goes on: into the top-left corner and then the
# bottom-right one, the two meet.
weston_pointer_sync() {
  local w h
  read -r _ _ w h < <(geometry "$WESTON_WID")
  timeout 5 xdotool mousemove --window "$WESTON_WID" 0 0 \
    mousemove --window "$WESTON_WID" $((w - 1)) $((h - 1)) || fail "xdotool mousemove failed"
}
weston_ready() {
  WESTON_WID=$(timeout 2 xwininfo -root -children 2>/dev/null | awk '/"Weston Compositor/{print $1; exit}')
  [ -S "$XDG_RUNTIME_DIR/$WAYLAND_SOCKET_NAME" ] && [ -n "$WESTON_WID" ] && return 0
  kill -0 "$WESTON_PID" 2>/dev/null || return 2
  return 1
}

# start_wayland_game ARG...: the game on the compositor, with no X display
# (and its trace on).
# Under the sanitizers leaks go unchecked here: the Wayland client library,
# libdecor and Mesa keep allocations to the end, from plugins unloaded
# before the check (so no suppression can name them).  The X11 runs check
# the game's own code.
start_wayland_game() {
  : >"$WORK/game.err"   # before the game starts: no line of the last one is read
  env -u DISPLAY WAYLAND_DISPLAY="$WAYLAND_SOCKET_NAME" DROVANE_TRACE=1 \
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
    wait_for 2 weston_ended
    kill -KILL "$WESTON_PID" 2>/dev/null
    wait "$WESTON_PID" 2>/dev/null
    WESTON_PID=
  fi
}
weston_ended() { ! kill -0 "$WESTON_PID" 2>/dev/null; }
