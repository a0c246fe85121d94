# Shared by the Wayland end-to-end tests (on top of lib.sh): the game on a
# Wayland compositor with no X display, under either of two compositors,
# named by the test's first argument:
#
#   weston  weston's X11 backend on a private X server; keys and clicks
#           from xdotool, captures of its output window with xwd
#   sway    sway's headless backend (no X server, no input devices); keys
#           from wtype (a virtual keyboard), focus and workspaces through
#           swaymsg, captures with grim
#
# Both show one 1024 x 768 output (in the compositor's logical pixels;
# start_compositor's second argument gives it a scale), the game's window
# floating on it.  Captures are of the whole output, in device pixels.
COMPOSITOR=${1:-}
case "$COMPOSITOR" in
  weston | sway) ;;
  *) echo "FAIL: name the compositor: weston or sway" >&2; exit 1 ;;
esac

OUT_W=1024
OUT_H=768
OUT_SCALE=1
PANEL=0   # rows at the output's top that the compositor keeps for itself
CAP=      # the file of the last capture (set by capture_output)

SWAY_PID=
SWAY_KEYBOARD_PID=
trap 'stop_compositor; cleanup' EXIT

# start_compositor [SCALE]: the compositor with one output of that scale.
start_compositor() {
  OUT_SCALE=${1:-1}
  if [ "$COMPOSITOR" = weston ]; then
    start_x_sized $((OUT_W * OUT_SCALE))x$((OUT_H * OUT_SCALE))
    # A plain desktop, of a colour no window of the game's shows.
    printf '[shell]\nbackground-image=/nonexistent.png\nbackground-color=0xff406080\n' >"$WORK/weston.ini"
    start_weston --scale="$OUT_SCALE" --config="$WORK/weston.ini"
    PANEL=32
    timeout 5 xdotool windowfocus --sync "$WESTON_WID" || fail "could not focus weston's output"
    pointer_away
  else
    start_sway
  fi
}

stop_compositor() {
  if [ "$COMPOSITOR" = weston ]; then
    stop_weston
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

# sway on its headless backend, every window of the game floating (as a
# dialog floats by itself), with no X server of its own.  sway refuses to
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
for_window [app_id="drovane"] floating enable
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
  if [ "$COMPOSITOR" = weston ]; then
    CAP=$WORK/$1.xwd
    timeout 5 xwd -silent -id "$WESTON_WID" >"$CAP" || fail "xwd of weston's output failed"
  else
    CAP=$WORK/$1.png
    WAYLAND_DISPLAY=$WAYLAND_SOCKET_NAME timeout 5 grim "$CAP" || fail "grim failed"
  fi
}

# wl_key KEY...: presses and releases each KEY, xdotool's way of naming
# them (Return, alt+space, ctrl+equal); under sway all from one wtype, one
# virtual keyboard.
wl_key() {
  if [ "$COMPOSITOR" = weston ]; then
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
GAME_BOX=
game_box_is() {   # game_box_is NAME W H: the capture NAME shows a W x H box
  capture_output "$1"
  GAME_BOX=$(px bbox "$CAP" 0 $((PANEL * OUT_SCALE)) $((OUT_W * OUT_SCALE)) $((OUT_H * OUT_SCALE)) 000000)
  [ "$(echo "$GAME_BOX" | cut -d' ' -f3,4)" = "$2 $3" ]
}
title_shown() {   # title_shown NAME W H LEAST: the box, with title text in it
  game_box_is "$1" "$2" "$3" || return 1
  local x y w h
  read -r x y w h <<<"$GAME_BOX"
  [ "$(px count "$CAP" "$x" "$y" $((x + w)) $((y + h)) text)" -ge "$4" ]
}

# wait_title [W H]: the title screen shown in a W x H box (327 x 277);
# GX GY are its top-left corner then.
GX=
GY=
wait_title() {
  local w=${1:-327} h=${2:-277}
  wait_for $SOON title_shown title "$w" "$h" $((w * h / 20)) ||
    fail "no $w x $h title screen on $COMPOSITOR (black box: ${GAME_BOX:-none})"
  read -r GX GY _ _ <<<"$GAME_BOX"
}

# weston's pointer and the X pointer brought together (lib.sh).
pointer_sync() { weston_pointer_sync; }

# The pointer on weston's panel, where its black outline cannot be taken
# for the game's.
pointer_away() {
  [ "$COMPOSITOR" = weston ] || return 0
  timeout 5 xdotool mousemove --window "$WESTON_WID" 600 2 || fail "xdotool mousemove failed"
}

# wl_click X Y: a click at (X, Y) of the output (weston only); the pointer
# goes back to the panel.
wl_click() {
  pointer_sync
  timeout 5 xdotool mousemove --window "$WESTON_WID" "$1" "$2" click 1 || fail "xdotool click failed"
  pointer_away
}

# focus_away / focus_back: the keyboard to no window of the game's and back.
# weston: a click on its desktop, then one on the game's picture; sway: an
# empty workspace, then the game's again.
focus_away() {
  if [ "$COMPOSITOR" = weston ]; then
    wl_click $((OUT_W - 20)) $((OUT_H - 20))
  else
    swaymsg_ workspace 2
  fi
}
focus_back() {
  if [ "$COMPOSITOR" = weston ]; then
    wl_click $((GX + 160)) $((GY + 200))
  else
    swaymsg_ workspace 1
    swaymsg_ '[app_id="drovane"] focus'
  fi
}

# start_game_on_wayland ARG...: the game on the compositor; its title screen
# shown, and the keyboard given to it.
start_game_on_wayland() {
  start_wayland_game "$@"
  wait_title
  [ "$COMPOSITOR" = weston ] && focus_back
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
