#!/usr/bin/env bash
# Builds Trelvana and runs every test: the unit and GUI tests, the same unit
# tests under AddressSanitizer and UndefinedBehaviorSanitizer, the fuzzers for
# a bounded time, the software 80-bit type on x86-64 and arm64, the Windows
# build under wine, and the Debian
# source and binary packages with their checks. Installs what it needs first (Debian 12). Each stage is a
# workflow preset of CMakePresets.json, configured --fresh so only the preset
# decides what is built (objects are kept).
set -euo pipefail
cd "$(dirname "$0")"
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
export TRELVANA_FUZZ_SECONDS=${TRELVANA_FUZZ_SECONDS:-30}

scripts/install-deps.sh test

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"

# workflow preset | what it proves
stages=(
  "dev|the unit, batch, window and X server tests"
  "asan|the unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
  "asan-gui|the window's tests under AddressSanitizer and UndefinedBehaviorSanitizer"
  "fuzz|the fuzzers (libFuzzer, ASan, UBSan), $TRELVANA_FUZZ_SECONDS s each"
  "soft-extended|the software 80-bit type on x86-64, the MPFR check included"
  "arm64|arm64, cross-compiled; the core's tests under qemu-aarch64"
  "web|the browser page: the core as WebAssembly, its digits in node and Chromium, the page in Chromium"
  "windows|64-bit Windows, cross-compiled: the core's, trelvana-batch's and the window's (Trelvana.exe, on Xvfb) tests under wine, the digits against the Linux build, the zip and the installer"
)
for stage in "${stages[@]}"; do
  preset=${stage%%|*}
  echo "== ${stage#*|} (workflow preset $preset)"
  cmake --workflow --preset "$preset" --fresh \
    || { echo "test.sh: stage $preset failed (see above)" >&2; exit 1; }
done

echo "== trelvana-batch: soft and arm64 against the x87 build, byte for byte"
scripts/compare_builds.sh build/batch/trelvana-batch build-soft/batch/trelvana-batch \
  build-arm64/batch/trelvana-batch 100000

echo "== the Debian source and binary packages (workflow preset package: dpkg-buildpackage) and their checks, a second build for reproducibility among them"
cmake --workflow --preset package --fresh \
  || { echo "test.sh: building the package failed (see above)" >&2; exit 1; }
ctest --preset package
