#!/usr/bin/env bash
# The browser build's budgets, measured: a tick and a frame in WebAssembly
# (under Node) beside the native build's (budget: within 2x), and the
# gzipped size of what the page loads (budget: 600 KB).  A benchmark, not a
# test: it prints the figures and asserts nothing.
#
#   bench/web/compare.sh [NATIVE_BUILD [WEB_BUILD]]   (default: build, build-web)
# Both builds must hold bench_web (the default preset with the tests, and
# ./web --build).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
native=${1:-$root/build}
web=${2:-$root/build-web}
for file in "$native/bench/web/bench_web" "$web/bench/web/bench_web.js"; do
  [ -e "$file" ] || { echo "compare.sh: no $file; build it first" >&2; exit 1; }
done

declare -A n w
while read -r key value; do n[$key]=$value; done < <("$native/bench/web/bench_web")
while read -r key value; do w[$key]=$value; done < <(node --no-experimental-fetch "$web/bench/web/bench_web.js")
printf '%-16s %12s %12s %7s\n' "" "native (us)" "wasm (us)" "ratio"
for key in tick_ns frame_running_ns frame_results_ns; do
  awk -v k="${key%_ns}" -v a="${n[$key]}" -v b="${w[$key]}" \
    'BEGIN { printf "%-16s %12.2f %12.2f %6.2fx\n", k, a / 1000, b / 1000, b / a }'
done

# What the page loads: every file of the page's folder (build-web/page, once
# the page is built), each gzipped -9 as a static host would serve it.
echo
page=$web/page
files=()
if [ -d "$page" ]; then
  while IFS= read -r -d '' f; do files+=("$f"); done < <(find "$page" -maxdepth 1 -type f \
    \( -name '*.html' -o -name '*.js' -o -name '*.wasm' -o -name '*.css' -o -name '*.png' \
       -o -name '*.ico' -o -name '*.svg' -o -name '*.json' \) -print0 | sort -z)
fi
if [ ${#files[@]} -eq 0 ]; then
  echo "(no page in $page yet: drovane-sim's wasm and js instead)"
  files=("$web/tools/drovane-sim.wasm" "$web/tools/drovane-sim.js")
fi
total=0
for f in "${files[@]}"; do
  raw=$(stat -c %s "$f")
  gz=$(gzip -9c "$f" | wc -c)
  total=$((total + gz))
  printf '%-28s %9d bytes, %8d gzipped\n' "${f#"$web"/}" "$raw" "$gz"
done
printf '%-28s %29d gzipped (%d KB; budget 600 KB)\n' "total" "$total" $(((total + 1023) / 1024))
