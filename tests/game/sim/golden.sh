#!/usr/bin/env bash
# A golden trace: drovane-sim runs SCRIPT (with the arguments its first line
# names, "# args: --full") and its standard output must be EXPECTED, byte for
# byte.  On a difference it prints the first line that differs, from the
# first column that differs, and keeps the whole output as ACTUAL.
#
#   golden.sh DROVANE_SIM SCRIPT EXPECTED ACTUAL   the test
#   golden.sh --update DROVANE_SIM SCRIPT EXPECTED rewrite EXPECTED and show
#                                                  what changed
# tests/game/sim/refresh.sh rewrites every golden trace.
set -u
update=0
if [ "${1:-}" = --update ]; then update=1; shift; fi
sim=$1 script=$2 expected=$3
actual=${4:-$(mktemp)}
args=()
first=$(head -n 1 "$script")
if [[ $first =~ ^#\ args:\ (.*)$ ]]; then read -ra args <<<"${BASH_REMATCH[1]}"; fi

"$sim" "${args[@]}" "$script" >"$actual" 2>"$actual.err"
rc=$?
if [ $rc -ne 0 ]; then
  echo "drovane-sim exited $rc: $(cat "$actual.err")"
  exit 1
fi
if cmp -s "$actual" "$expected"; then exit 0; fi

if [ $update -eq 1 ]; then
  echo "=== $expected"
  diff -u "$expected" "$actual" | cut -c 1-200 | head -n 40
  cp "$actual" "$expected"
  exit 0
fi

# The first line that differs (one file may end first), and where in it.
line=$(cmp "$expected" "$actual" 2>&1 | sed -n 's/.*line \([0-9]*\).*/\1/p' | head -n 1)
: "${line:=1}"
awk -v L="$line" -v E="$expected" '
  FNR == L { if (FILENAME == E) e = $0; else a = $0 }
  END {
    i = 1
    while (i <= length(e) && substr(e, i, 1) == substr(a, i, 1)) i++
    from = i > 40 ? i - 40 : 1
    printf "first difference: line %d, column %d\n", L, i
    printf "  expected: %s\n", substr(e, from, 160)
    printf "  actual:   %s\n", substr(a, from, 160)
  }' "$expected" "$actual"
echo "the whole output is in $actual; tests/game/sim/refresh.sh rewrites the golden traces"
exit 1
