#!/usr/bin/env bash
# Installs, from Debian 12's packages, what Trelvana needs:
#   scripts/install-deps.sh run      building and running (./run.sh)
#   scripts/install-deps.sh package  that, plus what building and checking
#                                    the Debian source and binary packages
#                                    needs (cmake --workflow --preset package,
#                                    or dpkg-buildpackage -us -uc)
#   scripts/install-deps.sh web      what the browser page's build and tests
#                                    need (cmake --workflow --preset web):
#                                    Emscripten, node, Chromium, the font
#                                    subsetter, and the npm packages of
#                                    web/package-lock.json (npm ci)
#   scripts/install-deps.sh windows  what the Windows build, its tests under
#                                    wine and its installer need (cmake
#                                    --workflow --preset windows): mingw-w64,
#                                    wine64, NSIS, the window's faces,
#                                    Xvfb and xdotool
#   scripts/install-deps.sh test     all of these, plus what the tests, the
#                                    fuzzers, the benchmarks and the package's
#                                    checks need (./test.sh); also generates
#                                    the locales the tests read.
# Safe to run again: it only installs what is missing. Every step that cannot
# do its job stops with a message that says what to do.
set -euo pipefail

run_packages=(
  # build
  cmake g++ make pkg-config
  # the window, its fonts and Qt's own translations of its dialog buttons
  qt6-base-dev libxcb1-dev fonts-dejavu-core fonts-liberation qt6-translations-l10n
  # the window's icon sizes, rendered from the icon's shapes
  librsvg2-bin
)
package_packages=(
  # dpkg-buildpackage and debian/rules: debhelper brings the dh_* tools
  # (dh-strip-nondeterminism and dwz among them), dpkg-dev the
  # hardening flags, build-essential is what every source package may assume;
  # the copy of the tree the package is built from (git ls-files)
  dpkg-dev debhelper build-essential pkgconf git
  # checking the upload
  lintian
)
test_packages=(
  # unit tests, benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev locales
  # fuzzers and sanitizers under clang (its runtimes come separately)
  clang libclang-rt-14-dev
  # the software extended type: MPFR as the logarithm's and exponential's
  # oracle; the arm64 cross build and its emulator
  libmpfr-dev g++-aarch64-linux-gnu qemu-user
  # the window on a real X server, screenshots, crash backtraces
  xvfb xauth x11-utils x11-xserver-utils xdotool xclip openbox imagemagick gdb
  # the colour schemes of a desktop: Qt's GTK platform theme (a desktop
  # install's default, Adwaita's dark variant comes with GTK 3 itself) and qt6ct
  qt6-gtk-platformtheme qt6ct
  # the window read as a screen reader reads it (python3 also regenerates the
  # core's generated tables for the test tables.regenerate)
  at-spi2-core python3 python3-pyatspi dbus
  # the Debian package's checks
  appstream desktop-file-utils
)

web_packages=(
  # the core as WebAssembly; the generator of the page and its font subsets
  cmake make g++ emscripten nodejs python3 python3-fonttools python3-brotli fontconfig
  fonts-dejavu-core fonts-liberation
  # the browser the tests drive (headless)
  chromium
)

windows_packages=(
  # cross-compiling for 64-bit Windows (the posix thread model, which
  # GoogleTest needs); running the programs and tests; the installer
  cmake make g++ g++-mingw-w64-x86-64-posix wine64 nsis
  # Trelvana.exe's faces (found with fontconfig, their licences shipped) and
  # its icon, rendered from the icon's shapes
  python3 fontconfig fonts-liberation fonts-dejavu-core librsvg2-bin
  # its tests: the window on an X server, driven by real input
  xvfb xauth x11-utils xdotool openbox imagemagick
)

fail() {
  echo "install-deps: $*" >&2
  exit 1
}

case "${1:-}" in
  run) packages=("${run_packages[@]}") ;;
  package) packages=("${run_packages[@]}" "${package_packages[@]}") ;;
  web) packages=("${web_packages[@]}") ;;
  windows) packages=("${windows_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${package_packages[@]}" "${test_packages[@]}" "${web_packages[@]}"
                  "${windows_packages[@]}") ;;
  *) echo "usage: $0 run|package|web|windows|test" >&2; exit 2 ;;
esac

