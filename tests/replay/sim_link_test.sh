#!/usr/bin/env bash
# drovane-sim --link: the link of a recording (made by replay/link, as the
# page's Share makes it) runs to the very trace of the recording itself, as
# an address or its fragment; a hostile link is refused with exit 2.
#   sim_link_test.sh DROVANE_SIM LINK_TOOL GOLDEN_DIR
set -u
sim=$1 tool=$2 golden=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
for script in "$golden"/basic.script "$golden"/explosion.script; do
  name=$(basename "$script" .script)
  "$sim" --record "$work/$name.run" "$script" >/dev/null 2>&1
  "$sim" "$work/$name.run" >"$work/$name.want" 2>/dev/null
  "$tool" encode .link 0 "$work/$name.run"
  link=$(cat "$work/$name.run.link")
  for form in "https://example.org/drovane/#$link" "#$link" "$link"; do
    if ! "$sim" --link "$form" >"$work/$name.got" 2>"$work/err" || ! cmp -s "$work/$name.got" "$work/$name.want"; then
      echo "FAIL: --link ${form:0:40}... does not run to the recording's trace: $(head -c 300 "$work/err")"
      fail=1
    fi
  done
done
for bad in "#run=2.AAAA" "#run=1.AB\$D" "https://example.org/"; do
  "$sim" --link "$bad" >"$work/out" 2>"$work/err"
  rc=$?
  if [ $rc -ne 2 ] || ! grep -q '^drovane-sim: --link: ' "$work/err" || [ -s "$work/out" ]; then
    echo "FAIL: --link '$bad' gave exit $rc and: $(cat "$work/err")"
    fail=1
  fi
done
exit $fail
