#!/usr/bin/env bash
# Builds the fuzz targets (the fuzz preset: clang, libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer, in build-fuzz/) and runs each for SECONDS
# (default 5), from its seed corpus in fuzz/corpus/TARGET.  What a run finds
# is kept in DROVANE_FUZZ_CORPUS/TARGET when that is set, else thrown away, so
# the seed corpora stay small.  A crash, a leak or a run that takes over 10 s
# fails, with the input kept as build-fuzz/crash-* (or leak-*, timeout-*).
#   tools/fuzz.sh [SECONDS [TARGET...]]   (targets: script_reader script_run settings cmdline records)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-5}
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(script_reader script_run settings cmdline records)
echo "=== fuzz"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${JOBS:-6}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for t in "${targets[@]}"; do
  corpus=${DROVANE_FUZZ_CORPUS:+$DROVANE_FUZZ_CORPUS/$t}
  corpus=${corpus:-$work/$t}
  mkdir -p "$corpus"
  if ! build-fuzz/fuzz/fuzz_"$t" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      -artifact_prefix=build-fuzz/ "$corpus" "fuzz/corpus/$t" >"$work/$t.log" 2>&1; then
    tail -n 40 "$work/$t.log"
    echo "FAIL: fuzz_$t: see the input it kept in build-fuzz/"
    exit 1
  fi
  echo "fuzz_$t: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$work/$t.log" | grep -o '[0-9]*$') runs in ${seconds} s, no crash"
done
