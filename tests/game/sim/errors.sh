#!/usr/bin/env bash
# Script errors: drovane-sim stops at the bad line with exit code 2, one line
# on standard error, and what it printed before that line.  A bad word is
# quoted with at most 40 of its bytes, then "...", and bytes that are not
# printable ASCII as escapes.  Then the bound of one wait, a script that
# cannot be read, and output that cannot be written.
sim="$1"
fail=0
err=$(mktemp)
trap 'rm -f "$err"' EXIT
# script (through printf) | expected stderr | expected number of stdout lines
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
  'init\nwait 12345678901234567890123456789012345678901234567890|drovane-sim: line 2: bad number '"'"'1234567890123456789012345678901234567890...'"'"' for wait|1'
  'wait 0000000000000000000000000000000000000000000000000001099511627777|drovane-sim: line 1: wait 0000000000000000000000000000000000000000... out of range (0 to 1099511627776)|0'
  'init\nfly_fly_fly_fly_fly_fly_fly_fly_fly_fly_|drovane-sim: line 2: unknown command '"'"'fly_fly_fly_fly_fly_fly_fly_fly_fly_fly_'"'"'|1'
  'enter\x00|drovane-sim: line 1: unknown command '"'"'enter\x00'"'"'|0'
  '\xef\xbb\xbfseed 1|drovane-sim: line 1: unknown command '"'"'\xef\xbb\xbfseed'"'"'|0'
  'keys L\xc2\xa0|drovane-sim: line 1: bad key set '"'"'L\xc2\xa0'"'"' (letters of LRUD, or -)|0'
  'keys \x7f\x1b|drovane-sim: line 1: bad key set '"'"'\x7f\x1b'"'"' (letters of LRUD, or -)|0'
  'seed 3\\|drovane-sim: line 1: bad number '"'"'3\\'"'"' for seed|0'
  'init\nat 100\nat 99|drovane-sim: line 3: at 99 is before the clock (100 ms)|1'
  'init\nwait 50\nat 49|drovane-sim: line 3: at 49 is before the clock (50 ms)|1'
  'at -1|drovane-sim: line 1: at -1 out of range (0 to 4611686018427)|0'
  'at 4611686018428|drovane-sim: line 1: at 4611686018428 out of range (0 to 4611686018427)|0'
  'at|drovane-sim: line 1: at takes 1 argument, not 0|0'
  'init\nat 4611686018427\nwait 1|drovane-sim: line 3: wait 1 takes the clock past its end (2^62 ns)|1'
  'init\nwait 1099511627776\nwait 1099511627776\nwait 1099511627776\nwait 1099511627776\nwait 1099511627776|drovane-sim: line 6: wait 1099511627776 takes the clock past its end (2^62 ns)|1'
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
# One wait delivers at most a million timer events.  After 20 s this game
# is over and only the message timer runs, due at 20760 ms and every second
# after: a wait of 1000000759 ms takes exactly a million events, one more
# millisecond would take another and is refused; the events before the
# refusal are printed.
count=$(mktemp)
trap 'rm -f "$err" "$count"' EXIT
bound() {  # bound WAIT: prints exit code, standard error, stdout lines
  printf 'seed 1\ninit\nenter\nkeys RU\nwait 20000\nwait %s\n' "$1" | "$sim" 2>"$err" | wc -l >"$count"
  echo "${PIPESTATUS[1]} $(cat "$err") $(cat "$count")"
}
before=$(printf 'seed 1\ninit\nenter\nkeys RU\nwait 20000\n' | "$sim" | wc -l)
got=$(bound 1000000759)
[ "$got" = "0  $((before + 1000000))" ] || { echo "FAIL: a million events: $got"; fail=1; }
got=$(bound 1000000760)
want="2 drovane-sim: line 6: wait 1000000760 would deliver more than 1000000 timer events, the most one wait may deliver $((before + 1000000))"
[ "$got" = "$want" ] || { echo "FAIL: one event more: got '$got', want '$want'"; fail=1; }

