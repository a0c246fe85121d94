#!/usr/bin/env bash
# The README's screenshots: docs/screenshots/make.sh, run again into a
# scratch folder, makes exactly the committed pictures.
#   readme_shots_test.sh DROVANE_SIM SCREENSHOTS_DIR
set -u
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$2/make.sh" "$1" "$dir" >/dev/null || { echo "FAIL: make.sh failed"; exit 1; }
fail=0
for shot in title running results; do
  if ! cmp -s "$dir/$shot.png" "$2/$shot.png"; then
    echo "FAIL: $shot.png differs from the committed one (make.sh rewrites them)"
    fail=1
  fi
done
exit $fail
