# Shared by the Wayland end-to-end tests (on top of lib.sh): the game on a
# Wayland compositor with no X display, under either of two compositors,
# named by the test's first argument:
#
#   weston  weston's X11 backend on a private X server; keys and clicks
#           from xdotool, captures of its output window with xwd
#   sway    sway's headless backend (no X server, no input devices); keys
#           from wtype (a virtual keyboard), focus and workspaces through
#           swaymsg, captures with grim
#   mutter  GNOME's compositor nested in a window of a private X server,
#           with a D-Bus session of its own; keys and clicks from xdotool,
#           captures of its window with xwd
#   kwin    KDE's compositor on its X11-windowed backend, likewise
#   cage    a kiosk compositor (wlroots' X11 backend), likewise: it shows
#           one window at a time, maximised to its output
#
# Each shows one 1024 x 768 output (in the compositor's logical pixels;
# start_compositor's argument gives it a scale; cage's is always 1), the
# game's window on it.  Captures are of the whole output, in device pixels.
COMPOSITOR=${1:-}
case "$COMPOSITOR" in
  weston | sway | mutter | kwin | cage) ;;
  *) echo "FAIL: name the compositor: weston, sway, mutter, kwin or cage" >&2; exit 1 ;;
esac
# The compositors shown in a window of a private X server, which xdotool
# and xwd reach.
on_x() { [ "$COMPOSITOR" != sway ]; }

OUT_W=1024
OUT_H=768
OUT_SCALE=1
PANEL=0   # rows at the output's top that the compositor keeps for itself
CAP=      # the file of the last capture (set by capture_output)

SWAY_PID=
SWAY_KEYBOARD_PID=
HOST_PID=   # mutter, kwin or cage
LAUNCH_PID= # what started it
HOST_WID=   # the X window that shows the output (weston's too)
trap 'stop_other; stop_compositor; cleanup' EXIT
stop_other() {
  [ -z "${OTHER_PID:-}" ] || { kill -KILL "$OTHER_PID" 2>/dev/null; wait "$OTHER_PID" 2>/dev/null; }
}

# start_compositor [SCALE]: the compositor with one output of that scale.
start_compositor() {
  OUT_SCALE=${1:-1}
  if [ "$COMPOSITOR" = weston ]; then
    start_x_sized $((OUT_W * OUT_SCALE))x$((OUT_H * OUT_SCALE))
    # A plain desktop, of a colour no window of the game's shows.
    printf '[shell]\nbackground-image=/nonexistent.png\nbackground-color=0xff406080\n' >"$WORK/weston.ini"
    start_weston --scale="$OUT_SCALE" --config="$WORK/weston.ini"
    PANEL=32
    HOST_WID=$WESTON_WID
    timeout 5 xdotool windowfocus --sync "$WESTON_WID" || fail "could not focus weston's output"
    pointer_away
  elif [ "$COMPOSITOR" = sway ]; then
    start_sway
  else
    if [ "$COMPOSITOR" = cage ]; then
      OUT_SCALE=1
      # A system whose root is no mount point (a chroot) has no private
      # mount namespace to give: there cage would leave its X server's files
      # in the real /tmp, so the test says so and skips, before it has
      # started anything.  cage also takes a network namespace of its own
      # (start_cage).
      if ! unshare -m -n --propagation private true 2>/dev/null; then
        echo "skipped: no private mount and network namespace here for cage's /tmp and displays (is / a mount point?)"
        exit 77
      fi
    fi
    start_x_sized $((OUT_W * OUT_SCALE + 64))x$((OUT_H * OUT_SCALE + 64))
    start_$COMPOSITOR
    timeout 5 xdotool windowfocus --sync "$HOST_WID" || fail "could not focus $COMPOSITOR's output"
    pointer_away
  fi
}

# The compositor's process id, once it runs (mutter's and kwin's under
# their D-Bus session): written by the shell that becomes it.
host_pid_known() { HOST_PID=$(cat "$WORK/host.pid" 2>/dev/null); [ -n "$HOST_PID" ]; }

# host_ready NAME PATTERN: the compositor's socket is there and its X
# window, whose xwininfo line matches PATTERN, shows.
host_ready() {
  host_pid_known || return 1
  kill -0 "$HOST_PID" 2>/dev/null || return 2
  [ -S "$XDG_RUNTIME_DIR/$WAYLAND_SOCKET_NAME" ] || return 1
  HOST_WID=$(timeout 2 xwininfo -root -children 2>/dev/null | awk -v p="$2" '$0 ~ p {print $1; exit}')
  [ -n "$HOST_WID" ] && [ "$(timeout 2 xwininfo -id "$HOST_WID" 2>/dev/null | awk '/Map State:/{print $3}')" = IsViewable ]
}
wait_host() {
  wait_for 30 host_ready "$@" || { cat "$WORK/$1.log" >&2; fail "$1 did not start"; }
}