# A script that cannot be read is an error, as a file that cannot be opened.
"$sim" < / >/dev/null 2>"$err"; rc=$?
[ $rc -eq 2 ] && [ "$(cat "$err")" = "drovane-sim: cannot read standard input: Is a directory" ] ||
  { echo "FAIL: a folder as standard input: exit $rc, '$(cat "$err")'"; fail=1; }
"$sim" / >/dev/null 2>"$err"; rc=$?
[ $rc -eq 2 ] && [ "$(cat "$err")" = "drovane-sim: cannot read /: Is a directory" ] ||
  { echo "FAIL: a folder as the script: exit $rc, '$(cat "$err")'"; fail=1; }

# Output that cannot be written ends with that error and exit 1, whether the
# write fails at the end, in the middle, or before a script error.
if [ -w /dev/full ]; then
  while IFS='|' read -r script first; do
    printf "$script\n" | "$sim" >/dev/full 2>"$err"; rc=$?
    want="drovane-sim: cannot write the output: No space left on device"
    if [ $rc -ne 1 ] || [ "$(tail -n 1 "$err")" != "$want" ] || [ "$(head -n 1 "$err")" != "${first:-$want}" ]; then
      echo "FAIL: '$script' to /dev/full: exit $rc, '$(cat "$err")'"; fail=1
    fi
  done <<'CASES'
init
seed 1\ninit\nenter\nwait 60000
init\nfly|drovane-sim: line 2: unknown command 'fly'
CASES
fi

# One line reader with one limit: a line of 4096 bytes runs, one of 4097 is
# refused before it fills the memory, and so is a line that never ends.
long=$(head -c 4093 /dev/zero | tr '\0' ' ')
printf 'init\n%s# x\n' "$long" | "$sim" >/dev/null 2>"$err"; rc=$?
[ $rc -eq 0 ] && [ ! -s "$err" ] || { echo "FAIL: a line of 4096 bytes: exit $rc, '$(cat "$err")'"; fail=1; }
printf 'init\n%s# xy\n' "$long" | "$sim" >/dev/null 2>"$err"; rc=$?
[ $rc -eq 2 ] && [ "$(cat "$err")" = "drovane-sim: line 2: longer than 4096 bytes" ] ||
  { echo "FAIL: a line of 4097 bytes: exit $rc, '$(cat "$err")'"; fail=1; }
# (With a cap on the memory, as a small machine has; not under the
# sanitizers, whose shadow memory takes more address space than that.)
(grep -qa __asan_init "$sim" || ulimit -v 1000000; "$sim" /dev/zero >/dev/null 2>"$err"); rc=$?
[ $rc -eq 2 ] && [ "$(cat "$err")" = "drovane-sim: line 1: longer than 4096 bytes" ] ||
  { echo "FAIL: /dev/zero: exit $rc, '$(cat "$err")'"; fail=1; }
# A last line without its line end was cut off (a recording cut short):
# the run ends with the line before, and says so.
out=$(printf 'seed 1\ninit\nenter\nkeys R\nwait 300\nkeys RU' | "$sim" 2>"$err"); rc=$?
whole=$(printf 'seed 1\ninit\nenter\nkeys R\nwait 300\n' | "$sim")
[ $rc -eq 0 ] && [ "$out" = "$whole" ] &&
  [ "$(cat "$err")" = "drovane-sim: line 6 is cut off (it has no line end); the run ends before it" ] ||
  { echo "FAIL: a cut-off last line: exit $rc, '$(cat "$err")'"; fail=1; }

# Bad invocations.
"$sim" --bogus </dev/null >/dev/null 2>"$err"; rc=$?
[ $rc -eq 2 ] && grep -q "^drovane-sim: unknown option '--bogus'" "$err" || { echo "FAIL: --bogus: exit $rc"; fail=1; }
"$sim" /nonexistent/script >/dev/null 2>"$err"; rc=$?
[ $rc -eq 2 ] && [ "$(cat "$err")" = "drovane-sim: cannot open /nonexistent/script" ] ||
  { echo "FAIL: missing file: exit $rc, '$(cat "$err")'"; fail=1; }
[ $fail -eq 0 ] && echo "sim errors: ok"
exit $fail
