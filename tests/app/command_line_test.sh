#!/usr/bin/env bash
# The executables' command lines, run as a user would, with no display at
# all: help and version must answer without one, and a mistake must say what
# is wrong and exit 2 without trying to open a window.
#   command_line_test.sh DROVANE DROVANE_SIM VERSION
set -u
drovane=$1 sim=$2 version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

# expect NAME RC STDOUT STDERR -- COMMAND...: STDOUT and STDERR are grep -E
# patterns the whole output must match ('' for none at all).  The time limit
# only stops a hang: the replays that run to their limits take seconds under
# the sanitizers on a busy machine.
expect() {
  local name=$1 rc=$2 out=$3 err=$4; shift 5
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 120 "$@" \
    >"$work/out" 2>"$work/err" </dev/null
  local got=$?
  local ok=1
  [ "$got" -eq "$rc" ] || ok=0
  for stream in out err; do
    local want=$out; [ "$stream" = err ] && want=$err
    if [ -z "$want" ]; then
      [ -s "$work/$stream" ] && ok=0
    else
      tr '\n' '\1' <"$work/$stream" | grep -qE "^($want)$" || ok=0
    fi
  done
  if [ $ok -eq 0 ]; then
    echo "FAIL: $name: exit $got (want $rc)"
    echo "--- stdout"; cat "$work/out"; echo "--- stderr"; cat "$work/err"
    fail=1
  fi
}
nl=$'\1'

expect "drovane --version" 0 "Drovane $version$nl" '' -- "$drovane" --version
expect "drovane -V" 0 "Drovane $version$nl" '' -- "$drovane" -V
expect "drovane --help" 0 "Usage: drovane \[OPTION\]\.\.\.$nl.*--version.*Keys:.*" '' -- "$drovane" --help
expect "drovane -h" 0 "Usage: drovane .*" '' -- "$drovane" -h
expect "drovane --x" 2 '' "drovane: unknown option '--x'${nl}Try 'drovane --help'\.$nl" -- "$drovane" --x
expect "drovane -Vq" 2 '' "drovane: unknown option '-q'${nl}Try 'drovane --help'\.$nl" -- "$drovane" -Vq
expect "drovane arg" 2 '' "drovane: unexpected argument 'arg'${nl}Try 'drovane --help'\.$nl" -- "$drovane" arg
expect "drovane-sim --version" 0 "drovane-sim \(Drovane $version\)$nl" '' -- "$sim" --version
expect "drovane-sim --help" 0 "Usage: drovane-sim \[OPTION\]\.\.\. \[SCRIPT\]$nl.*--full.*shot.*" '' -- "$sim" --help
expect "drovane-sim --x" 2 '' "drovane-sim: unknown option '--x'${nl}Try 'drovane-sim --help'\.$nl" -- "$sim" --x
expect "drovane-sim a b" 2 '' "drovane-sim: unexpected argument 'b'${nl}Try 'drovane-sim --help'\.$nl" -- "$sim" a b
# The script still comes from a file, standard input or "-" as before.
printf 'seed 1\ninit\n' >"$work/script"
expect "drovane-sim --full SCRIPT" 0 '\{"t":0,"event":"init".*"missiles".*' '' -- "$sim" --full "$work/script"

# --record and --replay: a file that cannot be made or read, and a replay
# with an error in it, are told before any window is tried (there is no
# display here: reaching it would print the no-display message instead).
expect "drovane --record (no folder)" 1 '' "drovane: cannot record to $work/no/rec: No such file or directory$nl" -- "$drovane" --record "$work/no/rec"
expect "drovane --record=" 2 '' "drovane: bad value '' for option '--record': the file name is empty${nl}Try 'drovane --help'\.$nl" -- "$drovane" --record=
expect "drovane --record --replay" 2 '' "drovane: options '--record' and '--replay' do not go together${nl}Try 'drovane --help'\.$nl" -- "$drovane" --record "$work/a" --replay "$work/script"
[ -e "$work/a" ] && { echo "FAIL: --record with --replay created the file"; fail=1; }
expect "drovane --replay (missing)" 2 '' "drovane: cannot read $work/none: No such file or directory$nl" -- "$drovane" --replay "$work/none"
expect "drovane --replay (a folder)" 2 '' "drovane: cannot read $work: Is a directory$nl" -- "$drovane" --replay "$work"
# replay file | its error
while IFS='|' read -r script want; do
  printf "$script\n" >"$work/bad.rec"
  expect "drovane --replay '$script'" 2 '' "drovane: $work/bad.rec $want$nl" -- "$drovane" --replay "$work/bad.rec"
