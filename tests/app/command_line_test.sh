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
# patterns the whole output must match ('' for none at all).
expect() {
  local name=$1 rc=$2 out=$3 err=$4; shift 5
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 10 "$@" \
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

[ $fail -eq 0 ] && echo ok
exit $fail
