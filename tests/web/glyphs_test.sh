#!/usr/bin/env bash
# The native and the WebAssembly FreeType render every glyph alike:
# glyph_dump's lines from both, for the same font and characters, are the
# same.  On a difference: how many glyphs differ, and the first.
#   glyphs_test.sh NATIVE_GLYPH_DUMP WEB_GLYPH_DUMP_JS FONT CHARACTERS
set -u
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$1" "$3" "$4" >"$dir/native" || { echo "FAIL: the native glyph_dump failed"; exit 1; }
node --no-experimental-fetch "$2" "$3" "$4" >"$dir/web" ||
  { echo "FAIL: the WebAssembly glyph_dump failed"; exit 1; }
lines=$(wc -l <"$dir/native")
if [ "$lines" -lt 10000 ]; then echo "FAIL: only $lines glyphs dumped"; exit 1; fi
if ! cmp -s "$dir/native" "$dir/web"; then
  echo "FAIL: $(diff "$dir/native" "$dir/web" | grep -c '^<') of $lines glyphs differ; the first:"
  diff "$dir/native" "$dir/web" | head -n 4
  exit 1
fi
echo "web glyphs: $lines glyphs alike"