# A private runtime directory and home for the compositor.
private_dirs() {
  export XDG_RUNTIME_DIR=$WORK/xdg
  mkdir -p "$XDG_RUNTIME_DIR" "$WORK/home" && chmod 700 "$XDG_RUNTIME_DIR"
  WAYLAND_SOCKET_NAME=drovane-e2e-$$
}

# mutter nested in a window of the X server, on a D-Bus session of its own,
# one dummy monitor of the output's size and scale.
start_mutter() {
  command -v mutter >/dev/null && command -v dbus-run-session >/dev/null ||
    fail "mutter or dbus-run-session is not installed (./check installs them)"
  private_dirs
  env HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" XDG_DATA_HOME="$WORK/home/.local/share" \
    XDG_CACHE_HOME="$WORK/home/.cache" \
    MUTTER_DEBUG_DUMMY_MODE_SPECS=$((OUT_W * OUT_SCALE))x$((OUT_H * OUT_SCALE)) \
    MUTTER_DEBUG_DUMMY_MONITOR_SCALES=$OUT_SCALE \
    dbus-run-session -- sh -c 'echo $$ >"$1"; shift; exec "$@"' sh "$WORK/host.pid" \
    mutter --nested --wayland --no-x11 --wayland-display="$WAYLAND_SOCKET_NAME" >"$WORK/mutter.log" 2>&1 &
  wait_host mutter '"mutter"'
}

# KWin on its X11-windowed backend.  Debian's kwin_wayland carries the
# cap_sys_resource capability, which makes its exec fail as root in a
# container: a copy (which carries none) runs.
start_kwin() {
  command -v kwin_wayland >/dev/null && command -v dbus-run-session >/dev/null ||
    fail "kwin_wayland or dbus-run-session is not installed (./check installs them)"
  private_dirs
  cp "$(command -v kwin_wayland)" "$WORK/kwin_wayland" || fail "could not copy kwin_wayland"
  env HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" XDG_DATA_HOME="$WORK/home/.local/share" \
    XDG_CACHE_HOME="$WORK/home/.cache" QT_LOGGING_RULES='kwin_scripting.debug=true' \
    dbus-run-session -- sh -c 'echo "$DBUS_SESSION_BUS_ADDRESS" >"$1.bus"; echo $$ >"$1"; shift; exec "$@"' \
    sh "$WORK/host.pid" "$WORK/kwin_wayland" --x11-display "$DISPLAY" --width "$OUT_W" --height "$OUT_H" --scale "$OUT_SCALE" \
    --socket "$WAYLAND_SOCKET_NAME" --no-lockscreen --no-global-shortcuts --no-kactivities \
    >"$WORK/kwin.log" 2>&1 &
  LAUNCH_PID=$!
  wait_host kwin '"KDE Wayland Compositor'
}

