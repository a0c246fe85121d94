#!/usr/bin/env bash
# tools/deps.sh with stand-ins for dpkg-query, apt-get, sudo and pkg-config
# on a PATH that holds nothing else but a few basic tools: what it installs,
# what it prints, its log, and what it does on a system without dpkg/apt-get.
set -u
deps=$(cd "$(dirname "$0")/../../tools" && pwd)/deps.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
check() {  # check WHAT GOT WANT
  if [ "$2" != "$3" ]; then printf 'FAIL: %s:\n  got  [%s]\n  want [%s]\n' "$1" "$2" "$3"; fail=1; fi
}

base=$work/base
mkdir -p "$base"
for tool in bash env id mkdir dirname tail cat; do ln -s "$(command -v "$tool")" "$base/$tool"; done

# stubs DIR NAME...: stand-ins, each told by files in $work what to do.
stubs() {
  local dir=$1; shift
  mkdir -p "$dir"
  local name
  for name in "$@"; do
    case $name in
      dpkg-query)  # installed: the packages listed in $work/installed
        printf '#!%s\n%s\n' "$base/bash" \
          'for p in $(cat "'"$work"'/installed"); do [ "$p" = "${@: -1}" ] && { printf "install ok installed"; exit 0; }; done; exit 1' ;;
      apt-get)  # logs its calls; install fails when $work/apt-fails exists
        printf '#!%s\n%s\n' "$base/bash" \
          'echo "DEBIAN_FRONTEND=$DEBIAN_FRONTEND $*" >> "'"$work"'/apt-calls"
           for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do echo "progress line $i"; done
           [ "$1" = install ] && [ -e "'"$work"'/apt-fails" ] && { echo "E: the install failed" >&2; exit 100; }
           exit 0' ;;
      sudo) printf '#!%s\nexec "$@"\n' "$base/bash" ;;
      pkg-config)  # finds the modules listed in $work/modules
        printf '#!%s\n%s\n' "$base/bash" \
          'for m in $(cat "'"$work"'/modules"); do [ "$m" = "$2" ] && exit 0; done; exit 1' ;;
      *) printf '#!%s\nexit 0\n' "$base/bash" ;;
    esac > "$dir/$name"
    chmod +x "$dir/$name"
  done
}

# run DIR GROUP...: ensure_dependencies with PATH=DIR:base, in $work/tree.
run() {
  local dir=$1; shift
  rm -rf "$work/tree" && mkdir -p "$work/tree"
  (cd "$work/tree" && PATH="$dir:$base" "$base/bash" -c \
     'set -euo pipefail; . "$0"; ensure_dependencies "$@"' "$deps" "$@" \
     >"$work/out" 2>"$work/err")
  echo $?
}

# Debian, everything installed: nothing printed, nothing run.
debian=$work/debian
stubs "$debian" dpkg-query apt-get sudo
bash -c ". '$deps'; echo \${BUILD_PACKAGES[*]} \${TEST_PACKAGES[*]}" > "$work/installed"
: > "$work/apt-calls"
check "all installed: exit" "$(run "$debian" BUILD TEST)" 0
check "all installed: output" "$(cat "$work/out" "$work/err")" ""
check "all installed: apt-get calls" "$(cat "$work/apt-calls")" ""

# Debian, two missing: one line, apt's output in the log, only those two.
bash -c ". '$deps'; echo \${BUILD_PACKAGES[*]}" | sed 's/ libsdl2-dev / /' > "$work/installed"
check "two missing: exit" "$(run "$debian" BUILD TEST)" 0
want=$(bash -c ". '$deps'; echo libsdl2-dev \${TEST_PACKAGES[*]}")
check "two missing: the line" "$(cat "$work/out")" "Installing $want (details in build/packages.log)"
check "two missing: standard error" "$(cat "$work/err")" ""
check "two missing: the log" "$(grep -c '^progress line' "$work/tree/build/packages.log")" 40
check "two missing: apt-get calls" "$(cat "$work/apt-calls")" \
  "DEBIAN_FRONTEND=noninteractive update
DEBIAN_FRONTEND=noninteractive install -y --no-install-recommends -o Dpkg::Use-Pty=0 $want"

# Debian with the build packages and dpkg-dev, installed without its
# recommends (as ensure_packages installs): ./package's groups still want
# `file`, which CPack's DEB generator runs and dpkg-dev only recommends.
: > "$work/apt-calls"
bash -c ". '$deps'; echo \${BUILD_PACKAGES[*]} dpkg-dev" > "$work/installed"
check "package, no file: exit" "$(run "$debian" BUILD PACKAGE)" 0
check "package, no file: the line" "$(cat "$work/out")" "Installing file (details in build/packages.log)"

# Debian, the install fails: the error and the log's tail, exit 1.
touch "$work/apt-fails"
: > "$work/installed"
check "install fails: exit" "$(run "$debian" BUILD)" 1
check "install fails: the line" "$(cat "$work/out")" \
  "Installing $(bash -c ". '$deps'; echo \${BUILD_PACKAGES[*]}") (details in build/packages.log)"
check "install fails: the error" "$(head -n 2 "$work/err")" \
  "error: could not install: $(bash -c ". '$deps'; echo \${BUILD_PACKAGES[*]}")
--- the end of build/packages.log:"
check "install fails: the tail" "$(tail -n 1 "$work/err")" "E: the install failed"
check "install fails: the tail's length" "$(($(wc -l < "$work/err") - 2))" 15
rm -f "$work/apt-fails"

# No dpkg/apt-get, pkg-config finds everything: on without a word.
other=$work/other
# shellcheck disable=SC2046  # one word a command
stubs "$other" pkg-config $(bash -c ". '$deps'; echo \${BUILD_COMMANDS[*]} \${TEST_COMMANDS[*]}")
bash -c ". '$deps'; echo \${BUILD_LIBRARIES[*]} \${TEST_LIBRARIES[*]}" > "$work/modules"
check "elsewhere, all found: exit" "$(run "$other" BUILD TEST)" 0
check "elsewhere, all found: output" "$(cat "$work/out" "$work/err")" ""

# No dpkg/apt-get, a library and a command missing: named, exit 1.
bash -c ". '$deps'; echo \${BUILD_LIBRARIES[*]}" | sed 's/ sdl2 / /' > "$work/modules"
rm "$other/xwininfo"
check "elsewhere, missing: exit" "$(run "$other" BUILD TEST)" 1
check "elsewhere, missing: the message" "$(cat "$work/err")" \
  "error: no dpkg and apt-get here to install what is missing; install it with your system's package manager:
  libraries that pkg-config does not find: sdl2 gtest benchmark
  commands not found: xwininfo"
check "elsewhere, build only: exit" "$(run "$other" BUILD)" 1
check "elsewhere, build only: the message" "$(tail -n 1 "$work/err")" \
  "  libraries that pkg-config does not find: sdl2"

[ $fail -eq 0 ] && echo "deps: ok"
exit $fail
