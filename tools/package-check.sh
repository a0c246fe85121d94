#!/usr/bin/env bash
# Checks the Debian package the way a player installs it, on a system that
# has nothing of the project's (a fresh Debian 12; needs root, takes
# minutes, and installs and removes packages, so run it in a throw-away
# system, never on your own):
#   sudo tools/fresh-debian.sh tools/package-check.sh
#
#  1. builds the package with ./package (which installs the build tools),
#  2. removes every package that step installed, back to the bare system,
#  3. installs the package with apt-get and checks that it pulled in runtime
#     libraries and fonts only, no compiler and no development files,
#  4. as an ordinary user: `drovane --version` prints the version, `drovane`
#     without a display says so and exits 1, `man drovane` finds the page,
#  5. `apt-get remove drovane` leaves none of its files behind.
# Prints one line per step and "package-check: ok" at the end; any failure
# exits 1.
set -uo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || { echo "package-check: needs root (run it in a fresh system)" >&2; exit 2; }
export DEBIAN_FRONTEND=noninteractive
log=$(mktemp /tmp/package-check.XXXXXX.log)
fail() { echo "package-check: FAIL: $*"; echo "(apt and build output: $log)"; exit 1; }
step() { echo "package-check: $*"; }
installed() { dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" {print $2}' | LC_ALL=C sort; }
version=$(sed -n 's/^#define DROVANE_VERSION_[A-Z]* \([0-9]*\)$/\1/p' res/version.h | paste -sd.)

# What the player's system has before: man, to read the manual.
apt-get update -qq >>"$log" 2>&1 && apt-get install -y -qq man-db >>"$log" 2>&1 ||
  fail "could not install man-db"
base=$(installed)

step "building the package"
. tools/deps.sh
ensure_dependencies LINT >>"$log" 2>&1 || fail "could not install lintian"
JOBS=${JOBS:-6} ./package >>"$log" 2>&1 || { tail -20 "$log"; fail "./package failed"; }
deb=$(ls "$PWD"/build-package/drovane_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "./package made no package"
[ "$(basename "$deb")" = "drovane_${version}_$(dpkg --print-architecture).deb" ] ||
  fail "unexpected package name $(basename "$deb")"
step "built $(basename "$deb"); lintian found no errors"

step "removing the build tools"
build_tools=$(LC_ALL=C comm -13 <(echo "$base") <(installed))
# shellcheck disable=SC2086
apt-get purge -y -qq $build_tools >>"$log" 2>&1 || fail "could not remove the build tools"
apt-get autoremove --purge -y -qq >>"$log" 2>&1
left=$(LC_ALL=C comm -13 <(echo "$base") <(installed))
[ -z "$left" ] || fail "still installed after removing the build tools: $left"

step "installing the package"
apt-get install -y -qq "$deb" >>"$log" 2>&1 || fail "apt-get install $deb failed"
pulled=$(LC_ALL=C comm -13 <(echo "$base") <(installed) | grep -vx drovane)
not_runtime=$(grep -E -- '-dev$|-dev-|-dbg$|^(gcc|g\+\+|cpp|binutils|make|cmake|pkg-config|dpkg-dev|lintian|libgtest|libbenchmark)' <<<"$pulled")
[ -z "$not_runtime" ] || fail "installing the package pulled in build tools: $not_runtime"
grep -qx fonts-wqy-zenhei <<<"$pulled" || fail "fonts-wqy-zenhei was not pulled in"
step "pulled in $(wc -l <<<"$pulled") packages, runtime only: $(echo $pulled)"

# The rest as a player would: an ordinary account, a login shell (whose PATH
# has /usr/games), no display.
id player >/dev/null 2>&1 || useradd -m -s /bin/bash player
as_player() { su - player -c "unset DISPLAY WAYLAND_DISPLAY; $1"; }

out=$(as_player 'drovane --version' 2>&1) || fail "drovane --version failed: $out"
[ "$out" = "Drovane $version" ] || fail "drovane --version printed '$out'"
step "drovane --version: $out"

out=$(as_player 'drovane' 2>&1); rc=$?
[ $rc -eq 1 ] || fail "drovane without a display exited $rc: $out"
grep -q '^drovane: cannot open a window: ' <<<"$out" || fail "drovane without a display said: $out"
step "drovane without a display: exit 1, $out"

out=$(as_player 'drovane-sim --version' 2>&1) || fail "drovane-sim --version failed: $out"
step "drovane-sim --version: $out"

for page in drovane drovane-sim; do
  where=$(as_player "man -w $page" 2>&1) || fail "man -w $page: $where"
  as_player "MANPAGER=cat MANWIDTH=80 man $page" 2>&1 | grep -q '^NAME' || fail "man $page shows no page"
  step "man $page: $where"
done

step "removing the package"
files=$(dpkg -L drovane)
apt-get remove -y -qq drovane >>"$log" 2>&1 || fail "apt-get remove drovane failed"
leftover=""
while IFS= read -r path; do
  [ -n "$path" ] || continue
  if [ -e "$path" ] && [ ! -d "$path" ]; then leftover+=" $path"; fi
  # A folder of the package's own is gone too; shared ones (/usr/share/man)
  # stay for the other packages that use them.
  case "$path" in *drovane*) [ -d "$path" ] && leftover+=" $path/";; esac
done <<<"$files"
[ -z "$leftover" ] || fail "left behind after removal:$leftover"
status=$(dpkg-query -W -f='${db:Status-Abbrev}' drovane 2>/dev/null || true)
case "$status" in ""|un*|"pn"*) ;; *) fail "dpkg still lists drovane after removal: '$status'";; esac
as_player 'command -v drovane' >/dev/null 2>&1 && fail "drovane is still on the PATH"
step "removed: none of its $(wc -l <<<"$files") paths left behind"

rm -f "$log"
echo "package-check: ok"
