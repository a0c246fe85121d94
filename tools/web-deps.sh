#!/usr/bin/env bash
# Builds the C libraries that the browser build links, for WebAssembly with
# emscripten: zlib, libpng (the screenshots) and FreeType (the text), from
# Debian's source packages, into DIR/deps/prefix (include/, lib/).
#
#   tools/web-deps.sh [DIR]      (default: build-web)
#
# The sources come from `apt-get source` through a private apt configuration
# in DIR/deps/apt that adds deb-src entries beside the system's deb entries;
# the system's own apt configuration is read, never changed.  FreeType is
# taken at the version of the installed libfreetype6 where there is one, so
# that its glyphs are the native build's, and is patched so that WebAssembly
# flattens curves as x86-64 does (tools/web/freetype-wasm-dda.patch) and
# holds only the modules that TrueType faces need (tools/web/ftmodule.h).
#
# A finished build is kept: DIR/deps/stamp records what it was built from (this
# script, the patch, the module list, FreeType's version), and a second run with the same
# record does nothing.  Needs emscripten (emcc, emcmake, emconfigure), cmake,
# make, dpkg-dev (dpkg-source) and patch; `./web --build` installs them.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
dir=${1:-$root/build-web}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
deps=$dir/deps
prefix=$deps/prefix
log=$deps/build.log
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
patch_file=$here/web/freetype-wasm-dda.patch
modules_file=$here/web/ftmodule.h

# emscripten 3.1.6 runs its JavaScript tools under Node and needs Debian's
# Node modules (acorn) on the path.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs

fail() {
  echo "web-deps: $*" >&2
  if [ -s "$log" ]; then
    echo "--- the end of $log:" >&2
    tail -n 20 "$log" >&2
  fi
  exit 1
}

# The sources are Debian's: elsewhere (no apt-get) they cannot be had here.
if ! command -v apt-get >/dev/null 2>&1 || ! command -v dpkg-source >/dev/null 2>&1; then
  fail "the sources of zlib, libpng and FreeType come from Debian's source packages (apt-get source, dpkg-source), which this system does not have"
fi
for tool in emcc emcmake emconfigure emmake cmake make patch; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing (./web --build installs what is needed; an emscripten SDK works too, with its emsdk_env.sh sourced)"
done

native_version() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || true; }
freetype_native=$(native_version libfreetype6)
stamp_text="script $(sha256sum "$0" | cut -d' ' -f1)
patch $(sha256sum "$patch_file" | cut -d' ' -f1)
modules $(sha256sum "$modules_file" | cut -d' ' -f1)
freetype ${freetype_native:-newest}
emcc $(emcc -dumpversion 2>/dev/null)"
if [ -f "$deps/stamp" ] && [ "$(cat "$deps/stamp")" = "$stamp_text" ] &&
   [ -f "$prefix/lib/libfreetype.a" ] && [ -f "$prefix/lib/libpng16.a" ] &&
   [ -f "$prefix/lib/libz.a" ]; then
  exit 0
fi

rm -rf "$deps"
mkdir -p "$deps/apt/sources.list.d" "$deps/apt/lists/partial" "$deps/apt/cache/archives/partial" \
         "$deps/src" "$deps/build" "$prefix"
: >"$log"

# The private apt configuration: every deb entry of the system's sources as a
# deb-src entry, one-line (.list) and deb822 (.sources) forms alike.
apt_dir=$deps/apt
: >"$apt_dir/sources.list"
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$list" ] || continue
  sed -n 's/^[[:space:]]*deb\([[:space:]]\)/deb-src\1/p' "$list" >>"$apt_dir/sources.list"
