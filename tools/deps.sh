# Shared by ./play and ./check: make sure what they need is installed.
#
#   ensure_dependencies BUILD        what building and running the game needs
#   ensure_dependencies BUILD TEST   that and what the tests use
#   ensure_dependencies WEB          what making the browser build needs
#
# On Debian (dpkg and apt-get present) the missing packages of the groups'
# *_PACKAGES lists are installed, through sudo when not root: one line says
# what is installed, apt's and dpkg's output goes to $DEPS_LOG, and its tail
# is shown when the install fails.  Elsewhere nothing is installed: when
# pkg-config finds every library of the *_LIBRARIES lists and every command of
# the *_COMMANDS lists is there, it goes on; otherwise it names what is
# missing.  Returns non-zero, with a message, when it cannot go on.
#
# To add a dependency, add its word to the lists below.

# Debian packages.  What building and running the game needs (the cairo
# plugin of libdecor draws the window's title bar under Wayland):
BUILD_PACKAGES=(g++ cmake make pkg-config libfreetype-dev libfontconfig-dev libsdl2-dev
                libx11-dev libpng-dev fonts-wqy-zenhei libdecor-0-plugin-1-cairo)
# What the tests and benchmarks use on top (xwd is in x11-apps, xwininfo in
# x11-utils; the font tests use DejaVu Sans as a face without Chinese glyphs;
# the packaging tests lint the desktop entry, the metainfo and the manual
# pages; ./check's format step runs clang-format, its text check Python, and
# its clang preset Clang 14; dbus-x11 has the D-Bus autolaunch that the game
# must not leave a bus of behind; the Wayland tests run weston, sway's
# headless backend (with grim for captures and wtype for keys), mutter and
# KWin nested on Xvfb, each on a D-Bus session of its own (dbus-daemon's
# dbus-run-session), and cage, the kiosk; xwd captures those three):
TEST_PACKAGES=(libgtest-dev libbenchmark-dev xvfb xdotool x11-apps x11-utils fonts-dejavu-core
               desktop-file-utils appstream groff-base man-db
               openbox locales clang-format x11-xserver-utils weston libegl-mesa0 libgl1-mesa-dri
               python3 clang-14 dbus-x11 sway grim wtype mutter kwin-wayland cage dbus-daemon)

# Without dpkg and apt-get: the same needs as pkg-config modules and commands.
BUILD_LIBRARIES=(freetype2 fontconfig sdl2 x11 libpng)
BUILD_COMMANDS=(c++ cmake make pkg-config)
TEST_LIBRARIES=(gtest benchmark)
TEST_COMMANDS=(Xvfb xdotool xwd xwininfo xprop xmessage desktop-file-validate appstreamcli groff man
               openbox localedef xrdb xrefresh weston sway swaymsg grim wtype setpriv clang-format python3
               clang++-14 dbus-launch mutter kwin_wayland cage dbus-run-session unshare)

# The fuzz targets (tools/fuzz.sh, a step of ./check): libFuzzer and the
# sanitizers' runtimes (libclang-rt-14-dev), for the Clang 14 of TEST.
FUZZ_PACKAGES=(libfuzzer-14-dev libclang-rt-14-dev)
FUZZ_LIBRARIES=()
FUZZ_COMMANDS=(clang++-14)

# What ./package needs on top of BUILD (dpkg-shlibdeps computes the package's
# Depends; CPack's DEB generator runs `file` on what it packs, and dpkg-dev
# only recommends it), and the package linter that tools/package-check.sh
# runs.
PACKAGE_PACKAGES=(dpkg-dev file)
PACKAGE_LIBRARIES=()
PACKAGE_COMMANDS=(dpkg-shlibdeps file)
LINT_PACKAGES=(lintian)
LINT_LIBRARIES=()
LINT_COMMANDS=(lintian)

