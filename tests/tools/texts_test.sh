#!/usr/bin/env bash
# tools/texts.py: the tree's texts pass; each kind of fault in a small file is
# found and named; --fix writes UTF-8 literals in the form the check accepts,
# with the bytes iconv gives.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
texts=$root/tools/texts.py
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
check() {  # check WHAT GOT WANT
  if [ "$2" != "$3" ]; then printf 'FAIL: %s:\n  got  [%s]\n  want [%s]\n' "$1" "$2" "$3"; fail=1; fi
}

python3 "$texts" >"$work/out" 2>&1
check "the tree" "$?: $(cat "$work/out")" "0: texts: ok"

# One file per case: its source, and the start of the fault it must give
# (empty: no fault).
cases=(
  'const char* a = "\xB7\xC9\xD0\xD0\xD4\xB1" /* 飞行员 */;'
  ''
  'f("\xB0\xB4" "Enter\xBC\xFC" /* 按Enter键 */, "\xB9\xD8\xB1\xD5(&C)\tAlt" /* 关闭(&C)\tAlt */);'
  ''
  'const char* a = u8"飞行员"; const char32_t* b = U"飞行员"; // 飞行员 "飞"'
  ''
  'const char* a = "飞行员";'
  'a narrow literal holds non-ASCII characters'
  'const char* a = "\xB7\xC9\xD0\xD0\xD4\xB1" /* 等级考试 */;'
  'the bytes decode to /* 飞行员 */, the comment says /* 等级考试 */'
  'const char* a = "\xB7\xC9\xD0\xD0\xD4\xB1";'
  'escaped bytes need their text'
  'f("\xB7\xC9\xD0\xD0\xD4\xB1", /* 飞行员 */ 1);'
  'escaped bytes need their text'
  'const char* a = "\xB7\xFF" /* 飞 */;'
  'the bytes are not code page 936'
  'const char* a = "\xB7\xC9\xD0\xD0\xD4\xB1" "\xB5\xC8" /* 飞行员 */;'
  'the bytes decode to /* 飞行员等 */'
)
for ((i = 0; i < ${#cases[@]}; i += 2)); do
  printf '%s\n' "${cases[i]}" >"$work/case.cpp"
  (cd "$work" && python3 "$texts" --check case.cpp) >"$work/out" 2>&1
  got=$(sed -n 's/^case\.cpp:1: //p' "$work/out")
  if [ -z "${cases[i + 1]}" ]; then
    check "${cases[i]}" "$(cat "$work/out")" "texts: ok"
  else
    check "${cases[i]}" "${got:0:${#cases[i + 1]}}" "${cases[i + 1]}"
  fi
done

# --fix: the literals become escaped bytes with their text, other literals
# and comments stay as they are, and the result passes.
cat >"$work/fix.cpp" <<'SRC'
const char* a = "按Enter键开始";  // 按Enter
const char* b = "关闭(&C)\tAlt+F4";
const char* c = "\"引号\"\\";
const char* d = u8"飞行员";
SRC
(cd "$work" && python3 "$texts" --fix fix.cpp) >/dev/null 2>&1
check "--fix" "$(cat "$work/fix.cpp")" \
'const char* a = "\xB0\xB4" "Enter\xBC\xFC\xBF\xAA\xCA\xBC" /* 按Enter键开始 */;  // 按Enter
const char* b = "\xB9\xD8\xB1\xD5(&C)\tAlt+F4" /* 关闭(&C)\tAlt+F4 */;
const char* c = "\"\xD2\xFD\xBA\xC5\"\\" /* "引号"\ */;
const char* d = u8"飞行员";'
(cd "$work" && python3 "$texts" --check fix.cpp) >"$work/out" 2>&1
check "--fix, then the check" "$?: $(cat "$work/out")" "0: texts: ok"

[ $fail -eq 0 ] && echo "texts: test ok"
exit $fail
