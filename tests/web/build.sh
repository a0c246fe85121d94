#!/usr/bin/env bash
# The browser build that the web tests run: tools/web-deps.sh, then the web
# preset, built into SOURCE_DIR/build-web (both do nothing when it is up to
# date).  Without emscripten it fails, saying so: ./check installs it.
#   build.sh SOURCE_DIR
set -u
src=$1
for tool in emcc emcmake node pyftsubset dpkg-source; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "FAIL: $tool is missing, so the browser build cannot be made (./check and ./web install it)"
    exit 1
  fi
done
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
mkdir -p "$src/build-web"
log=$src/build-web/test-build.log
# One build at a time, whichever native build's tests ask for it.
exec 9>"$src/build-web/.test-build.lock"
flock 9
# The build is given 18 minutes, less than the test's own limit, so that a
# build that hangs (once, beside other suites, it stood still for 20 min
# while it made its libraries) fails saying where it stood, not killed in
# silence.
timeout --kill-after=10 1080 bash -c '
  cd "$1" &&
    JOBS=${JOBS:-4} tools/web-deps.sh build-web &&
    cmake --preset web &&
    cmake --build --preset web -j "${JOBS:-4}"' build "$src" >"$log" 2>&1
status=$?
timed_out=$((status == 124 || status == 137))
if [ "$status" -ne 0 ]; then
  if [ "$timed_out" -eq 1 ]; then
    echo "FAIL: the browser build did not finish in 18 minutes; the end of $log:"
  else
    echo "FAIL: the browser build failed; the end of $log:"
  fi
  tail -n 25 "$log"
  deps_log=$src/build-web/deps/build.log
  if [ "$timed_out" -eq 1 ] && [ -s "$deps_log" ]; then
    echo "--- the end of $deps_log (fetching and building the libraries):"
    tail -n 15 "$deps_log"
  fi
  exit 1
fi
for file in tools/drovane-sim tools/drovane-sim.js tools/drovane-sim.wasm; do
  [ -e "$src/build-web/$file" ] || { echo "FAIL: the browser build made no build-web/$file"; exit 1; }
done
echo "web build: ok"
