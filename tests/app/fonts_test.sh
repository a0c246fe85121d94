#!/usr/bin/env bash
# The program's font check, as drovane-sim (which installs it as the game
# does, with the characters of the frame's texts, the ones it draws) reports it: a face without the program's Chinese characters, and no
# face at all, each one line on standard error naming the package to install.
#   fonts_test.sh DROVANE_SIM
. "$(dirname "$0")/../support/script_test.sh"
sim=$1
run() {  # run NAME FONT_DIRS PATTERN: the script draws text; one line matches
  printf '<?xml version="1.0"?><fontconfig>%s<cachedir>%s/cache</cachedir></fontconfig>' \
    "$2" "$work" >"$work/fonts.conf"
  printf 'init\nshot shot.png\n' |
    (cd "$work" && FONTCONFIG_FILE=$work/fonts.conf "$sim") >/dev/null 2>"$work/err"
  local rc=$?
  if [ $rc -ne 0 ] || [ "$(wc -l <"$work/err")" -ne 1 ] || ! grep -qE "$3" "$work/err"; then
    echo "FAIL: $1: exit $rc, standard error:"; cat "$work/err"; fail=1
  fi
}
dejavu=/usr/share/fonts/truetype/dejavu
if [ -r "$dejavu/DejaVuSans.ttf" ]; then
  run "a Latin-only face" "<dir>$dejavu</dir>" \
    "^drovane-sim: the font .*DejaVu.* lacks [0-9]+ characters of the program's texts \(first U\+[0-9A-F]{4}\), which show as squares; install fonts-wqy-zenhei$"
fi
run "no face" "" \
  "^drovane-sim: no font found for the program's texts; text will not be drawn \(install fonts-wqy-zenhei\)$"
exit $fail
