#!/usr/bin/env bash
# install_test.sh BUILD_DIR: installs the build into a scratch prefix and
# checks that every file a desktop, man and a package need is there, and
# nothing unexpected beside them.
set -u
build=$1
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
DESTDIR=$dest cmake --install "$build" --prefix /usr >/dev/null || { echo "FAIL: cmake --install"; exit 1; }

expected="usr/bin/drovane
usr/bin/drovane-sim
usr/share/applications/drovane.desktop
usr/share/doc/drovane/changelog.gz
usr/share/doc/drovane/copyright
usr/share/icons/hicolor/128x128/apps/drovane.png
usr/share/icons/hicolor/16x16/apps/drovane.png
usr/share/icons/hicolor/256x256/apps/drovane.png
usr/share/icons/hicolor/32x32/apps/drovane.png
usr/share/icons/hicolor/48x48/apps/drovane.png
usr/share/icons/hicolor/64x64/apps/drovane.png
usr/share/man/man6/drovane-sim.6.gz
usr/share/man/man6/drovane.6.gz
usr/share/metainfo/io.github.drovane.drovane.metainfo.xml"
got=$(cd "$dest" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
if [ "$got" != "$(LC_ALL=C sort <<<"$expected")" ]; then
  echo "FAIL: installed files differ:"
  diff <(LC_ALL=C sort <<<"$expected") <(echo "$got")
  exit 1
fi

fail=0
# Each icon is the size its folder says.
for dir in "$dest"/usr/share/icons/hicolor/*/apps; do
  size=${dir%/apps}; size=${size##*/}; w=${size%x*}
  png="$dir/drovane.png"
  read -r pw ph < <(od -An -tu1 -j16 -N8 "$png" |
    awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$pw" = "$w" ] && [ "$ph" = "$w" ] || { echo "FAIL: $png is ${pw}x${ph}"; fail=1; }
done
# The compressed manual pages are what man reads.
zcat "$dest/usr/share/man/man6/drovane.6.gz" | grep -q '^\.TH DROVANE 6' ||
  { echo "FAIL: drovane.6.gz is not the manual page"; fail=1; }
[ $fail -eq 0 ] && echo ok
exit $fail
