#!/usr/bin/env bash
# The README's screenshots: docs/screenshots/make.sh, run again into a
# scratch folder, makes exactly the committed pictures.
#   readme_shots_test.sh DROVANE_SIM SCREENSHOTS_DIR
. "$(dirname "$0")/../support/script_test.sh"
"$2/make.sh" "$1" "$work" >/dev/null || { echo "FAIL: make.sh failed"; exit 1; }
for shot in title running results; do
  if ! cmp -s "$work/$shot.png" "$2/$shot.png"; then
    echo "FAIL: $shot.png differs from the committed one (make.sh rewrites them)"
    fail=1
  fi
done
exit $fail
