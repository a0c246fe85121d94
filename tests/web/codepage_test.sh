#!/usr/bin/env bash
# The browser build's code page 936 is the native build's: codepage_dump
# natively (glibc's iconv) and in WebAssembly (emscripten's C library, which
# decodes but cannot encode it, so the layer encodes by its own table) give
# the same text for every code that glibc decodes, single bytes (the euro
# sign's 0x80) and two-byte codes alike, and the same bytes back.
# The codes glibc's GBK leaves undefined (its user-defined areas, the euro
# sign at 0xA2E3, the later additions at 0xFE50..0xFEA0, ...), which
# emscripten's C library decodes as GB18030 does, are the one difference
# (docs/DEVIATIONS.md); the program's texts hold none of them.
#   codepage_test.sh NATIVE_CODEPAGE_DUMP WEB_CODEPAGE_DUMP_JS
set -u
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$1" >"$dir/native" || { echo "FAIL: the native codepage_dump failed"; exit 1; }
node --no-experimental-fetch "$2" >"$dir/web" || { echo "FAIL: the WebAssembly codepage_dump failed"; exit 1; }
# 256 single bytes, then 23,940 two-byte codes.
if [ "$(wc -l <"$dir/native")" -ne 24196 ] || [ "$(wc -l <"$dir/web")" -ne 24196 ]; then
  echo "FAIL: not 24196 codes from both: $(wc -l <"$dir/native") and $(wc -l <"$dir/web")"
  exit 1
fi
paste -d' ' "$dir/native" "$dir/web" | awk '
  $2 ~ /^EFBFBD/ { undefined++; next }
  length($1) == 2 { singles++ }
  { same++; if ($2 != $5 || $3 != $6) { bad++; if (!first) first = $0 } }
  END {
    if (bad) { printf "FAIL: %d codes differ; the first (code, native text, back, web): %s\n", bad, first; exit 1 }
    if (same < 21000) { printf "FAIL: only %d codes decoded natively\n", same; exit 1 }
    if (singles != 129) { printf "FAIL: %d single bytes decoded natively, not the 128 of ASCII and the euro sign\n", singles; exit 1 }
    printf "web code page: %d codes alike; %d that glibc leaves undefined set aside\n", same, undefined
  }'
