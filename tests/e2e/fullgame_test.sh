#!/usr/bin/env bash
# A game left to itself: the ship is hit, the results screen shows the rank
# bar, and Enter leads back to the title.
. "$(dirname "$0")/lib.sh"
start_x
start_game
focus_game
sleep 0.2
key Return

# The rank bar: a white frame from (100,115) with its blue fill from (101,116).
done=
for i in $(seq 120); do
  sleep 0.25
  capture now
  if [ "$(px at "$WORK/now.xwd" 101 116)" = 0000FF ] && [ "$(px at "$WORK/now.xwd" 100 115)" = FFFFFF ]; then
    done=1
    break
  fi
done
[ -n "$done" ] || fail "no results screen within 30 s"
n=$(px count "$WORK/now.xwd" 100 115 222 123 $WHITE)
[ "$n" -ge 122 ] || fail "the rank bar's white frame has only $n pixels"
n=$(px count "$WORK/now.xwd" 101 116 221 122 0000FF)
[ "$n" -ge 24 ] || fail "the rank bar's fill has only $n pixels"
# The results screen stays (after the one tick that stops the timer).
sleep 0.2
capture still1
sleep 0.3
capture still2
[ "$(px diff "$WORK/still1.xwd" "$WORK/still2.xwd")" -eq 0 ] || fail "the results screen changed by itself"

key Return
sleep 0.3
capture title
n=$(px count "$WORK/title.xwd" 35 100 292 164 text)
[ "$n" -ge 400 ] || fail "Enter did not lead back to the title"
echo "ok"