if ! command -v apt-get > /dev/null || ! command -v dpkg-query > /dev/null; then
  fail "this is not a Debian system (no apt-get). Install these packages, or their
  equivalents, by hand: ${packages[*]}"
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Debian's npm goes with Debian's nodejs; a node from elsewhere brings its own.
if [[ " ${packages[*]} " == *" nodejs "* ]] && ! command -v npm > /dev/null &&
  ! { dpkg-query -W -f='${Version}' nodejs 2>/dev/null | grep -q nodesource; }; then
  missing+=(npm)
fi

sudo=()
need_root() {
  [ "$(id -u)" -eq 0 ] && return
  command -v sudo > /dev/null || fail "installing needs root. Run this again as root, or install
  sudo and give your user the right to use it; or, as root, run:
    apt-get install --no-install-recommends $*"
  sudo=(sudo)
}

if [ ${#missing[@]} -gt 0 ]; then
  need_root "${missing[@]}"
  echo "install-deps: installing ${missing[*]}"
  # apt-get update only warns when an archive cannot be reached; then every
  # package would look missing, so name the real cause.
  log=$(mktemp)
  trap 'rm -f "$log"' EXIT
  # Another apt may hold the lock (an update on a shared machine): wait for it.
  apt=(apt-get -o DPkg::Lock::Timeout=900)
  if ! "${sudo[@]}" "${apt[@]}" update -q 2>&1 | tee "$log" || grep -qE "^(W|E): (Failed to fetch|Some index files failed)" "$log"; then
    fail "could not read the package lists (apt-get update's message is above). Check
  the network and the archive named in /etc/apt/sources.list or
  /etc/apt/sources.list.d/, then run this again."
  fi
  # Name every package the archive does not offer before installing any.
  unavailable=()
  for p in "${missing[@]}"; do
    candidate=$(apt-cache policy "$p" 2>/dev/null | awk '/Candidate:/ { print $2 }')
    [ -n "$candidate" ] && [ "$candidate" != "(none)" ] || unavailable+=("$p")
  done
  if [ ${#unavailable[@]} -gt 0 ]; then
    fail "the package archive offers no ${unavailable[*]}. Trelvana needs Debian 12
  (bookworm) with its 'main' component in /etc/apt/sources.list or
  /etc/apt/sources.list.d/; add it and run this again."
  fi
  if ! DEBIAN_FRONTEND=noninteractive "${sudo[@]}" "${apt[@]}" install -y -q --no-install-recommends "${missing[@]}"; then
    fail "apt-get install failed (its message is above). Fix that (network, disk
  space, a held or broken package: 'apt-get -f install' may help) and run this again."
  fi
fi

# The browser tests' npm packages, exactly as web/package-lock.json pins
# them; no browser is downloaded (the tests drive Debian's chromium).
if [ "$1" = web ] || [ "$1" = test ]; then
  web=$(cd "$(dirname "$0")/../web" && pwd)
  if ! cmp -s "$web/package-lock.json" "$web/node_modules/.trelvana-lock.json"; then
    command -v npm > /dev/null || fail "npm is missing: install Debian's npm (or the one of your node) and run this again."
    echo "install-deps: npm ci in $web"
    if ! (cd "$web" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund); then
      fail "npm ci failed (its message is above): the npm registry must be reachable once;
  afterwards web/node_modules serves offline."
    fi
    cp "$web/package-lock.json" "$web/node_modules/.trelvana-lock.json"
  fi
fi

[ "$1" = test ] || exit 0

# The tests read a Croatian locale (decimal comma) and an English one.
need_locales=()
for l in hr_HR en_US; do
  locale -a 2>/dev/null | grep -qix "$l.utf8" || need_locales+=("$l")
done
if [ ${#need_locales[@]} -gt 0 ]; then
  need_root locales
  for l in "${need_locales[@]}"; do
    "${sudo[@]}" sed -i "s/^# *\($l.UTF-8 UTF-8\)/\1/" /etc/locale.gen
    grep -q "^$l.UTF-8 UTF-8" /etc/locale.gen || echo "$l.UTF-8 UTF-8" | "${sudo[@]}" tee -a /etc/locale.gen > /dev/null
  done
  "${sudo[@]}" locale-gen > /dev/null || fail "locale-gen failed; generate ${need_locales[*]} (UTF-8) by hand."
fi
