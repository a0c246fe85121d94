#!/usr/bin/env bash
# Kept sessions.  A game played in the window with no option is kept: the
# records list it with the results its results screen showed (drovane-sim
# draws the kept file's last frame pixel for pixel as the window showed it,
# and its trace ends with the results the records give); --watch best plays
# it to that very frame.  A kill in the middle of the next game loses only
# that game; a file size limit (a full disk), two copies at once and a
# damaged store lose or corrupt nothing kept, and the game still starts.
. "$(dirname "$0")/lib.sh"
: "${DROVANE_SIM:?DROVANE_SIM names drovane-sim}"
start_x

STORE=$XDG_DATA_HOME/drovane
RUNS=$STORE/runs
runs() { ls "$RUNS" 2>/dev/null | grep -c '\.run$'; }
# The store's kept files and their sums, to see that nothing changed.
sums() { (cd "$RUNS" && sha256sum -- *.run) 2>/dev/null; }
# json_field JSON KEY: a number or a string's value in one entry.
json_field() { printf '%s\n' "$1" | sed -n "s/.*\"$2\":\"\\{0,1\\}\\([^\",}]*\\).*/\\1/p" | head -n 1; }
entries() { printf '%s\n' "$1" | grep -o '{"n":[^}]*}'; }
results_now() { shows_results now; }

# --- A game to its results, then a kill in the middle of the next.
start_game
focus_game
key Return
wait_ticks 3 || fail "the game did not start"
wait_capture now 90 results_now || fail "no results screen within 90 s"
wait_for $SOON timer_stopped || fail "the tick timer still runs on the results screen"
settle shown
[ "$(runs)" -eq 1 ] || fail "not one session file in $RUNS: $(ls -la "$RUNS" 2>&1)"
run=$(ls "$RUNS"/*.run)
case $(basename "$run") in
  [0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]T[0-9][0-9][0-9][0-9][0-9][0-9]Z-[0-9]*.run) ;;
  *) fail "the session file's name: $(basename "$run")" ;;
esac
kill_in_second_game
[ "$(grep -c '^# results: ' "$run")" -eq 1 ] || fail "the kept file does not hold the first game's results"
[ "$(tail -c 1 "$run" | od -An -c | tr -d ' ')" = '\n' ] || fail "the kept file does not end with a whole line"

# The records: the game, numbered 1, in both tables and in the last sessions.
json=$("$DROVANE" --records --json 2>"$WORK/rec.err") || fail "--records --json failed: $(cat "$WORK/rec.err")"
[ ! -s "$WORK/rec.err" ] || fail "--records said: $(cat "$WORK/rec.err")"
for list in bySurvival byRank recent; do
  printf '%s\n' "$json" | grep -q "\"$list\":\\[{\"n\":1,\"file\":\"runs/$(basename "$run")\",\"game\":1," ||
    fail "the $list list does not give the game as entry 1: $json"
done
entry=$(entries "$json" | head -n 1)
# The kept file replays in drovane-sim to the same results and the frame
# the results screen showed.
{ cat "$run"; echo "shot kept.png"; } | (cd "$WORK" && "$DROVANE_SIM") >"$WORK/sim.json" 2>"$WORK/sim.err" ||
  fail "drovane-sim could not replay the kept file: $(cat "$WORK/sim.err")"
n=$(px diff "$WORK/shown.xwd" "$WORK/kept.png")
[ "$n" -eq 0 ] || fail "the kept file's last frame differs from the results screen shown in $n pixels"
last=$(grep '"state":16' "$WORK/sim.json" | tail -n 1)
field() { printf '%s\n' "$last" | sed -n "s/.*\"$1\":\\([-0-9.e]*\\).*/\\1/p"; }
want=$(printf '%.3f %.3f %d %d %d' "$(field live)" "$(field active)" "$(field launched)" "$(field dodges)" "$(( $(field rank) + 1 ))")
got="$(json_field "$entry" survival) $(json_field "$entry" active) $(json_field "$entry" missiles) $(json_field "$entry" dodges) $(json_field "$entry" rank)"
[ "$got" = "$want" ] || fail "the records give '$got', the replay's results are '$want'"
[ -n "$(json_field "$entry" rankName)" ] || fail "no rank name: $entry"
case $(json_field "$entry" date) in
  20[0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z) ;;
  *) fail "the date is not ISO 8601 UTC: $entry" ;;
esac
table=$("$DROVANE" --records) || fail "--records failed"
printf '%s\n' "$table" | grep -qE "^ +1 +[0-9-]+ [0-9:]+ +$(json_field "$entry" survival) " ||
  fail "the table does not list the game: $table"