done <<'CASES'
seed 1\nenter|line 2: enter before init
init\nat 40\ntimer 0\nat 39|line 4: at 39 is before the clock \(40 ms\)
init\n\n# a comment\nat 1x|line 4: bad number '1x' for at
init\ntimer 4294967296|line 2: timer 4294967296 out of range \(0 to 4294967295\)
init\ninit|line 2: init given twice
init\nfly|line 2: unknown command 'fly'
init\nwait 20\nat 10|line 3: at 10 is before the clock \(20 ms\)
init\nshot /tmp/x.png|line 2: shot writes only below the current directory \(no leading /, no \.\.\): '/tmp/x\.png'
CASES
# A line that never ends is refused, not read into the memory.
expect "drovane --replay /dev/zero" 2 '' "drovane: /dev/zero line 1: longer than 4096 bytes$nl" -- "$drovane" --replay /dev/zero
{ printf 'seed 1\ninit\n'; head -c 4097 /dev/zero | tr '\0' ' '; printf '\n'; } >"$work/long.rec"
expect "drovane --replay (a long line)" 2 '' "drovane: $work/long.rec line 3: longer than 4096 bytes$nl" -- "$drovane" --replay "$work/long.rec"
# A replay's whole run is bounded: at most 8 MiB of file, 24 hours of
# simulated time and 150,000 events.  Just within each it gets as far as
# the display; one step beyond, it is refused.
cd "$work" || exit 1
yes '# comment line.' | head -c $((8 << 20)) >"$work/big.rec"
expect "drovane --replay (8 MiB)" 1 '' "drovane: cannot open a window: .*" -- "$drovane" --replay "$work/big.rec"
printf '#' >>"$work/big.rec"
expect "drovane --replay (8 MiB and 1 byte)" 2 '' "drovane: $work/big.rec line 524289: the file is longer than 8 MiB, the most a replay may be$nl" -- "$drovane" --replay "$work/big.rec"
printf 'init\nat 86400000\ntimer 1\n' >"$work/day.rec"
expect "drovane --replay (24 hours)" 1 '' "drovane: cannot open a window: .*" -- "$drovane" --replay "$work/day.rec"
printf 'init\nwait 86400000\nwait 1\n' >"$work/day.rec"
expect "drovane --replay (24 hours and 1 ms)" 2 '' "drovane: $work/day.rec line 3: wait 1 takes the clock past 24 hours, the longest a replay may last$nl" -- "$drovane" --replay "$work/day.rec"
printf 'init\nat 86400001\n' >"$work/day.rec"
expect "drovane --replay (at 24 hours and 1 ms)" 2 '' "drovane: $work/day.rec line 2: at 86400001 takes the clock past 24 hours, the longest a replay may last$nl" -- "$drovane" --replay "$work/day.rec"
# The events: init, then 149,999 timer events of the message timer.
{ printf 'init\n'; yes 'timer 1' | head -n 149999; } >"$work/events.rec"
expect "drovane --replay (150,000 events)" 1 '' "drovane: cannot open a window: .*" -- "$drovane" --replay "$work/events.rec"
{ printf 'init\n'; yes 'timer 1' | head -n 150000; } >"$work/events.rec"
expect "drovane --replay (150,001 events)" 2 '' "drovane: $work/events.rec line 150001: a replay delivers at most 150000 events, and this line would deliver more$nl" -- "$drovane" --replay "$work/events.rec"
# ... and so is a wait that would go past them.
printf 'seed 1\ninit\nenter\narena 0 0 0 0\nwait 2500000\nwait 2500000\n' >"$work/events.rec"
expect "drovane --replay (a long wait)" 2 '' "drovane: $work/events.rec line 6: a replay delivers at most 150000 events, and this line would deliver more$nl" -- "$drovane" --replay "$work/events.rec"
# A last line without its line end is taken as cut off, and said so.
printf 'seed 1\ninit\nenter\nat 4174' >"$work/cut.rec"
expect "drovane --replay (cut off)" 1 '' "drovane: $work/cut.rec line 4 is cut off \(it has no line end\); the replay ends before it${nl}drovane: cannot open a window: .*" -- "$drovane" --replay "$work/cut.rec"
# A recording over a file that is there: the old file stays as it was until
# the new recording holds a session, so a run that never gets to one (no
# display; a script that fails before its init) leaves it alone, and leaves
# nothing beside it.
mkdir "$work/keep"
printf 'seed 1\ninit\n# my best game\n' >"$work/keep/best.run"
cp "$work/keep/best.run" "$work/best.orig"
expect "drovane --record (no display, a file there)" 1 '' "drovane: cannot open a window: .*" -- "$drovane" --record "$work/keep/best.run"
expect "drovane-sim --record (no script)" 2 '' "drovane-sim: cannot open $work/none$nl" -- "$sim" --record "$work/keep/best.run" "$work/none"
printf 'bogus\n' >"$work/bogus.script"
expect "drovane-sim --record (an error before init)" 2 '' "drovane-sim: line 1: unknown command 'bogus'$nl" -- "$sim" --record "$work/keep/best.run" "$work/bogus.script"
cmp -s "$work/keep/best.run" "$work/best.orig" || { echo "FAIL: a recording that held no session replaced the file: $(cat "$work/keep/best.run")"; fail=1; }
[ "$(ls -A "$work/keep")" = best.run ] || { echo "FAIL: left beside the recording: $(ls -A "$work/keep")"; fail=1; }
# One that holds a session replaces it whole, and keeps its mode.
chmod 640 "$work/keep/best.run"
expect "drovane-sim --record (a session)" 0 '.*' '' -- "$sim" --record "$work/keep/best.run" "$work/script"
head -n 1 "$work/keep/best.run" | grep -q '^# A Drovane session' && grep -qx init "$work/keep/best.run" ||
  { echo "FAIL: the new recording did not replace the old: $(cat "$work/keep/best.run")"; fail=1; }