# cage on wlroots' X11 backend, showing a client that draws nothing (the
# game comes from outside, as the other compositors' does).  cage refuses to
# run as root: then it runs as nobody.  It always starts an X server of its
# own for X clients, whose sockets and lock file it puts in /tmp: it runs in
# a mount namespace of its own, with the test's folder at its place and an
# empty /tmp of the test's around it.
start_cage() {
  command -v cage >/dev/null && command -v unshare >/dev/null ||
    fail "cage or unshare is not installed (./check installs them)"
  private_dirs
  WAYLAND_SOCKET_NAME=
  local as=()
  if [ "$(id -u)" -eq 0 ]; then
    chmod 711 "$WORK"
    chown 65534:65534 "$XDG_RUNTIME_DIR"
    as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  fi
  local inner=${WORK#/tmp/}
  [ "$inner" != "$WORK" ] || inner=
  mkdir -p "$WORK/tmp/$inner" && chmod 1777 "$WORK/tmp"
  # cage's Xwayland takes the first free display of 0 to 32, of abstract
  # sockets in the network namespace: a busy machine with many X servers
  # (every test has one) runs out of them, and cage does not start.  So
  # cage gets a network namespace of its own, where all are free, and
  # reaches the test's X server through its socket file.
  local xsock=${DISPLAY#:}
  xsock=/tmp/.X11-unix/X${xsock%%.*}
  mkdir -p "$WORK/tmp/.X11-unix" && chmod 1777 "$WORK/tmp/.X11-unix" && : >"$WORK/tmp/${xsock#/tmp/}"
  unshare -m -n --propagation private sh -c '
    work=$1 inner=$2 xsock=$3; shift 3
    if [ -n "$inner" ]; then mount --bind "$work" "$work/tmp/$inner" || exit 1; fi
    mount --bind "$xsock" "$work/tmp/${xsock#/tmp/}" || exit 1
    mount --rbind "$work/tmp" /tmp || exit 1
    echo $$ >"$work/host.pid"
    exec "$@"' sh "$WORK" "$inner" "$xsock" \
    env -u DISPLAY -u WAYLAND_DISPLAY HOME="$WORK/home" WLR_BACKENDS=x11 WLR_RENDERER=pixman \
    WLR_X11_OUTPUTS=1 DISPLAY="$DISPLAY" "${as[@]}" cage -- sh -c 'echo $$ >"$XDG_RUNTIME_DIR/client.pid"; exec sleep 3600' >"$WORK/cage.log" 2>&1 &
  LAUNCH_PID=$!
  wait_for 30 cage_socket || { cat "$WORK/cage.log" >&2; fail "cage did not start"; }
  wait_host cage '^ +0x[0-9a-f]+ .*\(has no name\)|^ +0x[0-9a-f]+ "[^"]*(wlroots|WL-)'
}
# kwin_says PROPERTY: what KWin says of the game's main window's PROPERTY
# (a script of its own run on its D-Bus session, printing to its log).
KWIN_SCRIPTS=0
kwin_says() {
  KWIN_SCRIPTS=$((KWIN_SCRIPTS + 1))
  local name=drovane-probe-$KWIN_SCRIPTS
  printf 'var cs = workspace.clientList();\nfor (var i = 0; i < cs.length; i++)\n  if (cs[i].caption == "Drovane") print("%s " + cs[i].%s);\n' \
    "$name" "$1" >"$WORK/$name.js"
  local bus
  bus=$(cat "$WORK/host.pid.bus")
  DBUS_SESSION_BUS_ADDRESS=$bus timeout 5 dbus-send --print-reply --dest=org.kde.KWin /Scripting \
    org.kde.kwin.Scripting.loadScript string:"$WORK/$name.js" string:"$name" >/dev/null &&
    DBUS_SESSION_BUS_ADDRESS=$bus timeout 5 dbus-send --print-reply --dest=org.kde.KWin /Scripting \
      org.kde.kwin.Scripting.start >/dev/null || fail "could not run a script in KWin"
  wait_for $SOON grep -q "^js: $name " "$WORK/kwin.log" || fail "KWin's script said nothing"
  DBUS_SESSION_BUS_ADDRESS=$bus timeout 5 dbus-send --print-reply --dest=org.kde.KWin /Scripting \
    org.kde.kwin.Scripting.unloadScript string:"$name" >/dev/null
  grep "^js: $name " "$WORK/kwin.log" | tail -n 1 | cut -d' ' -f3
}

cage_socket() {
  WAYLAND_SOCKET_NAME=$(cd "$XDG_RUNTIME_DIR" && ls wayland-? 2>/dev/null | head -n 1)
  [ -n "$WAYLAND_SOCKET_NAME" ]
}

stop_compositor() {
  if [ "$COMPOSITOR" = weston ]; then
    stop_weston
  elif [ "$COMPOSITOR" != sway ]; then
    if [ -n "$HOST_PID" ]; then
      kill -TERM "$HOST_PID" 2>/dev/null
      wait_for 5 host_ended
      kill -KILL "$HOST_PID" 2>/dev/null
      HOST_PID=
      rm -f "$WORK/host.pid"
    fi
    # cage's own client, which outlives a cage that was killed.
    local client
    client=$(cat "${XDG_RUNTIME_DIR:-/nonexistent}/client.pid" 2>/dev/null)
    [ -z "$client" ] || kill "$client" 2>/dev/null
    rm -f "${XDG_RUNTIME_DIR:-/nonexistent}/client.pid"
    # What started it (its D-Bus session) ends with it.
    if [ -n "$LAUNCH_PID" ]; then
      wait "$LAUNCH_PID" 2>/dev/null
      LAUNCH_PID=
    fi
  elif [ -n "$SWAY_PID" ]; then
    if [ -n "$SWAY_KEYBOARD_PID" ]; then
      kill "$SWAY_KEYBOARD_PID" 2>/dev/null
      wait "$SWAY_KEYBOARD_PID" 2>/dev/null
      SWAY_KEYBOARD_PID=
    fi
    kill -TERM "$SWAY_PID" 2>/dev/null
    wait_for 2 sway_ended
    kill -KILL "$SWAY_PID" 2>/dev/null
    wait "$SWAY_PID" 2>/dev/null
    SWAY_PID=
  fi
}
sway_ended() { ! kill -0 "$SWAY_PID" 2>/dev/null; }
host_ended() { ! kill -0 "$HOST_PID" 2>/dev/null; }

# kill_compositor SIGNAL: the compositor, killed under the game.
kill_compositor() {
  case "$COMPOSITOR" in
    weston) kill -"$1" "$WESTON_PID" ;;
    sway) kill -"$1" "$SWAY_PID" ;;
    *) kill -"$1" "$HOST_PID" ;;
  esac
}

