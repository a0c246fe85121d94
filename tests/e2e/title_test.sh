#!/usr/bin/env bash
# The window: its title and client size, and the title screen's texts where
# they belong, with no missile on it.
. "$(dirname "$0")/lib.sh"
start_x
start_game

read -r w h < <(timeout 5 xwininfo -id "$GAME_WID" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}')
[ "$w $h" = "327 277" ] || fail "client area is $w x $h, not 327 x 277"

# The first frame may still be on its way to the server: wait for the title.
# The window's grey background, before the first paint, counts as text; the
# title screen's black does not, so black shows that the frame is there.
title_shown() {
  [ "$(px count "$WORK/title.xwd" 0 0 327 277 000000)" -gt 0 ] &&
    [ "$(px count "$WORK/title.xwd" 35 100 292 164 text)" -ge 400 ]
}
wait_capture title $SOON title_shown || fail "no title text on the screen"
[ "$(px size "$WORK/title.xwd")" = "327 277" ] || fail "capture size"

# Text pixels (white, anti-aliased) in each text's band (the large lines at y 20 and 100,
# 64 pixels high; the prompt at y 210, 16 high), centred on x 163.
while read -r what x0 y0 x1 y1 least; do
  n=$(px count "$WORK/title.xwd" "$x0" "$y0" "$x1" "$y1" text)
  [ "$n" -ge "$least" ] || fail "$what: only $n text pixels in ($x0,$y0)-($x1,$y1)"
done <<'CASES'
飞行员 67 20 260 84 300
等级考试 35 100 292 164 400
按Enter键开始 93 210 234 226 60
CASES

# ... and nowhere else: no text pixel outside the three bands.
all=$(px count "$WORK/title.xwd" 0 0 327 277 text)
inside=0
for band in "0 20 327 84" "0 100 327 164" "0 210 327 226"; do
  inside=$((inside + $(px count "$WORK/title.xwd" $band text)))
done
[ "$all" -eq "$inside" ] || fail "$((all - inside)) text pixels outside the title texts"

n=$(px count "$WORK/title.xwd" 0 0 327 277 $MISSILE_COLOURS)
[ "$n" -eq 0 ] || fail "$n missile-coloured pixels on the title screen"

# The title screen stands still: no timer runs, and the pixels stay.
timer_stopped || fail "a tick timer runs on the title screen"
unchanged title title2 || fail "the title screen changed by itself"
echo "ok"
