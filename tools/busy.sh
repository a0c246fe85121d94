#!/usr/bin/env bash
# Runs a command beside N busy loops (default 30), as on a machine that
# other work keeps busy, and ends the loops after it; exits with the
# command's exit code.  For the suite's stability runs (HACKING.md):
#   tools/busy.sh 30 ./check
#   tools/busy.sh 30 taskset -c 0,1 ./check
#   tools/busy.sh 30 ctest --preset asan -j15
set -u
case ${1:-} in
  '' | -h | --help | *[!0-9]*) echo "usage: tools/busy.sh N COMMAND [ARG]..." >&2; exit 2 ;;
esac
n=$1
shift
[ "$#" -gt 0 ] || { echo "usage: tools/busy.sh N COMMAND [ARG]..." >&2; exit 2; }
loops=()
stop() { [ "${#loops[@]}" -eq 0 ] || kill "${loops[@]}" 2>/dev/null; wait "${loops[@]}" 2>/dev/null; }
trap stop EXIT
trap 'exit 130' INT TERM
for (( i = 0; i < n; i++ )); do
  bash -c 'while :; do :; done' &
  loops+=($!)
done
"$@"
