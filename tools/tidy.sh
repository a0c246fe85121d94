#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over every C++ source git
# tracks, on the compile commands of a configured build (default: build/),
# and exits 1 on any finding.  Not part of ./check (it takes a minute).
#   [JOBS=N] tools/tidy.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
tidy=$(command -v clang-tidy-14 || command -v clang-tidy || true)
[ -n "$tidy" ] || { echo "tidy: clang-tidy is not installed (Debian: clang-tidy)" >&2; exit 1; }
[ -f "$build/compile_commands.json" ] || { echo "tidy: configure $build first" >&2; exit 1; }
db=$(mktemp -d)
trap 'rm -rf "$db"' EXIT
# The layering probes are meant not to compile; the e2e helpers are not ours to check.
git ls-files '*.cpp' | grep -v '^tests/layering/\|^tests/e2e/' |
  xargs -P "${JOBS:-$(nproc 2>/dev/null || echo 2)}" -n 4 "$tidy" -p "$build" --quiet 2>/dev/null |
  tee "$db/out"
if grep -q 'warning:\|error:' "$db/out"; then exit 1; fi
echo "tidy: ok"
