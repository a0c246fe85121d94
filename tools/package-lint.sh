#!/usr/bin/env bash
# A stage of ./check: builds the Debian package with ./package and lints it
# with lintian, so that a packaging fault (a missing build tool, a copyright
# file lintian refuses, a file in the wrong place) fails the suite and not
# only the first player's build.  Unlike ./package, a missing lintian is a
# failure here, not a skipped check.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v lintian >/dev/null || { echo "package-lint: lintian is not installed" >&2; exit 1; }
# The package's tools (lintian's caches, its temporary files) get a home and
# a temporary folder of this run's own, removed at the end, so that the
# suite leaves nothing in the player's home or in /tmp.
work=$(mktemp -d "${TMPDIR:-/tmp}/drovane-package-lint.XXXXXX")
trap 'rm -rf "$work"' EXIT
log=$work/package.log
mkdir -p "$work/home" "$work/tmp"
export HOME=$work/home TMPDIR=$work/tmp XDG_CACHE_HOME=$work/home/.cache XDG_CONFIG_HOME=$work/home/.config
echo "package-lint: building the package (./package) and running lintian on it"
if ! ./package >"$log" 2>&1; then
  tail -n 30 "$log" >&2
  echo "package-lint: FAIL: ./package failed (its last lines above)" >&2
  exit 1
fi
# ./package has run lintian --fail-on error; show what it said, warnings too.
grep -E '^[EWI]: ' "$log" || true
grep '^package: ' "$log"
echo "package-lint: ok"