[ "$(stat -c %a "$work/keep/best.run")" = 640 ] || { echo "FAIL: the recording's mode is $(stat -c %a "$work/keep/best.run")"; fail=1; }
# A pipe is written itself, through /dev/stdout too.
"$sim" --record /dev/stdout "$work/script" 2>"$work/err" | grep -qx init ||
  { echo "FAIL: recording to /dev/stdout, a pipe: $(cat "$work/err")"; fail=1; }
# A symbolic link stays one: the file it leads to is the one replaced.
ln -s best.run "$work/keep/link.run"
expect "drovane-sim --record (a link)" 0 '.*' '' -- "$sim" --record "$work/keep/link.run" "$work/script"
[ -L "$work/keep/link.run" ] || { echo "FAIL: the link was replaced by the recording"; fail=1; }
rm -f "$work/keep/link.run"
[ "$(ls -A "$work/keep")" = best.run ] || { echo "FAIL: left beside the recording: $(ls -A "$work/keep")"; fail=1; }

# What came from outside shows with its control bytes escaped: an option, a
# file name (a raw ESC would drive the terminal).
esc=$'\e'
noesc() {  # noesc NAME: the last command's messages hold no ESC byte
  if grep -q "$esc" "$work/err"; then echo "FAIL: $1: a raw ESC on standard error"; fail=1; fi
}
expect "drovane --ESC" 2 '' "drovane: unknown option '--\\\\x1b\[31mred'${nl}Try 'drovane --help'\.$nl" -- "$drovane" "--$esc[31mred"
noesc "drovane --ESC"
expect "drovane ESC" 2 '' "drovane: unexpected argument '\\\\x1b\]0;title\\\\x07'${nl}Try 'drovane --help'\.$nl" -- "$drovane" "$esc]0;title"$'\a'
noesc "drovane ESC"
expect "drovane --record (ESC)" 1 '' "drovane: cannot record to $work/no/\\\\x1b\[2J: No such file or directory$nl" -- "$drovane" --record "$work/no/$esc[2J"
noesc "drovane --record (ESC)"
expect "drovane --replay (ESC)" 2 '' "drovane: cannot read $work/\\\\x1b\[2J: No such file or directory$nl" -- "$drovane" --replay "$work/$esc[2J"
noesc "drovane --replay (ESC)"
printf 'seed 1\nenter\n' >"$work/$esc[2J.rec"
expect "drovane --replay (ESC, an error)" 2 '' "drovane: $work/\\\\x1b\[2J\.rec line 2: enter before init$nl" -- "$drovane" --replay "$work/$esc[2J.rec"
noesc "drovane --replay (ESC, an error)"
expect "drovane-sim --ESC" 2 '' "drovane-sim: unknown option '--\\\\x1b\[31mred'${nl}Try 'drovane-sim --help'\.$nl" -- "$sim" "--$esc[31mred"
noesc "drovane-sim --ESC"
expect "drovane-sim (ESC)" 2 '' "drovane-sim: cannot open $work/\\\\x1b\[2J$nl" -- "$sim" "$work/$esc[2J"
noesc "drovane-sim (ESC)"
expect "drovane-sim --record (ESC)" 1 '' "drovane-sim: cannot record to $work/no/\\\\x1b\[2J: No such file or directory$nl" -- "$sim" --record "$work/no/$esc[2J" "$work/script"
noesc "drovane-sim --record (ESC)"
# A Chinese file name reads as itself.
expect "drovane --replay (UTF-8)" 2 '' "drovane: cannot read $work/飞行员\.run: No such file or directory$nl" -- "$drovane" --replay "$work/飞行员.run"

