#!/usr/bin/env bash
# Runs a command in a brand-new Debian 12 system, on a clone of this
# repository's committed HEAD: what a first-time user's machine has, and
# nothing an earlier run installed.
#
#   sudo tools/fresh-debian.sh [COMMAND]      (default: ./check)
#   sudo tools/fresh-debian.sh tools/package-check.sh
#   sudo tools/fresh-debian.sh --rebuild      (make the cached base again)
#
# The base system (Debian 12 with apt, git and sudo) is made once with
# mmdebstrap, or debootstrap where mmdebstrap is missing, from the mirror
# this machine's apt uses, and kept as a tarball in
# $FRESH_DEBIAN_CACHE (default /var/cache/drovane-fresh-debian).  Every
# run unpacks a fresh copy of it into a temporary directory, clones HEAD
# into /home/project there, runs COMMAND in it with a clean environment
# (as root, as on a fresh machine's first login) and removes the copy
# again.  Changes that are not committed are not in the clone.  Needs root
# (chroot and mounts); exits with COMMAND's exit code, 2 when the system
# cannot be made.
set -eu

say() { echo "fresh-debian: $*" >&2; }
die() { say "$*"; exit 2; }

# The system's mounts in the chroot, and taking them down again; the test
# (tests/tools/fresh_debian_mounts_test.sh) runs these alone, on a tree of
# its own, by sourcing this file.
#
# mount_system ROOT [SYS DEV]: /proc, and SYS (/sys) and DEV (/dev) with
# every mount below them, into ROOT.  On a host whose mounts are shared (every
# systemd host) a bound mount would pass what happens to it on to the host's:
# so ROOT is made a mount of its own, private, before anything goes below it,
# and the bound trees are made slaves, which hear of the host's mounts but
# tell the host nothing, so that taking them down here never unmounts the
# host's /dev/pts, /dev/shm or /sys submounts.  Every mount made is listed
# in `mounted`.
mounted=()
mount_system() {
  local root=$1 sys=${2:-/sys} dev=${3:-/dev}
  mount --bind "$root" "$root" && mounted+=("$root") || return 1
  mount --make-private "$root" || return 1
  mount -t proc proc "$root/proc" && mounted+=("$root/proc") || return 1
  mount --rbind "$sys" "$root/sys" && mounted+=("$root/sys") || return 1
  mount --make-rslave "$root/sys" || return 1
  mount --rbind "$dev" "$root/dev" && mounted+=("$root/dev") || return 1
  mount --make-rslave "$root/dev" || return 1
}

# unmount_system: takes down what mount_system made, the last first, each
# with what is below it.
unmount_system() {
  local i
  for (( i = ${#mounted[@]} - 1; i >= 0; i-- )); do
    umount -R "${mounted[i]}" 2>/dev/null || umount -R -l "${mounted[i]}" 2>/dev/null || true
  done
  mounted=()
}

# Sourced (by the test): the functions only.
if [ "${BASH_SOURCE[0]}" != "$0" ]; then return 0; fi

rebuild=false
if [ "${1:-}" = --rebuild ]; then
  rebuild=true
  shift
fi
case ${1:-} in
  -h | --help) sed -n '2,/^set -eu/{/^set -eu/d;s/^# \{0,1\}//;p}' "$0"; exit 0 ;;
esac
cmd=${1:-./check}

[ "$(id -u)" -eq 0 ] || die "needs root (chroot and mounts): sudo $0 ${*:-}"
repo=$(git -C "$(dirname "$0")" rev-parse --show-toplevel) || die "not inside a git repository"
[ -z "$(git -C "$repo" status --porcelain --untracked-files=no)" ] ||
  say "warning: uncommitted changes are not in the clone"

cache=${FRESH_DEBIAN_CACHE:-/var/cache/drovane-fresh-debian}
base=$cache/bookworm.tar

# The mirror this machine's apt uses (deb822 sources first, then the
# one-line form).
mirror() {
  local m=
  if [ -r /etc/apt/sources.list.d/debian.sources ]; then
    m=$(awk '/^URIs:/ { print $2; exit }' /etc/apt/sources.list.d/debian.sources)
  fi
  if [ -z "$m" ] && [ -r /etc/apt/sources.list ]; then
    m=$(awk '$1 == "deb" && $2 !~ /^\[/ { print $2; exit } $1 == "deb" { print $3; exit }' /etc/apt/sources.list)
  fi
  [ -n "$m" ] || die "no Debian mirror found in /etc/apt/sources.list{,.d/debian.sources}"
  echo "$m"
}

make_base() {
  local part=$base.part m
  m=$(mirror)
  mkdir -p "$cache"
  rm -f "$part"
  say "making the Debian 12 base system (once; a few minutes)"
  if command -v mmdebstrap >/dev/null; then
    mmdebstrap --quiet --variant=apt --include=ca-certificates,git,sudo --format=tar \
      bookworm "$part" "$m" || die "mmdebstrap could not make the base system"
  elif command -v debootstrap >/dev/null; then
    local dir
    dir=$(mktemp -d "$cache/debootstrap.XXXXXX")
    if ! debootstrap --variant=minbase --include=ca-certificates,git,sudo bookworm "$dir" "$m" >&2; then
      rm -rf "$dir"
      die "debootstrap could not make the base system"
    fi
    tar -C "$dir" -cf "$part" . && rm -rf "$dir"
  else
    die "neither mmdebstrap nor debootstrap is installed (apt-get install mmdebstrap)"
  fi
  mv "$part" "$base"
}

if $rebuild || [ ! -s "$base" ]; then make_base; fi
[ "$#" -gt 0 ] || ! $rebuild || exit 0

root=$(mktemp -d "${TMPDIR:-/tmp}/fresh-debian.XXXXXX")
cleanup() {
  unmount_system
  # Only once nothing is mounted there any more.
  if ! grep -q " $root[/ ]" /proc/self/mounts; then rm -rf --one-file-system "$root"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

tar -C "$root" -xf "$base"
# Name resolution for apt inside.
cp -L /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
mount_system "$root" || die "cannot mount /proc, /sys and /dev in the new system"
git clone --quiet --no-hardlinks "$repo" "$root/home/project"
say "running '$cmd' on a clone of $(git -C "$repo" rev-parse --short HEAD)"
set +e
chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  LANG=C.UTF-8 TERM=dumb bash -c 'cd /home/project && eval "$1"' fresh-debian "$cmd"
rc=$?
set -e
say "exit $rc"
exit "$rc"