# --records --open (the desktop menu's action): the same table in the
# cache, handed to xdg-open (here a stand-in that copies what it is given).
mkdir -p "$WORK/bin"
printf '#!/bin/sh\ncp "$1" "%s/opened.txt"\n' "$WORK" >"$WORK/bin/xdg-open"
chmod +x "$WORK/bin/xdg-open"
XDG_CACHE_HOME=$WORK/cache PATH=$WORK/bin:$PATH "$DROVANE" --records --open >/dev/null 2>"$WORK/err" ||
  fail "--records --open failed: $(cat "$WORK/err")"
[ "$(cat "$WORK/opened.txt")" = "$table" ] && cmp -s "$WORK/opened.txt" "$WORK/cache/drovane/records.txt" ||
  fail "--records --open did not open the table"
printf '#!/bin/sh\nexit 3\n' >"$WORK/bin/xdg-open"
XDG_CACHE_HOME=$WORK/cache PATH=$WORK/bin:$PATH "$DROVANE" --records --open >/dev/null 2>"$WORK/err"; rc=$?
[ $rc -eq 1 ] && grep -q '^drovane: cannot show the records: xdg-open could not open ' "$WORK/err" ||
  fail "a viewer that fails: exit $rc, $(cat "$WORK/err")"

# --watch best: the game alone, to the frame the results screen showed.
before=$(sums)
start_game --watch best
wait_for 90 grep -q "^drovane: the replay of game 1 of $run has ended; Esc quits\$" "$WORK/game.err" ||
  fail "the watched game did not end"
settle watched
n=$(px diff "$WORK/shown.xwd" "$WORK/watched.xwd")
[ "$n" -eq 0 ] || fail "watching the game ends on a frame that differs from the one shown in $n pixels"
focus_game
key Escape
wait_exit $SOON
[ "$EXIT_CODE" -eq 0 ] || fail "--watch best exited $EXIT_CODE"
[ "$(sums)" = "$before" ] && [ "$(runs)" -eq 1 ] || fail "watching kept something, or changed the store"
"$DROVANE" --watch 2 >/dev/null 2>"$WORK/err"; rc=$?
[ $rc -eq 2 ] && grep -q 'the records have no game 2' "$WORK/err" || fail "--watch 2: exit $rc, $(cat "$WORK/err")"

# --- --no-keep and keep=0 keep nothing; --record writes its file and keeps.
start_game --no-keep
focus_game
key Escape
wait_exit $SOON
mkdir -p "$XDG_CONFIG_HOME/drovane"
printf 'keep=0\n' >"$XDG_CONFIG_HOME/drovane/drovane.conf"
start_game
focus_game
key Escape
wait_exit $SOON
[ "$(runs)" -eq 1 ] || fail "--no-keep or keep=0 kept a session"
rm "$XDG_CONFIG_HOME/drovane/drovane.conf"
start_game --record "$WORK/explicit.rec"
focus_game
key Escape
wait_exit $SOON
[ "$(runs)" -eq 2 ] && [ -s "$WORK/explicit.rec" ] || fail "--record did not both record and keep"

# --- A full disk: a file size limit of 1 KiB, which the first game's end
# passes.  One warning, the game goes on, nothing kept before is touched,
# and the new file ends with a whole line.
before=$(sums)
DROVANE_TRACE=1 bash -c 'ulimit -f 1; exec "$0" "$@"' "$DROVANE" \
  > >(cat >"$WORK/game.out") 2> >(cat >"$WORK/game.err") &
GAME_PID=$!
GAME_WID=$(find_window Drovane $SOON) || fail "no window with a file size limit"
wait_for $SOON traced first-frame || fail "no frame with a file size limit"
focus_game
key Return
wait_ticks 3 || fail "the game did not start with a file size limit"
wait_capture now 90 results_now || fail "no results screen with a file size limit"
key Return
key Return
wait_ticks 3 || fail "no second game after the disk filled"
key Escape
wait_exit $SOON
[ "$EXIT_CODE" -eq 0 ] || fail "exit $EXIT_CODE with a full disk"
# (The warning comes through a pipe, which may still be carrying it.)
warned() { grep -q 'cannot record to .*File too large; the game goes on unrecorded' "$WORK/game.err"; }
wait_for $SOON warned || fail "no warning for the full disk"
[ "$(grep -c 'cannot record to' "$WORK/game.err")" -eq 1 ] || fail "more than one warning for the full disk"
now=$(sums)
while read -r sum name; do
  printf '%s\n' "$now" | grep -qxF "$sum  $name" || fail "$name changed on a full disk"
