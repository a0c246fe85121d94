#!/usr/bin/env bash
# Without a display the program says so and exits 1 (SDL's invisible
# fallback drivers do not count as a display).
set -u
out=$(mktemp)
trap 'rm -f "$out"' EXIT
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 10 "$DROVANE" 2>"$out" >/dev/null
rc=$?
[ "$rc" -eq 1 ] || { echo "FAIL: exit code $rc, not 1"; cat "$out"; exit 1; }
grep -q '^drovane: cannot open a window: ..*' "$out" || { echo "FAIL: no error line"; cat "$out"; exit 1; }
[ "$(grep -c . "$out")" -eq 1 ] || { echo "FAIL: more than the error line"; cat "$out"; exit 1; }
echo "ok"
