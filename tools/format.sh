#!/usr/bin/env bash
# Formats every C++ file git tracks with clang-format (the rules are in
# .clang-format at the top of the tree).
#   tools/format.sh           rewrite the files in place
#   tools/format.sh --check   change nothing; list the files that are not
#                             formatted, show how, and exit 1 if there are any
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$format" ]; then
  echo "format: clang-format is not installed (Debian: clang-format)" >&2
  exit 1
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h')
case "${1:-}" in
  "")
    "$format" -i "${files[@]}"
    ;;
  --check)
    bad=0
    for f in "${files[@]}"; do
      if ! "$format" "$f" | cmp -s - "$f"; then
        echo "format: $f is not formatted (tools/format.sh fixes it):"
        "$format" "$f" | diff -u "$f" - | sed -n '3,40p' || true
        bad=1
      fi
    done
    [ $bad -eq 0 ] && echo "format: ok"
    exit $bad
    ;;
  *)
    echo "usage: tools/format.sh [--check]" >&2
    exit 2
    ;;
esac
