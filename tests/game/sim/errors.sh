#!/usr/bin/env bash
# Script errors: drovane-sim stops at the bad line with exit code 2, one line
# on standard error, and what it printed before that line.
sim="$1"
fail=0
err=$(mktemp)
trap 'rm -f "$err"' EXIT
# script | expected stderr | expected number of stdout lines
cases=(
  'enter|drovane-sim: line 1: enter before init|0'
  'seed 5\n\ntimer 0|drovane-sim: line 3: timer before init|0'
  'init\nfly 3|drovane-sim: line 2: unknown command '"'"'fly'"'"'|1'
  'init\nwait 3x|drovane-sim: line 2: bad number '"'"'3x'"'"' for wait|1'
  'init\nwait -30|drovane-sim: line 2: wait -30 out of range (0 to 1099511627776)|1'
  'arena 0 0 327|drovane-sim: line 1: arena takes 4 arguments, not 3|0'
  'arena 0 0 3000000000 277|drovane-sim: line 1: arena right 3000000000 out of range (-1000000000 to 1000000000)|0'
  'keys LX|drovane-sim: line 1: bad key set '"'"'LX'"'"' (letters of LRUD, or -)|0'
  'init\nenter\ninit|drovane-sim: line 3: init given twice|2'
  '# comment\ninit\nenter now|drovane-sim: line 3: enter takes 0 arguments, not 1|1'
  'seed 1.5|drovane-sim: line 1: bad number '"'"'1.5'"'"' for seed|0'
  'init\ntimer -1|drovane-sim: line 2: timer -1 out of range (0 to 4294967295)|1'
)
for c in "${cases[@]}"; do
  IFS='|' read -r script want lines <<<"$c"
  out=$(printf "$script\n" | "$sim" 2>"$err")
  rc=$?
  got=$(cat "$err")
  n=$(printf '%s' "$out" | grep -c '^{')
  if [ $rc -ne 2 ] || [ "$got" != "$want" ] || [ "$n" -ne "$lines" ]; then
    echo "FAIL: script '$script': exit $rc (want 2), stderr '$got' (want '$want'), $n lines (want $lines)"
    fail=1
  fi
done
# Bad invocations.
"$sim" --bogus </dev/null >/dev/null 2>"$err"; rc=$?
[ $rc -eq 2 ] && grep -q "^drovane-sim: unknown option '--bogus'" "$err" || { echo "FAIL: --bogus: exit $rc"; fail=1; }
"$sim" /nonexistent/script >/dev/null 2>"$err"; rc=$?
[ $rc -eq 2 ] && [ "$(cat "$err")" = "drovane-sim: cannot open /nonexistent/script" ] ||
  { echo "FAIL: missing file: exit $rc, '$(cat "$err")'"; fail=1; }
[ $fail -eq 0 ] && echo "sim errors: ok"
exit $fail
