#!/usr/bin/env bash
# drovane-sim's shot command: writes the frame as an 8-bit RGB PNG of the
# Arena's size and prints no line of its own; a file that cannot be written
# is a script error (exit 2) naming the line, the file and the reason.
#   sim_shot_test.sh DROVANE_SIM
. "$(dirname "$0")/../support/script_test.sh"
# Under the sanitizers, keep the leak checker's summary off standard error.
sim=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
check() {  # check WHAT GOT WANT
  if [ "$2" != "$3" ]; then echo "FAIL: $1: got [$2], want [$3]"; fail=1; fi
}
# Width, height, bit depth and colour type from a PNG's IHDR, or "not a PNG".
ihdr() {
  if [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" != "89504e470d0a1a0a" ]; then
    echo "not a PNG"; return
  fi
  local b; b=($(od -An -tu1 -j16 -N10 "$1"))
  echo "$(( (b[0]<<24) | (b[1]<<16) | (b[2]<<8) | b[3] )) $(( (b[4]<<24) | (b[5]<<16) | (b[6]<<8) | b[7] )) ${b[8]} ${b[9]}"
}

cd "$work"
out=$(printf 'seed 5\narena 0 0 301 200\ninit\nshot a.png\nenter\nwait 90\nshot b.png\n' | "$sim" 2>err)
check "exit" "$?" "0"
check "lines printed (init, enter, three ticks)" "$(printf '%s\n' "$out" | wc -l)" "5"
check "a.png" "$(ihdr a.png)" "301 200 8 2"
check "b.png" "$(ihdr b.png)" "301 200 8 2"
check "stderr" "$(cat err)" ""

out=$(printf 'init\n# a comment\nshot missing/c.png\nenter\n' | "$sim" 2>err)
check "exit, missing folder" "$?" "2"
check "stderr, missing folder" "$(cat err)" "drovane-sim: line 3: cannot write missing/c.png: No such file or directory"
check "lines printed before the error" "$(printf '%s\n' "$out" | wc -l)" "1"
[ -e missing/c.png ] && { echo "FAIL: missing/c.png exists"; fail=1; }

printf 'init\nshot .\n' | "$sim" >/dev/null 2>err
check "exit, a folder" "$?" "2"
check "stderr, a folder" "$(cat err)" "drovane-sim: line 2: shot writes only a .png file: '.'"
mkdir folder.png
printf 'init\nshot folder.png\n' | "$sim" >/dev/null 2>err
check "stderr, a folder named .png" "$(cat err)" "drovane-sim: line 2: cannot write folder.png: Is a directory"

printf 'arena 0 0 0 0\ninit\nshot d.png\n' | "$sim" >/dev/null 2>err
check "exit, empty Arena" "$?" "2"
check "stderr, empty Arena" "$(cat err)" "drovane-sim: line 3: cannot write d.png: the Arena is empty (0 x 0)"

# Standard output carries the trace: "shot -" is refused and writes nothing.
out=$(printf 'init\nshot -\n' | "$sim" 2>err)
check "exit, shot -" "$?" "2"
check "stderr, shot -" "$(cat err)" "drovane-sim: line 2: shot does not write to standard output, which carries the trace: name a .png file"
check "standard output, shot -" "$(printf '%s\n' "$out" | grep -c '^{')" "1"
[ -e - ] && { echo "FAIL: a file named - was written"; fail=1; }

# The largest Arena a shot draws is 2048 x 2048; a larger one is refused
# before any picture is made.
for c in '2048 1|0|' '1 2048|0|' '2049 1|2|drovane-sim: line 3: shot draws an Arena of at most 2048 x 2048 pixels, not 2049 x 1' \
         '1 2049|2|drovane-sim: line 3: shot draws an Arena of at most 2048 x 2048 pixels, not 1 x 2049' \
         '16384 16384|2|drovane-sim: line 3: shot draws an Arena of at most 2048 x 2048 pixels, not 16384 x 16384'; do
  IFS='|' read -r size rc want <<<"$c"
  rm -f big.png
  printf 'arena 5 9 %s\ninit\nshot big.png\n' "$(echo "$size" | awk '{print $1 + 5, $2 + 9}')" | "$sim" >/dev/null 2>err
  check "exit, Arena $size" "$?" "$rc"
  check "stderr, Arena $size" "$(cat err)" "$want"
  if [ "$rc" = 0 ]; then check "big.png, Arena $size" "$(ihdr big.png)" "$size 8 2"; else [ -e big.png ] && { echo "FAIL: big.png written for $size"; fail=1; }; fi
done

# A shot writes only a .png file, through no symbolic link, and replaces
# only a PNG; a refused shot changes nothing.
outside=$(mktemp -d)
trap 'rm -rf "$work" "$outside"' EXIT
ln -s "$outside" pics
ln -s "$outside/linked.png" linked.png
mkdir -p real
ln -s ../pics real/pics
echo 'my notes' >notes.txt
echo 'not a picture' >fake.png
cp a.png old.png
printf 'seed 1\ninit\nshot old.png\n' | "$sim" >/dev/null 2>err
check "exit, over a PNG" "$?" "0"
cmp -s a.png old.png && { echo "FAIL: the PNG was not replaced"; fail=1; }
check "old.png, replaced" "$(ihdr old.png)" "327 277 8 2"
while IFS='|' read -r path want; do
  printf 'init\nshot %s\n' "$path" | "$sim" >/dev/null 2>err
  check "exit, shot $path" "$?" "2"
  check "stderr, shot $path" "$(cat err)" "drovane-sim: line 2: $want"
done <<'CASES'
notes.txt|shot writes only a .png file: 'notes.txt'
pics/escaped.png|cannot write pics/escaped.png: 'pics' is a symbolic link, and a shot writes through none
real/pics/escaped.png|cannot write real/pics/escaped.png: 'pics' is a symbolic link, and a shot writes through none
linked.png|cannot write linked.png: it is a symbolic link, and a shot writes through none
fake.png|cannot write fake.png: it is there and not a PNG, and a shot replaces only a PNG
CASES
check "notes.txt kept" "$(cat notes.txt)" "my notes"
check "fake.png kept" "$(cat fake.png)" "not a picture"
check "nothing outside" "$(ls -A "$outside")" ""

# A shot that fails while it is being written (here at a limit of 1 KiB
# a file, below the title screen's PNG) leaves no file behind, a new one
# or the PNG it was replacing.
for name in cut.png old.png; do
  (ulimit -f 1; trap '' XFSZ; printf 'seed 5\ninit\nshot %s\n' "$name" | "$sim" >/dev/null 2>err)
  check "exit, $name cut short" "$?" "2"
  check "stderr, $name cut short" "$(cat err)" "drovane-sim: line 3: cannot write $name: File too large"
  [ -e "$name" ] && { echo "FAIL: the shot cut short left $name behind"; fail=1; }
done

printf 'shot e.png\n' | "$sim" >/dev/null 2>err
check "exit, before init" "$?" "2"
[ -e e.png ] && { echo "FAIL: e.png written before init"; fail=1; }

printf 'init\nshot\n' | "$sim" >/dev/null 2>err
check "exit, no file" "$?" "2"

# A script may be someone else's: its pictures go only below the current
# directory.  Absolute paths and ".." components are refused and write nothing.
mkdir -p sub inner
for path in /tmp/drovane-shot-$$.png ../f.png sub/../../f.png inner/.. ..; do
  printf 'init\nshot %s\n' "$path" | (cd inner && "$sim") >/dev/null 2>err
  check "exit, shot $path" "$?" "2"
  check "stderr, shot $path" "$(cat err)" \
    "drovane-sim: line 2: shot writes only below the current directory (no leading /, no ..): '$path'"
done
[ -e /tmp/drovane-shot-$$.png ] || [ -e f.png ] || [ -e ../f.png ] &&
  { echo "FAIL: a refused shot wrote a file"; fail=1; }
printf 'init\nshot sub/g.png\nshot ..g.png\nshot ./sub//h.PNG\n' | "$sim" >/dev/null 2>err
check "exit, shot below here" "$?" "0"
check "shot sub/g.png" "$(ihdr sub/g.png)" "327 277 8 2"
check "shot ..g.png" "$(ihdr ..g.png)" "327 277 8 2"
check "shot ./sub//h.PNG" "$(ihdr sub/h.PNG)" "327 277 8 2"

[ $fail -eq 0 ] && echo "sim shot: ok"
exit $fail
