#!/usr/bin/env bash
# drovane-sim --record: every golden script, recorded and then replayed,
# prints the very trace it printed when it ran (--full: every missile and
# star); a recording cannot be written over the script it records.
#   sim_record_test.sh DROVANE_SIM SCRIPT_DIR
set -u
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0"
sim=$1 dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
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
[ $fail -eq 0 ] && echo "sim record: ok"
exit $fail
