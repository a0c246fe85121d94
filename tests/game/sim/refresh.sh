#!/usr/bin/env bash
# Rewrites every golden trace (X.expected beside X.script) from the current
# drovane-sim, and shows what changed in each.  Review the diff before you
# commit it: a golden trace changes only when the game's behaviour is meant to.
#   tests/game/sim/refresh.sh [DROVANE_SIM]   (default: build/tools/drovane-sim)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
sim=${1:-$here/../../../build/tools/drovane-sim}
if [ ! -x "$sim" ]; then
  echo "refresh.sh: no drovane-sim at $sim; build it first" >&2
  exit 1
fi
for script in "$here"/*.script; do
  expected=${script%.script}.expected
  [ -e "$expected" ] || continue
  "$here/golden.sh" --update "$sim" "$script" "$expected"
done
echo "golden traces refreshed; git diff tests/game/sim shows every change"