# sway on its headless backend (the game's windows float by themselves, as
# windows of a fixed size do), with no X server of its own.  sway refuses to
# run as root: then it runs as nobody, in a runtime directory of nobody's.
start_sway() {
  local tool
  for tool in sway swaymsg grim wtype; do
    command -v $tool >/dev/null || fail "$tool is not installed (./check installs it)"
  done
  export XDG_RUNTIME_DIR=$WORK/xdg
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  local as=()
  if [ "$(id -u)" -eq 0 ]; then
    chmod 711 "$WORK"
    chown 65534:65534 "$XDG_RUNTIME_DIR"
    as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  fi
  cat >"$WORK/sway.conf" <<EOF
xwayland disable
output HEADLESS-1 mode ${OUT_W}x${OUT_H} scale $OUT_SCALE bg #406080 solid_color
default_floating_border normal
focus_follows_mouse no
EOF
  chmod 644 "$WORK/sway.conf"
  # The output's size is in device pixels; its scale makes it smaller.
  sed -i "s/mode ${OUT_W}x${OUT_H}/mode $((OUT_W * OUT_SCALE))x$((OUT_H * OUT_SCALE))/" "$WORK/sway.conf"
  env -u DISPLAY -u WAYLAND_DISPLAY HOME="$WORK" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
    WLR_RENDERER=pixman "${as[@]}" sway -c "$WORK/sway.conf" >"$WORK/sway.log" 2>&1 &
  SWAY_PID=$!
  wait_for 10 sway_ready || { cat "$WORK/sway.log" >&2; fail "sway did not start"; }
  sway_keyboard
}

# One virtual keyboard stays for the whole test, as a real one would, and is
# the seat's keyboard whenever a key is not being typed.  Every wtype brings
# a virtual keyboard of its own and takes it away again: the seat's last
# keyboard going takes the keyboard focus from every window, and the seat
# is then left with no keyboard in use, whose missing keymap a window made
# after that cannot take (SDL 2.26 crashes on it).  So after each wtype a
# new one is made, which becomes the seat's, and the old one goes (with a key in its keymap:
# SDL cannot take an empty one either).
sway_keyboard() {
  local old=$SWAY_KEYBOARD_PID
  wait_for $SOON sway_keyboards $([ -n "$old" ] && echo 1 || echo 0) || fail "sway kept a virtual keyboard"
  WAYLAND_DISPLAY=$WAYLAND_SOCKET_NAME wtype -k Shift_L -s 3600000 &
  SWAY_KEYBOARD_PID=$!
  wait_for $SOON sway_keyboards $([ -n "$old" ] && echo 2 || echo 1) ||
    fail "sway did not take the virtual keyboard"
  if [ -n "$old" ]; then
    kill "$old" 2>/dev/null
    wait "$old" 2>/dev/null
    wait_for $SOON sway_keyboards 1 || fail "sway kept a virtual keyboard"
  fi
}
sway_keyboards() {
  [ "$(timeout 5 swaymsg -t get_inputs 2>/dev/null | grep -c '"type": "keyboard"')" -eq "$1" ]
}

sway_ready() {
  kill -0 "$SWAY_PID" 2>/dev/null || return 2
  local sock
  sock=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock 2>/dev/null | head -n 1)
  WAYLAND_SOCKET_NAME=$(cd "$XDG_RUNTIME_DIR" && ls wayland-? 2>/dev/null | head -n 1)
  [ -n "$sock" ] && [ -n "$WAYLAND_SOCKET_NAME" ] || return 1
  export SWAYSOCK=$sock
  timeout 5 swaymsg -t get_outputs >/dev/null 2>&1
}

