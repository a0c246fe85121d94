#!/usr/bin/env bash
# Dependencies point one way.  Fails when a folder includes what it must not:
#   game/ and render/ never see SDL or the window half of the layer;
#   replay/ (the script language and the recorder) sees neither, nor app/;
#   platform/gdi/ sees nothing of the game, platform/timer/ nothing of ours;
#   only platform/win/ includes SDL;
#   only platform/gdi/ includes FreeType, fontconfig and iconv.
cd "$(dirname "$0")/.."
fail=0
check() {  # check DIRS... -- PATTERN MESSAGE
  local dirs=() ; while [ "$1" != "--" ]; do dirs+=("$1"); shift; done; shift
  local hits
  hits=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($1)" "${dirs[@]}" 2>/dev/null)
  if [ -n "$hits" ]; then echo "layering: $2"; echo "$hits"; fail=1; fi
}
check game render -- 'SDL|platform/win/' "game/ and render/ must not include SDL or platform/win"
check game -- 'render/|app/' "game/ must not include render/ or app/"
check render -- 'app/' "render/ must not include app/"
check replay -- 'SDL|platform/win/|app/' "replay/ must not include SDL, platform/win or app/"
check platform/gdi -- 'SDL|platform/win/|game/|render/|app/|res/' "platform/gdi depends on nothing of ours"
check platform/timer -- 'SDL|platform/(gdi|win)/|game/|render/|app/|res/' "platform/timer depends on nothing of ours"
check game render replay app res tools platform/gdi platform/timer -- 'SDL' "only platform/win includes SDL"
check game render replay app res tools platform/win -- 'ft2build|freetype|fontconfig|iconv' "only platform/gdi includes FreeType, fontconfig and iconv"
[ $fail -eq 0 ] && echo "layering: ok"
exit $fail
