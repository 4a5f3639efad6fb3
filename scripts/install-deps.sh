#!/usr/bin/env bash
# Installs what building, running and testing Trelvana needs, from Debian's
# packages, and generates the locales the tests read. Safe to run again:
# it only installs what is missing.
set -euo pipefail

packages=(
  # build
  cmake g++ make pkg-config
  # tests, benchmarks, fuzzers
  libgtest-dev libgmock-dev libbenchmark-dev clang locales
  # the software extended type: MPFR as the logarithm's and exponential's
  # oracle (tests only); the arm64 cross build and its emulator
  libmpfr-dev g++-aarch64-linux-gnu qemu-user
  # the window
  qt6-base-dev fonts-dejavu-core fonts-liberation
  # GUI tests on a real X server, screenshots, screen-reader checks
  xvfb xauth x11-utils xdotool openbox imagemagick
  at-spi2-core python3 python3-pyatspi dbus
)

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo > /dev/null; then sudo="sudo"; else
    echo "install-deps: run as root or install sudo" >&2; exit 1
  fi
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The tests read a Croatian locale (decimal comma) and an English one.
need_locales=()
for l in hr_HR en_US; do
  locale -a 2>/dev/null | grep -qix "$l.utf8" || need_locales+=("$l")
done
if [ ${#need_locales[@]} -gt 0 ]; then
  for l in "${need_locales[@]}"; do
    $sudo sed -i "s/^# *\($l.UTF-8 UTF-8\)/\1/" /etc/locale.gen
    grep -q "^$l.UTF-8 UTF-8" /etc/locale.gen || echo "$l.UTF-8 UTF-8" | $sudo tee -a /etc/locale.gen > /dev/null
  done
  $sudo locale-gen > /dev/null
fi
