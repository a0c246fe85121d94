#!/usr/bin/env bash
# Resident memory of the game on its idle title screen at 1x beside the
# plainest SDL program showing a window of the same size (bare_window), both
# in one private Xvfb (1920 x 1080), each read two seconds after its first
# picture.  A benchmark, not a test: it prints the figures and asserts
# nothing.  (MiB: 1,048,576 bytes; the goal, 12,000,000 bytes, is 11.44 MiB.)
#   bench/win/memory.sh [BUILD]   (default: build)
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
export DROVANE=$build/app/drovane XWDPIX=$build/tests/e2e/xwdpix
bare=$build/bench/win/bare_window
for f in "$DROVANE" "$XWDPIX" "$bare"; do
  [ -x "$f" ] || { echo "memory.sh: no $f; build it first" >&2; exit 1; }
done
. "$root/tests/e2e/lib.sh"
start_x_sized 1920x1080

rss_kb() { awk '/VmRSS/{print $2}' "/proc/$1/status"; }
mib() { awk -v k="$1" 'BEGIN{printf "%.1f", k / 1024}'; }

# The files exist before the programs start: the first look for a line may
# come before the program's own shell has opened them.
: >"$WORK/game.err"
: >"$WORK/bare.out"
DROVANE_TRACE=1 "$DROVANE" --scale 1 >"$WORK/game.out" 2>"$WORK/game.err" &
GAME_PID=$!
wait_for "$SOON" grep -q first-frame "$WORK/game.err" || fail "the game showed no frame"
sleep 2
game=$(rss_kb "$GAME_PID")
kill -TERM "$GAME_PID"
wait "$GAME_PID" 2>/dev/null
GAME_PID=

"$bare" >"$WORK/bare.out" 2>"$WORK/bare.err" &
GAME_PID=$!
wait_for "$SOON" grep -q shown "$WORK/bare.out" || fail "bare_window showed nothing: $(cat "$WORK/bare.err")"
sleep 2
anchor=$(rss_kb "$GAME_PID")

echo "resident on the title at 1x: $(mib "$game") MiB; a bare SDL window: $(mib "$anchor") MiB;" \
  "ratio $(awk -v a="$game" -v b="$anchor" 'BEGIN{printf "%.2f", a / b}')x;" \
  "the goal: at most 11.44 MiB"
