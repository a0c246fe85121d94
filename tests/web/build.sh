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
{
  cd "$src" &&
    JOBS=${JOBS:-4} tools/web-deps.sh build-web &&
    cmake --preset web &&
    cmake --build --preset web -j "${JOBS:-4}"
} >"$log" 2>&1 || {
  echo "FAIL: the browser build failed; the end of $log:"
  tail -n 25 "$log"
  exit 1
}
for file in tools/drovane-sim tools/drovane-sim.js tools/drovane-sim.wasm; do
  [ -e "$src/build-web/$file" ] || { echo "FAIL: the browser build made no build-web/$file"; exit 1; }
done
echo "web build: ok"