done <<<"$before"
[ "$(runs)" -eq 3 ] || fail "the full disk's session file is not there"
for f in "$RUNS"/*.run; do
  [ "$(tail -c 1 "$f" | od -An -c | tr -d ' ')" = '\n' ] || fail "$f does not end with a whole line"
  "$DROVANE_SIM" "$f" >/dev/null 2>"$WORK/sim.err" || fail "$f does not replay: $(cat "$WORK/sim.err")"
done

# --- Two copies at once: each keeps its own game.
before=$(runs)
start_game
A_PID=$GAME_PID A_WID=$GAME_WID
cp "$WORK/game.err" "$WORK/a.err"
DROVANE_TRACE=1 "$DROVANE" >/dev/null 2>"$WORK/b.err" &
B_PID=$!
trap 'kill -KILL "$B_PID" 2>/dev/null; wait "$B_PID" 2>/dev/null; cleanup' EXIT
other_window() {
  local w
  for w in $(timeout 2 xdotool search --name '^Drovane$' 2>/dev/null); do
    [ "$w" != "$A_WID" ] && { B_WID=$w; return 0; }
  done
  return 1
}
wait_for $SOON other_window || fail "the second copy showed no window"
wait_for $SOON grep -q '^drovane-trace first-frame ' "$WORK/b.err" || fail "the second copy showed no frame"
# One game each, while both run (a window that loses the keyboard pauses
# its game, so they take turns; the one playing is raised over the other,
# for its captures).
for w in "$A_WID" "$B_WID"; do
  GAME_WID=$w
  timeout 5 xdotool windowraise "$w" && timeout 5 xdotool windowfocus --sync "$w" || fail "could not focus $w"
  key Return
  wait_capture now 90 results_now || fail "copy $w reached no results screen"
done
for w in "$A_WID" "$B_WID"; do
  timeout 5 xdotool windowfocus --sync "$w" || fail "could not focus $w"
  key Escape
done
GAME_WID=$A_WID
wait_exit $SOON
wait_for $SOON eval '! kill -0 "$B_PID" 2>/dev/null' || fail "the second copy did not quit"
wait "$B_PID"; rc=$?
[ "$EXIT_CODE" -eq 0 ] && [ $rc -eq 0 ] || fail "the copies exited $EXIT_CODE and $rc"
[ "$(runs)" -eq $((before + 2)) ] || fail "two copies did not keep two sessions: $(ls "$RUNS")"
json=$("$DROVANE" --records --json) || fail "--records after two copies"
[ "$(entries "$json" | grep -c '"n":')" -ge 4 ] || fail "not four games in the records after two copies: $json"

# --- A damaged store: a file whose results comment is cut short, a foreign
# file and a symbolic link in runs/ are set aside with one message; the
# game starts and keeps its session; the records are as before.
before=$(sums)
records_before=$("$DROVANE" --records --json)
good=$(ls "$RUNS"/*.run | head -n 1)
{ head -c "$(( $(grep -b '^# results: ' "$good" | head -n 1 | cut -d: -f1) + 20 ))" "$good"; echo; } >"$RUNS/20200101T000000Z-1.run"
echo 'results of some other program' >"$RUNS/20200101T000001Z-2.run"
echo 'notes' >"$RUNS/notes.txt"
ln -s /etc/passwd "$RUNS/20200101T000002Z-3.run"
start_game
[ "$(grep -c 'set aside' "$WORK/game.err")" -eq 1 ] ||
  fail "not one message for the damaged store"
grep -q "^drovane: set aside 4 files of $STORE/runs that are not recordings (damaged or foreign), in $STORE/damaged: " "$WORK/game.err" ||
  fail "the message for the damaged store: $(grep 'set aside' "$WORK/game.err")"
[ "$(ls "$STORE/damaged" | wc -l)" -eq 4 ] || fail "the damaged files are not in $STORE/damaged"
focus_game
key Escape
wait_exit $SOON
[ "$EXIT_CODE" -eq 0 ] || fail "exit $EXIT_CODE with a damaged store"
now=$(sums)
while read -r sum name; do
  printf '%s\n' "$now" | grep -qxF "$sum  $name" || fail "$name changed with a damaged store"
done <<<"$before"
[ "$("$DROVANE" --records --json)" = "$records_before" ] || fail "the records changed with a damaged store"
# A store that cannot be made: one warning, and the game plays unkept.
XDG_DATA_HOME=$WORK/blocked
echo 'not a folder' >"$XDG_DATA_HOME"
start_game
grep -q "^drovane: cannot keep this session in $XDG_DATA_HOME/drovane: .*; the game goes on unkept\$" "$WORK/game.err" ||
  fail "no warning for a store that cannot be made"
focus_game
key Return
wait_ticks 3 || fail "the game did not start without a store"
key Escape
wait_exit $SOON
[ "$EXIT_CODE" -eq 0 ] || fail "exit $EXIT_CODE without a store"
echo "ok"
