#!/usr/bin/env bash
# Measures the built game in a private Xvfb and prints the figures: time from
# start to the first painted frame, resident memory, CPU use on the idle
# title screen and while playing, and the tick period over 10 s of play
# (mean and 99th percentile of the gaps between ticks), on a 1920 x 1080
# screen at the given scale.  Not a test: run it by hand.
#   tests/e2e/measure.sh [build-dir [scale]]   (default: build, 1)
#
# The game logs its timers with DROVANE_TRACE=1; a game that ends is started
# again (Enter twice).
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
k=${2:-1}
export DROVANE=$build/app/drovane XWDPIX=$build/tests/e2e/xwdpix
[ -x "$DROVANE" ] && [ -x "$XWDPIX" ] || { echo "build drovane and xwdpix first" >&2; exit 1; }
. "$here/lib.sh"
start_x_sized 1920x1080
echo "scale $k"

cpu_ticks() { awk '{print $14 + $15}' "/proc/$GAME_PID/stat"; }
rss_kb() { awk '/VmRSS/{print $2}' "/proc/$GAME_PID/status"; }
hz=$(getconf CLK_TCK)

t0=$(date +%s%6N)
DROVANE_TRACE=1 "$DROVANE" --scale "$k" >"$WORK/game.out" 2>"$WORK/game.err" &
GAME_PID=$!
GAME_WID=$(find_window Drovane 5) || fail "no window"
for i in $(seq 100); do grep -q first-frame "$WORK/game.err" && break; sleep 0.02; done
t1=$(awk '/first-frame/{print $3; exit}' "$WORK/game.err")
echo "start to first painted frame: $(( (t1 - t0) / 1000 )) ms"

sleep 1
c0=$(cpu_ticks)
sleep 10
c1=$(cpu_ticks)
echo "idle title screen: CPU $(awk -v d=$((c1 - c0)) -v hz="$hz" 'BEGIN{printf "%.2f", 100 * d / hz / 10}')% of a core over 10 s, resident $(awk -v k="$(rss_kb)" 'BEGIN{printf "%.1f", k / 1024}') MiB"

focus_game
key Return
c0=$(cpu_ticks)
end=$(( $(date +%s) + 12 ))
rss_max=0
while [ "$(date +%s)" -lt "$end" ]; do
  sleep 0.25
  r=$(rss_kb); [ "$r" -gt "$rss_max" ] && rss_max=$r
  capture now
  if [ "$(px at "$WORK/now.xwd" $((101 * k)) $((116 * k)))" = 0000FF ] &&
     [ "$(px at "$WORK/now.xwd" $((100 * k)) $((115 * k)))" = FFFFFF ]; then
    key Return Return   # results -> title -> a new game
  fi
done
c1=$(cpu_ticks)
echo "playing: CPU $(awk -v d=$((c1 - c0)) -v hz="$hz" 'BEGIN{printf "%.2f", 100 * d / hz / 12}')% of a core over 12 s, resident up to $(awk -v k="$rss_max" 'BEGIN{printf "%.1f", k / 1024}') MiB"

# Gaps between ticks (timer 0) in ms, the first 10 s of them; a gap across a
# start of the timer (a new game) is no period and is left out.
awk '$3 == 0 && $2 == "settimer" { prev = 0 }
     $3 == 0 && $2 == "timer" { if (prev && sum < 10000) { g = ($4 - prev) / 1000; print g; sum += g }; prev = $4 }' \
  "$WORK/game.err" > "$WORK/gaps"
n=$(grep -c . "$WORK/gaps")
[ "$n" -gt 0 ] || fail "no ticks logged"
mean=$(awk '{s += $1} END {printf "%.3f", s / NR}' "$WORK/gaps")
total=$(awk '{s += $1} END {printf "%.1f", s / 1000}' "$WORK/gaps")
p99=$(sort -n "$WORK/gaps" | awk -v n="$n" 'NR == int(0.99 * (n - 1)) + 1 {printf "%.3f", $1}')
minmax=$(sort -n "$WORK/gaps" | awk 'NR == 1 {lo = $1} {hi = $1} END {printf "min %.3f ms, max %.3f ms", lo, hi}')
echo "tick period over $total s of play: $n gaps, mean $mean ms, p99 $p99 ms, $minmax"

key Escape
wait_exit 2
