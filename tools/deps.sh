# Shared by ./play and ./check: make sure Debian packages are installed.
# Usage: ensure_packages PKG...   (returns non-zero with a message when it cannot)

ensure_packages() {
  local missing=() pkg
  for pkg in "$@"; do
    if [ "$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null)" != "install ok installed" ]; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  echo "Installing missing packages: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo=(sudo)
    else
      echo "error: these Debian packages are missing and I am not root and have no sudo:" >&2
      echo "  ${missing[*]}" >&2
      echo "Install them (apt-get install ${missing[*]}) and try again." >&2
      return 1
    fi
  fi
  if ! command -v apt-get >/dev/null 2>&1; then
    echo "error: apt-get not found; install these packages by hand: ${missing[*]}" >&2
    return 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  if ! "${sudo[@]}" apt-get update -qq || ! "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
    echo "error: could not install: ${missing[*]}" >&2
    return 1
  fi
}

# What building the game needs.
BUILD_PACKAGES=(g++ cmake make pkg-config libfreetype-dev libfontconfig-dev libsdl2-dev
                libpng-dev fonts-wqy-zenhei)
# What the tests need on top.
TEST_PACKAGES=(libgtest-dev libbenchmark-dev xvfb xdotool x11-apps libx11-dev
               x11-utils openbox x11-xserver-utils weston libegl-mesa0 libgl1-mesa-dri)