# A good replay gets as far as the display.
printf 'seed 1\ninit\nshot never.png\n' >"$work/good.rec"
(cd "$work" && expect "drovane --replay (good)" 1 '' "drovane: cannot open a window: .*" -- "$drovane" --replay "$work/good.rec"; exit $fail) || fail=1
[ -e "$work/never.png" ] && { echo "FAIL: a replay wrote a shot"; fail=1; }

# The records: an empty store prints an empty table; the options that go
# with them, and those that do not.
export XDG_DATA_HOME=$work/data
expect "drovane --records (none kept)" 0 "Best games by survival time$nl  \(no game kept yet\)$nl.*Last sessions$nl  \(none kept yet\)$nl" '' -- "$drovane" --records
expect "drovane --records --json (none kept)" 0 "\{\"bySurvival\":\[\],\"byRank\":\[\],\"recent\":\[\]\}$nl" '' -- "$drovane" --records --json
expect "drovane --watch best (none kept)" 2 '' "drovane: no game is kept yet: play one first$nl" -- "$drovane" --watch best
[ -e "$work/data" ] && { echo "FAIL: reading the records made the store"; fail=1; }
expect "drovane --records (no HOME)" 1 '' "drovane: neither XDG_DATA_HOME nor HOME names a folder for the kept sessions$nl" -- env -u HOME XDG_DATA_HOME=relative "$drovane" --records
# A session longer than a replay's limits keeps its games: the records list
# them, and a game within the limits can be watched (it gets as far as the
# display), though the whole file cannot be replayed.
mkdir -p "$work/data/drovane/runs"
long=$work/data/drovane/runs/20270102T003202Z-3.run
printf 'seed 3\ninit\nenter\nkeys R\nwait 3000\n' >"$work/one.script"
"$sim" --record "$long" "$work/one.script" >/dev/null
yes 'timer 1' | head -n 300000 >>"$long"
expect "drovane --replay (a long session)" 2 '' "drovane: $long line [0-9]*: a replay delivers at most 150000 events, and this line would deliver more$nl" -- "$drovane" --replay "$long"
expect "drovane --replay --game 1 (a long session)" 1 '' "drovane: cannot open a window: .*" -- "$drovane" --replay "$long" --game 1
expect "drovane --records (a long session)" 0 "\{\"bySurvival\":\[\{\"n\":1,\"file\":\"runs/20270102T003202Z-3\.run\",\"game\":1,.*" '' -- "$drovane" --records --json
expect "drovane --watch best (a long session)" 1 '' "drovane: cannot open a window: .*" -- "$drovane" --watch best
rm -r "$work/data"
# option(s) | the error
while IFS='|' read -r args want; do
  # shellcheck disable=SC2086
  expect "drovane $args" 2 '' "drovane: $want${nl}Try 'drovane --help'\.$nl" -- "$drovane" $args
done <<'CASES'
--json|option '--json' goes with '--records'
--open|option '--open' goes with '--records'
--game 2|option '--game' goes with '--replay'
--game 0 --replay x|bad value '0' for option '--game': a whole number, 1 or more
--watch 0|bad value '0' for option '--watch': a number from the records, or best
--watch worst|bad value 'worst' for option '--watch': a number from the records, or best
--watch 1 --replay x|option '--watch' goes with neither '--replay' nor '--record'
--records --watch 1|option '--records' only prints: it goes with '--json' or '--open' alone
--records --scale 2|option '--records' only prints: it goes with '--json' or '--open' alone
CASES

[ $fail -eq 0 ] && echo ok
exit $fail
