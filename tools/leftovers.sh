#!/usr/bin/env bash
# What a run left behind in /tmp and the home folder: every test keeps its
# files in a temporary folder of its own and removes it, so a run that leaves
# anything there has a test to fix.
#
#   tools/leftovers.sh note STATE    remembers what /tmp and $HOME hold now
#   tools/leftovers.sh check STATE   lists what is new since the note, and
#                                    fails when there is anything
#
# New is a path that was not there at the note (in /tmp down to two levels,
# in $HOME down to four; a new folder is listed once, not its contents), or
# a file in $HOME written since (a cache the run wrote into).  /tmp/.X11-unix
# is the folder of every X server's socket, which the first one makes (it is
# not there on a fresh system): the folder is no leftover, a socket in it is.  STATE is a
# folder of the caller's; what it holds is never counted, and neither is the
# repository itself (its build folders), wherever it is checked out (a
# contributor's clone is often in the home folder).
set -uo pipefail

TMP_ROOT=${LEFTOVERS_TMP:-/tmp}  # another folder only for its own test
HOME_ROOT=${HOME:-/root}
REPO=$(cd "$(dirname "$0")/.." && pwd -P)

# paths ROOT DEPTH: the paths under ROOT, one a line, sorted.
paths() { find "$1" -xdev -mindepth 1 -maxdepth "$2" 2>/dev/null | LC_ALL=C sort; }

case "${1:-}" in
  note)
    state=$2
    mkdir -p "$state" || exit 1
    paths "$TMP_ROOT" 2 >"$state/tmp.before"
    paths "$HOME_ROOT" 4 >"$state/home.before"
    touch "$state/since"
    ;;
  check)
    state=$2
    [ -f "$state/since" ] || { echo "leftovers: no note in $state" >&2; exit 2; }
    paths "$TMP_ROOT" 2 >"$state/tmp.after"
    paths "$HOME_ROOT" 4 >"$state/home.after"
    {
      LC_ALL=C comm -13 "$state/tmp.before" "$state/tmp.after"
      LC_ALL=C comm -13 "$state/home.before" "$state/home.after"
      find "$HOME_ROOT" -xdev -newer "$state/since" ! -type d 2>/dev/null
    } | LC_ALL=C sort -u | grep -v -x -F -e "$state" -e "$TMP_ROOT/.X11-unix" -e "$REPO" |
      grep -v -F -e "$state/" -e "$REPO/" >"$state/all"
      # A new folder stands for its contents (sorted, a folder comes first).
      awk '{ n = split($0, part, "/"); up = ""; inside = 0
             for (i = 2; i < n; i++) { up = up "/" part[i]; if (up in listed) { inside = 1; break } }
             if (!inside) { print; listed[$0] = 1 } }' "$state/all" >"$state/new"
    [ -s "$state/new" ] || exit 0
    echo "FAIL: the run left these behind in /tmp or $HOME_ROOT ($(wc -l <"$state/new") paths):"
    sed 's/^/  /' "$state/new" | head -n 50
    [ "$(wc -l <"$state/new")" -le 50 ] || echo "  ..."
    # What the browser tests leave, named so that it is found at once.
    if grep -q -e '/org\.chromium\.Chromium\.' -e '/\.config/chromium' -e '/drovane-serve-' \
      -e '/drovane-page-[^/]*/profile' -e '/\.cache/dconf' "$state/all"; then
      echo "  (org.chromium.Chromium.* in /tmp, ~/.config/chromium and ~/.cache/dconf are headless Chromium's;"
      echo "  a drovane-page-* folder holding only a profile is one the browser wrote into after"
      echo "  tests/page/harness.py removed it; drovane-serve-* are tests/page/serve_test.py's:"
      echo "  give the browser a private HOME and XDG folders and end it before its folder goes,"
      echo "  and the server test a temporary folder it removes)"
    fi
    exit 1
    ;;
  *)
    echo "usage: tools/leftovers.sh note|check STATE" >&2
    exit 2
    ;;
esac