done
n=0
for sources in /etc/apt/sources.list.d/*.sources; do
  [ -f "$sources" ] || continue
  n=$((n + 1))
  sed 's/^Types:.*$/Types: deb-src/' "$sources" >"$apt_dir/sources.list.d/$n-$(basename "$sources")"
done
apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list"
             -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
             -o "Dir::State::Lists=$apt_dir/lists"
             -o "Dir::Cache=$apt_dir/cache")

echo "web-deps: fetching the sources of zlib, libpng and FreeType (log: $log)"
# A source that cannot be had (an unreachable entry) is not an error here:
# the packages below are looked for in what could be read.
apt-get "${apt_options[@]}" update >>"$log" 2>&1 || true

# fetch_source PACKAGE [VERSION]: unpacks Debian's source of PACKAGE into
# $deps/src and prints its folder; tries VERSION first, then every version
# apt knows, newest first (a mirror may lack the newest one's files).
fetch_source() {
  local package=$1 wanted=${2:-} versions=() version
  mapfile -t versions < <(apt-cache "${apt_options[@]}" showsrc "$package" 2>>"$log" |
                          sed -n 's/^Version: //p' | sort -u -r -V)
  if [ -n "$wanted" ]; then versions=("$wanted" "${versions[@]}"); fi
  [ ${#versions[@]} -gt 0 ] || fail "apt knows no source of $package (is a Debian entry in /etc/apt/sources.list*?)"
  for version in "${versions[@]}"; do
    local work=$deps/src/$package
    rm -rf "$work"
    mkdir -p "$work"
    if (cd "$work" && apt-get "${apt_options[@]}" source "$package=$version") >>"$log" 2>&1; then
      local folder
      folder=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n 1)
      [ -n "$folder" ] || fail "apt-get source $package=$version unpacked nothing"
      echo "$package $version" >>"$deps/versions"
      echo "$folder"
      return 0
    fi
  done
  fail "could not fetch the source of $package"
}

zlib_src=$(fetch_source zlib "$(native_version zlib1g)")
png_src=$(fetch_source libpng1.6 "$(native_version libpng16-16)")
freetype_src=$(fetch_source freetype "$freetype_native")
if [ -n "$freetype_native" ] && ! grep -qxF "freetype $freetype_native" "$deps/versions"; then
  # Debian's updates of one release change no glyph as a rule; the web tests
  # (web_glyphs, web_shots) compare them with the native ones.
  echo "web-deps: warning: the source of FreeType $freetype_native (the installed libfreetype6)" \
       "could not be had; using $(sed -n 's/^freetype //p' "$deps/versions")" >&2
fi
patch -d "$freetype_src" -p1 <"$patch_file" >>"$log" 2>&1 || fail "the FreeType patch did not apply"
cp "$modules_file" "$freetype_src/include/freetype/config/ftmodule.h"

cflags="-O2 -ffp-contract=off"

echo "web-deps: building zlib"
# zlib's own configure (Debian's tarball lacks a file its CMake build wants).
(cd "$zlib_src" && CFLAGS="$cflags" emconfigure ./configure --static --prefix="$prefix" &&
  emmake make -j"$jobs" libz.a && emmake make install) >>"$log" 2>&1 || fail "zlib did not build"

cmake_common=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_C_FLAGS=$cflags" "-DCMAKE_INSTALL_PREFIX=$prefix"
              "-DCMAKE_PREFIX_PATH=$prefix" -DBUILD_SHARED_LIBS=OFF)

echo "web-deps: building libpng"
(emcmake cmake -S "$png_src" -B "$deps/build/libpng" "${cmake_common[@]}" \
   -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
   -DPNG_HARDWARE_OPTIMIZATIONS=OFF -Dld-version-script=OFF \
   "-DZLIB_INCLUDE_DIR=$prefix/include" "-DZLIB_LIBRARY=$prefix/lib/libz.a" &&
  cmake --build "$deps/build/libpng" -j"$jobs" && cmake --install "$deps/build/libpng") \
  >>"$log" 2>&1 || fail "libpng did not build"

echo "web-deps: building FreeType"
# What drawing TrueType outlines needs, and the zlib above (FreeType's own
# copy would clash with it): no bzip2, colour-bitmap or shaping support (the
# fonts are plain TrueType).
(emcmake cmake -S "$freetype_src" -B "$deps/build/freetype" "${cmake_common[@]}" \
   -DFT_REQUIRE_ZLIB=ON "-DZLIB_INCLUDE_DIR=$prefix/include" "-DZLIB_LIBRARY=$prefix/lib/libz.a" \
   -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
   -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON &&
  cmake --build "$deps/build/freetype" -j"$jobs" && cmake --install "$deps/build/freetype") \
  >>"$log" 2>&1 || fail "FreeType did not build"

printf '%s\n' "$stamp_text" >"$deps/stamp"
echo "web-deps: built $(tr '\n' ',' <"$deps/versions" | sed 's/,$//; s/,/, /g') into $prefix"
