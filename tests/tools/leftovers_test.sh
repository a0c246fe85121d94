#!/usr/bin/env bash
# tools/leftovers.sh on a home folder and a /tmp of the test's own, with the
# repository checked out inside the home folder as a contributor's often is:
# what a run builds in the repository is no leftover; a new file in the home
# folder, a file written into there and a new entry in /tmp are.
#   leftovers_test.sh SOURCE
set -u
src=$1
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export HOME=$work/home LEFTOVERS_TMP=$work/tmp
mkdir -p "$HOME/src/drovane/tools" "$HOME/.config" "$LEFTOVERS_TMP"
echo old >"$HOME/.config/kept"
cp "$src/tools/leftovers.sh" "$HOME/src/drovane/tools/"
tool=$HOME/src/drovane/tools/leftovers.sh
state=$work/state
# What was there before the note is older than it, and what a case writes
# newer, whatever the grain of the file system's clock: the files there are
# dated 10 s back and the note 5 s back.
touch -d '-10 seconds' "$HOME/.config/kept" "$tool"
"$tool" note "$state" || fail "note: exit $?"
touch -d '-5 seconds' "$state/since"
mkdir -p "$HOME/src/drovane/build/x" && echo built >"$HOME/src/drovane/build/x/y"
out=$("$tool" check "$state") || fail "a build in the repository counted as a leftover: $out"
while IFS='|' read -r what make path; do
  "$tool" note "$state" >/dev/null || fail "note: exit $?"
  touch -d '-5 seconds' "$state/since"
  eval "$make"
  out=$("$tool" check "$state") && fail "$what was not found"
  case $out in *"$path"*) ;; *) fail "$what: the list does not name $path: $out" ;; esac
  rm -rf "$HOME/.cache" "$LEFTOVERS_TMP/left"
  echo old >"$HOME/.config/kept"
  touch -d '-10 seconds' "$HOME/.config/kept"
done <<CASES
a new folder in the home folder|mkdir -p "\$HOME/.cache/x"|$HOME/.cache
a file written into in the home folder|echo new >>"\$HOME/.config/kept"|$HOME/.config/kept
a new entry in /tmp|mkdir "\$LEFTOVERS_TMP/left"|$LEFTOVERS_TMP/left
CASES
echo "ok"
