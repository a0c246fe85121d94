#!/usr/bin/env bash
# drovane-sim --record: every golden script, recorded and then replayed,
# prints the very trace it printed when it ran (--full: every missile and
# star); a recording cannot be written over the script it records.
#   sim_record_test.sh DROVANE_SIM SCRIPT_DIR
. "$(dirname "$0")/../support/script_test.sh"
sim=$1 dir=$2
for script in "$dir"/*.script; do
  name=$(basename "$script" .script)
  "$sim" --full --record "$work/$name.rec" "$script" >"$work/$name.live" 2>"$work/err" ||
    { echo "FAIL: $name: recording exited $?: $(cat "$work/err")"; fail=1; continue; }
  "$sim" --full "$work/$name.rec" >"$work/$name.replay" 2>"$work/err" ||
    { echo "FAIL: $name: replay exited $?: $(cat "$work/err")"; fail=1; continue; }
  cmp -s "$work/$name.live" "$work/$name.replay" ||
    { echo "FAIL: $name: the replay's trace differs"; diff "$work/$name.live" "$work/$name.replay" | head -5; fail=1; }
  grep -q '^at \|^timer \|^enter$' "$work/$name.rec" || { echo "FAIL: $name: no events recorded"; fail=1; }
done

# Not over the script being read, and not into a folder that is not there.
printf 'init\n' >"$work/self.script"
"$sim" --record "$work/self.script" "$work/self.script" >/dev/null 2>"$work/err"; rc=$?
[ $rc -eq 1 ] && [ "$(cat "$work/err")" = "drovane-sim: cannot record to $work/self.script: it is the script being read" ] &&
  [ "$(cat "$work/self.script")" = init ] || { echo "FAIL: recording over the script: exit $rc, '$(cat "$work/err")'"; fail=1; }
"$sim" --record "$work/no/such.rec" "$work/self.script" >/dev/null 2>"$work/err"; rc=$?
[ $rc -eq 1 ] && [ "$(cat "$work/err")" = "drovane-sim: cannot record to $work/no/such.rec: No such file or directory" ] ||
  { echo "FAIL: a missing folder: exit $rc, '$(cat "$work/err")'"; fail=1; }
# A full disk (here a file size limit of 4 KiB): the file is cut back to its
# last whole line, one warning is given, the run goes on to the end, and the
# exit code is 1.  The cut recording replays, and to the same events as the
# start of the whole run.
script=$work/games.script
{ printf 'seed 3\ninit\n'; for k in R L U D RU; do printf 'enter\nkeys %s\nwait 9000\nenter\nenter\n' $k; done; } >"$script"
"$sim" --record "$work/whole.rec" "$script" >"$work/whole.json" 2>/dev/null
# (The trace goes through a pipe: the limit would stop its file too.)
(ulimit -f 4; "$sim" --record "$work/cut.rec" "$script" 2>"$work/err") | cat >"$work/cut.json"; rc=${PIPESTATUS[0]}
size=$(stat -c %s "$work/cut.rec")
[ $rc -eq 1 ] || { echo "FAIL: a full disk: exit $rc (want 1)"; fail=1; }
[ "$(cat "$work/err")" = "drovane-sim: cannot record to $work/cut.rec: File too large; the game goes on unrecorded" ] ||
  { echo "FAIL: a full disk: '$(cat "$work/err")'"; fail=1; }
cmp -s "$work/cut.json" "$work/whole.json" || { echo "FAIL: the run did not go on after the full disk"; fail=1; }
[ "$size" -gt 0 ] && [ "$size" -le 4096 ] && [ "$(tail -c 1 "$work/cut.rec" | od -An -c | tr -d ' ')" = '\n' ] ||
  { echo "FAIL: the cut recording ($size bytes) does not end with a whole line: '$(tail -c 20 "$work/cut.rec")'"; fail=1; }
cmp -s "$work/cut.rec" <(head -c "$size" "$work/whole.rec") || { echo "FAIL: the cut recording is not the start of the whole one"; fail=1; }
"$sim" "$work/cut.rec" >"$work/cut.replay" 2>"$work/err" && [ ! -s "$work/err" ] ||
  { echo "FAIL: the cut recording does not replay: $(cat "$work/err")"; fail=1; }
"$sim" "$work/whole.rec" | head -n "$(wc -l <"$work/cut.replay")" | cmp -s - "$work/cut.replay" ||
  { echo "FAIL: the cut recording replays to other events"; fail=1; }
if [ -w /dev/full ]; then
  "$sim" --record /dev/full "$script" >/dev/null 2>"$work/err"; rc=$?
  [ $rc -eq 1 ] && [ "$(grep -c 'cannot record' "$work/err")" -eq 1 ] ||
    { echo "FAIL: recording to /dev/full: exit $rc (want 1), '$(cat "$work/err")'"; fail=1; }
fi
[ $fail -eq 0 ] && echo "sim record: ok"
exit $fail
