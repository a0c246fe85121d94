#!/usr/bin/env bash
# Under a window manager (openbox): the About box is a modal dialog of the
# game's window, with the game's icon, and the manager treats it so (it hands
# the focus to the box when the game's window is activated); both titles
# are readable ICCCM text.
. "$(dirname "$0")/lib.sh"
start_x
start_wm

# prop WINDOW PROPERTY: xprop's line for it, in a UTF-8 locale.
prop() { LC_ALL=C.UTF-8 timeout 5 xprop -id "$1" "$2" 2>/dev/null; }

# The manager takes Alt+Space for its own menu: the right click opens ours.
open_about() {
  timeout 5 xdotool mousemove --window "$GAME_WID" 100 100 click 3 || fail "click failed"
  key a
  about=$(find_window "关于 Drovane" $SOON) || fail "no About box after a right click, A"
}

# Both titles in ICCCM text, whatever the game's locale (SDL's own is raw
# UTF-8 marked STRING in the C locale, and of a type "UTF-8" in a UTF-8 one).
for locale in C C.UTF-8; do
  LC_ALL=$locale start_game
  focus_game
  [ "$(prop "$GAME_WID" WM_NAME)" = 'WM_NAME(STRING) = "Drovane"' ] ||
    fail "main window ($locale): $(prop "$GAME_WID" WM_NAME)"
  open_about
  [ "$(prop "$about" WM_NAME)" = 'WM_NAME(COMPOUND_TEXT) = "关于 Drovane"' ] ||
    fail "About box ($locale): $(prop "$about" WM_NAME)"
  [ "$locale" = C.UTF-8 ] && break
  key Escape
  window_gone "关于 Drovane" $SOON || fail "Esc did not close the About box"
  key Escape
  wait_exit $SOON
  [ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE"
done

owner=$(printf '0x%x' "$GAME_WID")
[ "$(prop "$about" WM_TRANSIENT_FOR)" = "WM_TRANSIENT_FOR(WINDOW): window id # $owner" ] ||
  fail "About box, not transient for $owner: $(prop "$about" WM_TRANSIENT_FOR)"
# The manager keeps _NET_WM_STATE itself once it manages a window: MODAL
# there means it took the box as modal.
wait_for $SOON eval 'prop "$about" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL' ||
  fail "About box: $(prop "$about" _NET_WM_STATE)"
# Motif hints: functions given, and neither minimise (8) nor maximise (16) among them.
read -r flags functions < <(prop "$about" _MOTIF_WM_HINTS | sed 's/.*= //; s/,//g')
[ $(( flags & 1 )) -eq 1 ] && [ $(( functions & 24 )) -eq 0 ] ||
  fail "About box: $(prop "$about" _MOTIF_WM_HINTS)"
# The game's icon, image for image, at every size the package installs.
icon() { timeout 5 xprop -id "$1" -notype 32c _NET_WM_ICON 2>/dev/null; }
# icon_sizes WINDOW: the sizes of the icon's images, "16 32 ...".
icon_sizes() {
  icon "$1" | cut -d= -f2 | tr -d ' ' | tr ',' '\n' |
    awk 'NF { v[n++] = $1 } END { for (i = 0; i + 1 < n; i += 2 + v[i] * v[i+1]) printf "%s%s", (i ? " " : ""), v[i]; print "" }'
}
for w in "$GAME_WID" "$about"; do
  [ "$(icon_sizes "$w")" = "16 32 48 64 128 256" ] || fail "window $w: icon sizes $(icon_sizes "$w")"
done
[ "$(icon "$about" | cut -d= -f2)" = "$(icon "$GAME_WID" | cut -d= -f2)" ] ||
  fail "the About box's icon is not the game's"

# Activating the game's window focuses its modal box instead.
active_is() { [ "$(timeout 2 xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
wait_for $SOON active_is "$about" || fail "the About box did not get the focus"
timeout 5 xdotool windowactivate "$GAME_WID" 2>/dev/null
# What must not happen has no event of its own: a request the manager
# answers after the activation (one more desktop) shows that it has dealt
# with the activation, and the focus it gave is then on the server.
desktops() { timeout 2 xprop -root _NET_NUMBER_OF_DESKTOPS 2>/dev/null | sed -n 's/.* = //p'; }
n=$(desktops)
[ -n "$n" ] || fail "openbox keeps no number of desktops"
timeout 5 xdotool set_num_desktops $((n + 1)) || fail "xdotool set_num_desktops failed"
wait_for $SOON eval '[ "$(desktops)" = $((n + 1)) ]' || fail "openbox did not add a desktop"
focused=$(timeout 2 xdotool getwindowfocus 2>/dev/null)
[ "$focused" = "$about" ] ||
  fail "activating the game's window gave the focus to window $focused, not to its modal About box"
wait_for $SOON active_is "$about" ||
  fail "activating the game's window took the focus from its modal About box"

key Escape
window_gone "关于 Drovane" $SOON || fail "Esc did not close the About box"
wait_for $SOON active_is "$GAME_WID" || fail "the focus did not come back to the game"
key Escape
wait_exit $SOON
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE"
echo "ok"
