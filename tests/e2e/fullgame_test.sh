#!/usr/bin/env bash
# A game left to itself: the ship is hit, the results screen shows the rank
# bar, and Enter leads back to the title.
. "$(dirname "$0")/lib.sh"
start_x
start_game
focus_game
key Return

# The rank bar: a white frame from (100,115) with its blue fill from (101,116).
# The game runs at the pace of its ticks: a slow machine makes it longer.
results_shown() {
  [ "$(px at "$WORK/now.xwd" 101 116)" = 0000FF ] && [ "$(px at "$WORK/now.xwd" 100 115)" = FFFFFF ]
}
wait_capture now 90 results_shown || fail "no results screen within 90 s"
n=$(px count "$WORK/now.xwd" 100 115 222 123 $WHITE)
[ "$n" -ge 122 ] || fail "the rank bar's white frame has only $n pixels"
n=$(px count "$WORK/now.xwd" 101 116 221 122 0000FF)
[ "$n" -ge 24 ] || fail "the rank bar's fill has only $n pixels"
# The results screen stays: the tick after it stops the timer, and a paint
# after that shows what it showed.
wait_for $SOON timer_stopped || fail "the tick timer still runs on the results screen"
settle still1
shows_results still1 || fail "the results screen is gone once the timer stopped"
unchanged still1 still2 || fail "the results screen changed by itself"

key Return
back_at_title() { [ "$(px count "$WORK/title.xwd" 35 100 292 164 text)" -ge 400 ]; }
wait_capture title $SOON back_at_title || fail "Enter did not lead back to the title"
echo "ok"
