#!/usr/bin/env bash
# The browser build draws what the native build draws: the same seeded
# scripts run by the native drovane-sim and by the WebAssembly one under Node
# give the same trace, and their shots are the same pixel for pixel: the
# README's title, running game and results (with the 64-pixel bold rank
# name), a game paused and two frames of the explosion, so every size and
# weight of the program's text is among them.  The web drovane-sim says nothing on
# standard error (its font check finds every character in the embedded face).
#   shots_test.sh NATIVE_SIM WEB_SIM PYTHON3
. "$(dirname "$0")/../support/script_test.sh"
native=$1 web=$2 python=$3
here=$(cd "$(dirname "$0")" && pwd)

# The README's pictures (title, running, results) from each build by the
# README's own script, docs/screenshots/make.sh; then a game paused half a
# second in, and the explosion.
cat >"$work/paused.script" <<'SCRIPT'
seed 1718000214
init
enter
keys UL
wait 450
enter
wait 300
shot paused.png
SCRIPT
# The ship hit early: the explosion's first and fourth frames.
cat >"$work/explosion.script" <<'SCRIPT'
seed 4
init
enter
wait 2340
shot explosion1.png
wait 90
shot explosion4.png
SCRIPT

for build in native web; do
  mkdir -p "$work/$build"
  sim=${!build}
  if ! "$here/../../docs/screenshots/make.sh" "$sim" "$work/$build" >/dev/null 2>"$work/$build/make.err"; then
    echo "FAIL: make.sh with the $build drovane-sim failed: $(cat "$work/$build/make.err")"
    exit 1
  fi
  for script in paused explosion; do
    if ! (cd "$work/$build" && "$sim" "../$script.script" >"$script.trace" 2>"$script.err"); then
      echo "FAIL: the $build drovane-sim failed on $script: $(cat "$work/$build/$script.err")"
      exit 1
    fi
  done
done
# The embedded face has every character the frames draw: the font check
# (app/fonts.cpp) would say otherwise on standard error.
for script in make paused explosion; do
  if [ -s "$work/web/$script.err" ]; then
    echo "FAIL: the web drovane-sim said on $script: $(cat "$work/web/$script.err")"
    fail=1
  fi
done
for script in paused explosion; do
  cmp -s "$work/native/$script.trace" "$work/web/$script.trace" ||
    { echo "FAIL: the $script traces differ"; fail=1; }
done
for shot in title running paused explosion1 explosion4 results; do
  if ! out=$("$python" "$here/png_diff.py" "$work/native/$shot.png" "$work/web/$shot.png"); then
    echo "FAIL: $shot.png: $out"
    fail=1
  fi
done
[ $fail -eq 0 ] && echo "web shots: ok"
exit $fail