swaymsg_() { timeout 5 swaymsg "$@" >/dev/null || fail "swaymsg $* failed"; }

# capture_output NAME: the output as $WORK/NAME.xwd (weston) or .png (sway),
# left in CAP.
capture_output() {
  if on_x; then
    CAP=$WORK/$1.xwd
    timeout 5 xwd -silent -id "$HOST_WID" >"$CAP" || fail "xwd of $COMPOSITOR's output failed"
  else
    CAP=$WORK/$1.png
    WAYLAND_DISPLAY=$WAYLAND_SOCKET_NAME timeout 5 grim "$CAP" || fail "grim failed"
  fi
}

# wl_key KEY...: presses and releases each KEY, xdotool's way of naming
# them (Return, alt+space, ctrl+equal); under sway all from one wtype, one
# virtual keyboard.
wl_key() {
  if on_x; then
    key "$@"
    return
  fi
  local k part args=()
  for k in "$@"; do
    local mods=() parts=()
    IFS=+ read -r -a parts <<<"$k"
    mods=("${parts[@]:0:${#parts[@]}-1}")
    for part in "${mods[@]}"; do args+=(-M "$part"); done
    args+=(-k "${parts[-1]}")
    for part in "${mods[@]}"; do args+=(-m "$part"); done
    args+=(-s 30)
  done
  WAYLAND_DISPLAY=$WAYLAND_SOCKET_NAME timeout 5 wtype "${args[@]}" || fail "wtype $* failed"
  sway_keyboard
}

# The game's picture: the only pure black box below the panel, which the
# compositor places somewhere on its output.
# On a black desktop (kwin's and cage's, which draw no background), the
# title screen's box is found from its text instead: at 1x the text's box is
# 205 x 198 pixels at (60, 26) of the picture.
GAME_BOX=
# (BY_TEXT=1: so too where the window is larger than the picture, its black
# all round it.)
BY_TEXT=
black_desktop() { [ -n "$BY_TEXT" ] || [ "$COMPOSITOR" = kwin ] || [ "$COMPOSITOR" = cage ]; }
game_box_is() {   # game_box_is NAME W H: the capture NAME shows a W x H box
  capture_output "$1"
  local area="0 $((PANEL * OUT_SCALE)) $((OUT_W * OUT_SCALE - 2)) $((OUT_H * OUT_SCALE - 2))"
  if black_desktop; then
    local tx ty tw th k
    read -r tx ty tw th < <(px bbox "$CAP" $area text)
    [ "$tx" != none ] || { GAME_BOX=none; return 1; }
    k=$(((tw + 102) / 205))
    [ "$k" -ge 1 ] || k=1
    GAME_BOX="$((tx - 60 * k)) $((ty - 26 * k)) $((327 * k)) $((277 * k))"
  else
    GAME_BOX=$(px bbox "$CAP" $area 000000)
  fi
  [ "$(echo "$GAME_BOX" | cut -d' ' -f3,4)" = "$2 $3" ]
}
title_shown() {   # title_shown NAME W H LEAST: the box, with title text in it
  game_box_is "$1" "$2" "$3" || return 1
  local x y w h
  read -r x y w h <<<"$GAME_BOX"
  [ "$(px count "$CAP" "$x" "$y" $((x + w)) $((y + h)) text)" -ge "$4" ]
}

# wait_title [W H]: the title screen shown in a W x H box (TITLE_W x
# TITLE_H: 327 x 277; on cage, which maximises the window, 654 x 554, the
# largest whole scale that fits its output, centred); GX GY are its top-left
# corner then.
GX=
GY=
TITLE_W=327
TITLE_H=277
[ "$COMPOSITOR" != cage ] || { TITLE_W=654; TITLE_H=554; }
wait_title() {
  local w=${1:-$TITLE_W} h=${2:-$TITLE_H}
  wait_for $SOON title_placed "$w" "$h" ||
    fail "no $w x $h title screen on $COMPOSITOR$([ "$COMPOSITOR" != cage ] || echo ", centred") (black box: ${GAME_BOX:-none})"
  read -r GX GY _ _ <<<"$GAME_BOX"
}
# On cage centred on the output (within a pixel: its halves may differ by
# one).
title_placed() {
  title_shown title "$1" "$2" $(($1 * $2 / 20)) || return 1
  [ "$COMPOSITOR" = cage ] || return 0
  local x y
  read -r x y _ _ <<<"$GAME_BOX"
  x=$((x - (OUT_W - $1) / 2))
  y=$((y - (OUT_H - $2) / 2))
  [ "$x" -ge -1 ] && [ "$x" -le 1 ] && [ "$y" -ge -1 ] && [ "$y" -le 1 ]
}

