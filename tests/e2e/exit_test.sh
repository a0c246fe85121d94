#!/usr/bin/env bash
# Every way of closing ends the program with exit code 0: Esc, the window's
# close request, Alt+F4, the system menu's Close, a right click then C,
# SIGTERM and SIGINT; on the title screen and in a running game.
. "$(dirname "$0")/lib.sh"
start_x

while read -r how state; do
  start_game
  focus_game
  if [ "$state" = running ]; then
    key Return
    wait_ticks 1 || fail "$how ($state): Enter did not start the game"
  fi
  case $how in
    esc) key Escape ;;
    close) "$XCLOSE" "$GAME_WID" || fail "xclose failed" ;;
    altf4) key alt+F4 ;;
    menu) key alt+space c ;;
    rightclick)
      timeout 5 xdotool mousemove --window "$GAME_WID" 100 100 click 3 || fail "click failed"
      key c ;;
    term) kill -TERM "$GAME_PID" ;;
    int) kill -INT "$GAME_PID" ;;
  esac
  wait_exit $SOON
  [ "$EXIT_CODE" -eq 0 ] || fail "$how ($state): exit code $EXIT_CODE"
  window_gone Drovane $SOON || fail "$how ($state): the window stayed"
done <<'CASES'
esc title
esc running
close title
close running
altf4 running
menu title
rightclick running
term title
term running
int running
CASES
echo "ok"
