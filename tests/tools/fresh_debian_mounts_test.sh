#!/usr/bin/env bash
# tools/fresh-debian.sh's mounts leave the host's as they were: in a mount
# namespace of its own (private to the test, so that nothing reaches the
# real host), a tmpfs tree stands in for the host's mounts, shared as on a
# systemd host: a /sys with a submount, a /dev with /dev/pts and /dev/shm,
# and a /tmp holding the chroot.  The script's mount_system and
# unmount_system (sourced alone: no base system, no network) bind them into
# the chroot and take them down again; the stand-in's mount table must then
# be what it was, and nothing left below the chroot.
#   fresh_debian_mounts_test.sh SOURCE_DIR
set -u
script=$1/tools/fresh-debian.sh
if [ "${1:-}" != --inside ]; then
  if [ "$(id -u)" -ne 0 ] || ! command -v unshare >/dev/null; then
    echo "skipped: needs root and unshare (mounts in a namespace of its own)"
    exit 77
  fi
  if ! unshare --mount --propagation private true 2>/dev/null; then
    echo "skipped: no private mount namespace here (is / a mount point? not in a chroot)"
    exit 77
  fi
  exec unshare --mount --propagation private bash "$0" --inside "$script"
fi
script=$2
fail() { echo "FAIL: $*"; exit 1; }

host=$(mktemp -d)
trap 'umount -R "$host" 2>/dev/null; rm -rf "$host"' EXIT
mount -t tmpfs stand-in "$host" || fail "cannot mount a tmpfs"
mkdir -p "$host/sys" "$host/dev" "$host/tmp"
mount -t tmpfs sys "$host/sys" && mkdir "$host/sys/kernel" && mount -t tmpfs sys-kernel "$host/sys/kernel" &&
  mount -t tmpfs dev "$host/dev" && mkdir "$host/dev/pts" "$host/dev/shm" &&
  mount -t tmpfs devpts "$host/dev/pts" && mount -t tmpfs shm "$host/dev/shm" ||
  fail "cannot make the stand-in's mounts"
mount --make-rshared "$host" || fail "cannot make the stand-in shared"
# The mount points at or below the stand-in, with their propagation.
table() {
  awk -v top="$host" '$5 == top || index($5, top "/") == 1 {
      tags = ""; for (i = 7; $i != "-"; i++) if ($i ~ /^(shared|master)/) tags = tags " " substr($i, 1, index($i, ":") - 1)
      print $5 tags }' /proc/self/mountinfo | LC_ALL=C sort
}
before=$(table)
[ "$(grep -c " shared" <<<"$before")" -eq 6 ] || fail "the stand-in is not shared: $before"

root=$host/tmp/root
mkdir -p "$root/proc" "$root/sys" "$root/dev"
(
  set -e
  . "$script"
  mount_system "$root" "$host/sys" "$host/dev"
  mountpoint -q "$root/dev/pts" && mountpoint -q "$root/sys/kernel" && mountpoint -q "$root/proc" ||
    { echo "FAIL: the chroot's mounts are not all there"; exit 1; }
  unmount_system
) || fail "mounting or unmounting the chroot's system failed"
after=$(table)
[ "$after" = "$before" ] ||
  fail "the stand-in's mounts changed:$(diff <(echo "$before") <(echo "$after") | sed 's/^/  /')"
! grep -q " $root[/ ]" /proc/self/mounts || fail "left mounted below the chroot: $(grep " $root" /proc/self/mounts)"
echo "fresh-debian mounts: ok"