# What ./web needs to make the browser build: emscripten (it brings Node),
# Debian's source packages of FreeType, libpng and zlib (apt-get source
# unpacks them with dpkg-dev), and fonttools' subsetter with the font it cuts
# the embedded face from.
WEB_PACKAGES=(emscripten cmake make pkg-config dpkg-dev patch python3 fonttools fonts-wqy-zenhei)
WEB_LIBRARIES=()
WEB_COMMANDS=(emcc emcmake node cmake make pkg-config dpkg-source patch python3 pyftsubset)
# The tests build and run the browser build too (under Node, and in three
# browser engines: headless Chromium through chromedriver and Selenium,
# headless Firefox through the WebDriver BiDi it speaks itself, and
# WebKitGTK's MiniBrowser, in libwebkit2gtk-4.1-0, through WebKitWebDriver
# and Selenium under Xvfb): WEB_PACKAGES less what BUILD has.
TEST_PACKAGES+=(emscripten dpkg-dev patch fonttools chromium chromium-driver python3-selenium
                firefox-esr webkit2gtk-driver libwebkit2gtk-4.1-0 imagemagick)
TEST_COMMANDS+=(emcc emcmake node dpkg-source patch python3 pyftsubset chromium chromedriver
                firefox-esr WebKitWebDriver convert)
# ./check builds the Debian package too (tools/package-lint.sh) and lints it.
TEST_PACKAGES+=(file lintian)
TEST_COMMANDS+=(file lintian)

DEPS_LOG=build/packages.log

ensure_dependencies() {
  local group packages=() libraries=() commands=()
  for group in "$@"; do
    local -n p="${group}_PACKAGES" l="${group}_LIBRARIES" c="${group}_COMMANDS"
    packages+=("${p[@]}")
    libraries+=("${l[@]}")
    commands+=("${c[@]}")
    unset -n p l c
  done
  if command -v dpkg-query >/dev/null 2>&1 && command -v apt-get >/dev/null 2>&1; then
    ensure_packages "${packages[@]}"
  else
    ensure_found "${#libraries[@]}" "${libraries[@]}" "${commands[@]}"
  fi
}

# ensure_packages PKG...: installs the Debian packages that are not installed.
ensure_packages() {
  local missing=() pkg
  for pkg in "$@"; do
    if [ "$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null)" != "install ok installed" ]; then
      missing+=("$pkg")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then return 0; fi

  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo=(sudo)
    else
      echo "error: these Debian packages are missing, and I am not root and have no sudo:" >&2
      echo "  ${missing[*]}" >&2
      echo "Install them (apt-get install ${missing[*]}) and try again." >&2
      return 1
    fi
  fi
  mkdir -p "$(dirname "$DEPS_LOG")" || return 1
  echo "Installing ${missing[*]} (details in $DEPS_LOG)"
  if ! { "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update \
           && "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y \
                --no-install-recommends -o Dpkg::Use-Pty=0 "${missing[@]}"; } \
         </dev/null >"$DEPS_LOG" 2>&1; then
    echo "error: could not install: ${missing[*]}" >&2
    echo "--- the end of $DEPS_LOG:" >&2
    tail -n 15 "$DEPS_LOG" >&2
    return 1
  fi
}

# ensure_found N LIBRARY... COMMAND...: the first N words are pkg-config
# modules, the rest commands; fails naming those not found.
ensure_found() {
  local n=$1 word lost=()
  shift
  local libraries=("${@:1:n}") commands=("${@:n+1}")
  if ! command -v pkg-config >/dev/null 2>&1; then
    lost=("${libraries[@]}")
  else
    for word in "${libraries[@]}"; do
      pkg-config --exists "$word" 2>/dev/null || lost+=("$word")
    done
  fi
  local gone=()
  for word in "${commands[@]}"; do
    command -v "$word" >/dev/null 2>&1 || gone+=("$word")
  done
  if [ ${#lost[@]} -eq 0 ] && [ ${#gone[@]} -eq 0 ]; then return 0; fi
  echo "error: no dpkg and apt-get here to install what is missing; install it with your system's package manager:" >&2
  if [ ${#lost[@]} -gt 0 ]; then echo "  libraries that pkg-config does not find: ${lost[*]}" >&2; fi
  if [ ${#gone[@]} -gt 0 ]; then echo "  commands not found: ${gone[*]}" >&2; fi
  return 1
}