# weston's pointer and the X pointer brought together (lib.sh).
pointer_sync() { [ "$COMPOSITOR" != weston ] || weston_pointer_sync; }

# The pointer on weston's panel, where its black outline cannot be taken
# for the game's.
# Elsewhere (mutter, kwin and cage draw the pointer too) its bottom-right
# corner, which the captures leave out.
pointer_away() {
  if [ "$COMPOSITOR" = weston ]; then
    timeout 5 xdotool mousemove --window "$WESTON_WID" 600 2 || fail "xdotool mousemove failed"
  elif on_x; then
    timeout 5 xdotool mousemove --window "$HOST_WID" $((OUT_W * OUT_SCALE - 1)) $((OUT_H * OUT_SCALE - 1)) ||
      fail "xdotool mousemove failed"
  fi
}

# wl_click X Y: a click at (X, Y) of the output (not sway); the pointer
# goes back to the panel.
wl_click() {
  pointer_sync
  timeout 5 xdotool mousemove --window "$HOST_WID" "$1" "$2" click 1 || fail "xdotool click failed"
  pointer_away
}

# focus_away / focus_back: the keyboard to no window of the game's and back.
# weston: a click on its desktop, then one on the game's picture; sway: an
# empty workspace, then the game's again; mutter, kwin and cage: another
# client's window (a second copy of the game, with settings of its own),
# which takes the keyboard as it shows, then that client ended (and a click
# on the game's picture where the compositor gives the keyboard back to no
# window by itself).
OTHER_PID=
focus_away() {
  case "$COMPOSITOR" in
    weston) wl_click $((OUT_W - 20)) $((OUT_H - 20)) ;;
    sway) swaymsg_ workspace 2 ;;
    *)
      : >"$WORK/other.err"
      env -u DISPLAY WAYLAND_DISPLAY="$WAYLAND_SOCKET_NAME" XDG_CONFIG_HOME="$WORK/other-config" \
        DROVANE_TRACE=1 ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$DROVANE" \
        >/dev/null 2>"$WORK/other.err" &
      OTHER_PID=$!
      wait_for $SOON grep -q '^drovane-trace first-frame ' "$WORK/other.err" ||
        fail "the other client showed no window on $COMPOSITOR"
      ;;
  esac
}
focus_back() {
  case "$COMPOSITOR" in
    weston) wl_click $((GX + 160)) $((GY + 200)) ;;
    sway)
      swaymsg_ workspace 1
      swaymsg_ '[app_id="drovane"] focus'
      ;;
    *)
      if [ -n "$OTHER_PID" ]; then
        kill -TERM "$OTHER_PID" 2>/dev/null
        wait "$OTHER_PID" 2>/dev/null
        OTHER_PID=
      fi
      [ "$COMPOSITOR" = mutter ] && wl_click $((GX + 160)) $((GY + 200))
      ;;
  esac
  return 0
}

# open_system_menu: Alt+Space, or a right click on the game's picture where
# the compositor keeps Alt+Space for its own window menu (mutter, kwin).
open_system_menu() {
  case "$COMPOSITOR" in
    mutter | kwin)
      timeout 5 xdotool mousemove --window "$HOST_WID" $((GX + 100)) $((GY + 100)) click 3 ||
        fail "xdotool click failed"
      pointer_away
      ;;
    *) wl_key alt+space ;;
  esac
}

# start_game_on_wayland ARG...: the game on the compositor; its title screen
# shown, and the keyboard given to it.
start_game_on_wayland() {
  start_wayland_game "$@"
  wait_title
  [ "$COMPOSITOR" = weston ] && focus_back
  [ "$COMPOSITOR" = mutter ] && wl_click $((GX + 160)) $((GY + 200))
  return 0
}

# start_running: Enter until the game's tick timer starts (the compositor
# may hand the keyboard over a little after the window shows).
start_running() {
  local try
  for try in 1 2 3 4 5; do
    wl_key Return
    wait_for 5 traced "settimer 0" && return 0
  done
  fail "Enter never started the game on $COMPOSITOR"
}
