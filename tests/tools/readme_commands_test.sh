#!/usr/bin/env bash
# Every command the README tells the reader to run by its path (the first
# word of a line in a code block, after a sudo, and every `./...`, `../...`
# or `tools/...` in the text) is a file of this repository, and the ones run
# as commands can be run.
#   readme_commands_test.sh REPOSITORY
set -u
repo=$1
readme=$repo/README.md
fail=0
check() {  # check PATH HOW: PATH names a file inside the repository
  local path=$1 how=$2 full
  full=$(realpath -m "$repo/$path")
  case $full in
    "$repo"/*) ;;
    *) echo "FAIL: README names $path ($how), which is outside the repository"; fail=1; return ;;
  esac
  if [ ! -e "$full" ]; then
    echo "FAIL: README names $path ($how), which is not in the repository"; fail=1
  elif [ "$how" = command ] && [ ! -x "$full" ]; then
    echo "FAIL: README runs $path, which is not executable"; fail=1
  fi
}
while read -r word; do
  check "$word" command
done < <(awk '/^```/ { block = !block; next } block { w = $1; if (w == "sudo") w = $2; if (w ~ /\//) print w }' "$readme" | sort -u)
while read -r word; do
  check "$word" text
done < <(grep -o '`\(\./\|\.\./\|tools/\)[^` ]*' "$readme" | tr -d '`' | grep -v '/$' | sort -u)
exit $fail
