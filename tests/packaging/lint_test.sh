#!/usr/bin/env bash
# lint_test.sh DESKTOP METAINFO MANPAGE...: each file through its checker;
# any warning fails.
set -u
desktop=$1 metainfo=$2; shift 2
fail=0
for tool in desktop-file-validate appstreamcli groff man; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (./check installs it)"; exit 1; }
done

out=$(desktop-file-validate "$desktop" 2>&1)
if [ $? -ne 0 ] || [ -n "$out" ]; then echo "FAIL: desktop-file-validate:"; echo "$out"; fail=1; fi

out=$(appstreamcli validate --no-net "$metainfo" 2>&1)
if [ $? -ne 0 ]; then echo "FAIL: appstreamcli validate:"; echo "$out"; fail=1; fi

for page in "$@"; do
  # groff with every warning, and man's own check as a package checker runs it.
  out=$(groff -k -ww -z -Tutf8 -man "$page" 2>&1)
  [ -z "$out" ] || { echo "FAIL: groff -ww on $page:"; echo "$out"; fail=1; }
  out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  [ -z "$out" ] || { echo "FAIL: man --warnings on $page:"; echo "$out"; fail=1; }
done

[ $fail -eq 0 ] && echo ok
exit $fail
