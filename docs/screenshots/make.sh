#!/usr/bin/env bash
# Makes the README's screenshots with drovane-sim's `shot` command: the title
# screen, a running game and a results screen, as title.png, running.png and
# results.png next to this script (or in OUTDIR).  Every game is seeded, so the
# pictures come out the same every time.
#
#   docs/screenshots/make.sh [DROVANE_SIM [OUTDIR]]
#     (default: build/tools/drovane-sim, into docs/screenshots/)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
sim=${1:-$here/../../build/tools/drovane-sim}
if [ ! -x "$sim" ]; then
  echo "make.sh: no drovane-sim at $sim; build it first (cmake --preset default && cmake --build --preset default)" >&2
  exit 1
fi
sim=$(cd "$(dirname "$sim")" && pwd)/$(basename "$sim")
out=${2:-$here}
cd "$out"

# The title screen, as the window first shows it.
"$sim" >/dev/null <<'SCRIPT'
seed 1718000000
init
shot title.png
SCRIPT

# One game: running five seconds in (banking left, just after a brilliant
# dodge, with a fast missile in flight), then, flown no further, its results.
"$sim" >/dev/null <<'SCRIPT'
seed 1718000214
init
enter
wait 450
keys UL
wait 900
keys -
wait 600
keys L
wait 600
keys UL
wait 450
keys L
wait 300
keys -
wait 900
keys DR
wait 450
keys DL
wait 300
keys L
wait 270
shot running.png
keys -
wait 20000
shot results.png
SCRIPT

echo "wrote $(pwd)/title.png, running.png, results.png"
