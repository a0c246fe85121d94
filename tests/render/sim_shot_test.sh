#!/usr/bin/env bash
# drovane-sim's shot command: writes the frame as an 8-bit RGB PNG of the
# Arena's size and prints no line of its own; a file that cannot be written
# is a script error (exit 2) naming the line, the file and the reason.
#   sim_shot_test.sh DROVANE_SIM
set -u
# Under the sanitizers, keep the leak checker's summary off standard error.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0"
sim=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail=0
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

cd "$dir"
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
check "stderr, a folder" "$(cat err)" "drovane-sim: line 2: cannot write .: Is a directory"

printf 'arena 0 0 0 0\ninit\nshot d.png\n' | "$sim" >/dev/null 2>err
check "exit, empty Arena" "$?" "2"
check "stderr, empty Arena" "$(cat err)" "drovane-sim: line 3: cannot write d.png: the Arena is empty (0 x 0)"

# Standard output carries the trace: "shot -" is refused and writes nothing;
# a file named - is "./-".
out=$(printf 'init\nshot -\n' | "$sim" 2>err)
check "exit, shot -" "$?" "2"
check "stderr, shot -" "$(cat err)" "drovane-sim: line 2: shot does not write to standard output, which carries the trace: name a file (./- for one named -)"
check "standard output, shot -" "$(printf '%s\n' "$out" | grep -c '^{')" "1"
[ -e - ] && { echo "FAIL: a file named - was written"; fail=1; }
printf 'init\nshot ./-\n' | "$sim" >/dev/null 2>err
check "shot ./-" "$(ihdr ./-)" "327 277 8 2"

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
printf 'init\nshot sub/g.png\nshot ..g.png\n' | "$sim" >/dev/null 2>err
check "exit, shot below here" "$?" "0"
check "shot sub/g.png" "$(ihdr sub/g.png)" "327 277 8 2"
check "shot ..g.png" "$(ihdr ..g.png)" "327 277 8 2"

[ $fail -eq 0 ] && echo "sim shot: ok"
exit $fail
