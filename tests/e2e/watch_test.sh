#!/usr/bin/env bash
# drovane --replay FILE --game K in the window: the title screen first (the
# games before K ran unseen), then game K at its pace, ending on its results
# screen with the very frame drovane-sim draws at that game's results.
. "$(dirname "$0")/lib.sh"
: "${DROVANE_SIM:?DROVANE_SIM names drovane-sim}"
start_x

# A session of three games started: the first left while the ship
# explodes (it has no results, and no number), the second and the third
# played to their results.
{
  printf 'seed 3\ninit\nenter\nkeys R\nwait 1440\nenter\n'
  printf 'wait 500\nenter\nkeys L\nwait 9000\nenter\n'
  printf 'wait 700\nenter\nkeys U\nwait 9000\n'
} >"$WORK/games.script"
REC=$WORK/run.rec
"$DROVANE_SIM" --record "$REC" "$WORK/games.script" >/dev/null 2>"$WORK/sim.err" ||
  fail "drovane-sim could not record: $(cat "$WORK/sim.err")"
[ "$(grep -c '^# results: ' "$REC")" -eq 2 ] || fail "the recording does not hold two games with results"

for k in 1 2; do
  # drovane-sim's frame at game K's results: the recording up to its K-th
  # results comment, then a shot.
  line=$(grep -n '^# results: ' "$REC" | sed -n "${k}p" | cut -d: -f1)
  { head -n "$line" "$REC"; echo "shot want$k.png"; } | (cd "$WORK" && "$DROVANE_SIM") >/dev/null 2>"$WORK/sim.err" ||
    fail "drovane-sim could not draw game $k's results: $(cat "$WORK/sim.err")"

  start_game --replay "$REC" --game "$k"
  title_now() { shows_title first$k; }
  wait_capture first$k $SOON title_now || fail "game $k's replay does not begin on the title screen"
  ended() { grep -q "^drovane: the replay of game $k of $REC has ended; Esc quits\$" "$WORK/game.err"; }
  wait_for 60 ended || fail "the replay of game $k did not end"
  settle final$k
  shows_results final$k || fail "the replay of game $k does not end on the results screen"
  n=$(px diff "$WORK/final$k.xwd" "$WORK/want$k.png")
  [ "$n" -eq 0 ] || fail "game $k's last frame differs from drovane-sim's in $n pixels"
  key Escape
  wait_exit $SOON
  [ "$EXIT_CODE" -eq 0 ] || fail "the replay of game $k exited $EXIT_CODE after Esc"
done
n=$(px diff "$WORK/final1.xwd" "$WORK/final2.xwd")
[ "$n" -gt 0 ] || fail "games 1 and 2 end on the same frame"

# No game 3: refused before any window opens, exit 2.
"$DROVANE" --replay "$REC" --game 3 >/dev/null 2>"$WORK/err"; rc=$?
[ $rc -eq 2 ] && grep -qx "drovane: $REC: there is no game 3: it holds 2 games with results" "$WORK/err" ||
  fail "--game 3: exit $rc, '$(cat "$WORK/err")'"
"$DROVANE" --game 1 >/dev/null 2>"$WORK/err"; rc=$?
[ $rc -eq 2 ] || fail "--game without --replay: exit $rc"
echo "ok"
