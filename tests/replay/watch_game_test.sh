#!/usr/bin/env bash
# drovane-sim --game K: the trace of game K of a recording alone is the very
# stretch of the whole replay's trace from the Enter that starts it to the
# event that gives its results, and those are the results of the recording's
# K-th `# results:` comment.  A game left while the ship explodes has no
# results and no number; a K that is not there is refused (exit 2).
#   watch_game_test.sh DROVANE_SIM
. "$(dirname "$0")/../support/script_test.sh"
sim=$1

# Four games started: the first left while the ship explodes (at 1440 ms),
# the second played to its results, the third's results left by an Enter
# 10 ms after they show, before the tick that finds them (13140 ms), and
# the fourth cut off by the end of the file.
{
  printf 'seed 3\ninit\nenter\nkeys R\nwait 1440\nenter\n'
  printf 'wait 500\nenter\nkeys L\nwait 9000\nenter\n'
  printf 'wait 700\nenter\nkeys U\nwait 1480\nenter\n'
  printf 'enter\nkeys RD\nwait 500\n'
} >"$work/games.script"
"$sim" --record "$work/run.rec" "$work/games.script" >/dev/null 2>"$work/err" ||
  { echo "FAIL: recording: $(cat "$work/err")"; exit 1; }
"$sim" "$work/run.rec" >"$work/whole.json" 2>"$work/err" || { echo "FAIL: replay: $(cat "$work/err")"; exit 1; }
games=$(grep -c '^# results: ' "$work/run.rec")
[ "$games" -eq 2 ] || { echo "FAIL: the recording has $games results, not 2"; fail=1; }

field() { printf '%s\n' "$1" | sed -n "s/.*\"$2\":\\([-0-9.e]*\\).*/\\1/p"; }
for k in $(seq 1 "$games"); do
  "$sim" --game "$k" "$work/run.rec" >"$work/game$k.json" 2>"$work/err" ||
    { echo "FAIL: --game $k exited $?: $(cat "$work/err")"; fail=1; continue; }
  first=$(head -n 1 "$work/game$k.json")
  last=$(tail -n 1 "$work/game$k.json")
  [ "$(field "$first" state)" = 0 ] && [ "${first#*\"event\":\"enter\"}" != "$first" ] ||
    { echo "FAIL: game $k does not begin with the Enter that starts it: $first"; fail=1; }
  [ "$(field "$last" state)" = 16 ] || { echo "FAIL: game $k does not end on its results: $last"; fail=1; }
  # The stretch of the whole trace that begins where game K's trace begins.
  at=$(grep -n -x -F -e "$first" "$work/whole.json" | head -n 1 | cut -d: -f1)
  n=$(wc -l <"$work/game$k.json")
  if [ -z "$at" ] || ! sed -n "${at},$((at + n - 1))p" "$work/whole.json" | cmp -s - "$work/game$k.json"; then
    echo "FAIL: game $k's trace is not a stretch of the whole replay's"; fail=1
  fi
  want=$(grep '^# results: ' "$work/run.rec" | sed -n "${k}p" | sed 's/[^0-9. ]//g; s/  */ /g; s/^ //' | awk '{print $1, $2, $3, $4}')
  got=$(printf '%.3f %.3f %d %d' "$(field "$last" live)" "$(field "$last" active)" "$(field "$last" launched)" "$(field "$last" dodges)")
  [ "$got" = "$want" ] || { echo "FAIL: game $k ends with '$got', its results comment says '$want'"; fail=1; }
done
cmp -s "$work/game1.json" "$work/game2.json" && { echo "FAIL: games 1 and 2 have the same trace"; fail=1; }

# No such game: exit 2 and one line that says how many there are.
for k in 3 0 x; do
  "$sim" --game "$k" "$work/run.rec" >"$work/out" 2>"$work/err"; rc=$?
  [ $rc -eq 2 ] && [ ! -s "$work/out" ] && [ "$(wc -l <"$work/err")" -le 2 ] ||
    { echo "FAIL: --game $k: exit $rc, '$(cat "$work/err")'"; fail=1; }
done
grep -qx "drovane-sim: $work/run.rec: there is no game 3: it holds 2 games with results" <(
  "$sim" --game 3 "$work/run.rec" 2>&1 >/dev/null) || { echo "FAIL: the message for a missing game"; fail=1; }
# From standard input as from a file.
"$sim" --game 2 <"$work/run.rec" | cmp -s - "$work/game2.json" || { echo "FAIL: --game 2 from standard input"; fail=1; }
[ $fail -eq 0 ] && echo ok
exit $fail
