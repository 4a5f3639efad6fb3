#!/usr/bin/env bash
# Builds Trelvana and runs every test: the unit and GUI tests, the same unit
# tests under AddressSanitizer and UndefinedBehaviorSanitizer, the fuzzers for
# a bounded time, and the Debian package's checks. Installs what it needs
# first (Debian 12). Each build is a preset of CMakePresets.json, configured
# --fresh so only the preset decides what is built (objects are kept).
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)

scripts/install-deps.sh test

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"

echo "== build and test (preset dev)"
cmake --preset dev --fresh > /dev/null
cmake --build --preset dev -j "$jobs"
ctest --preset dev -j "$jobs"

echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer (preset asan)"
cmake --preset asan --fresh > /dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

echo "== fuzzers (libFuzzer, ASan, UBSan), ${TRELVANA_FUZZ_SECONDS:-30} s each (preset fuzz)"
cmake --preset fuzz --fresh -DTRELVANA_FUZZ_SECONDS="${TRELVANA_FUZZ_SECONDS:-30}" > /dev/null
cmake --build --preset fuzz -j "$jobs"
ctest --preset fuzz -j "$jobs"

echo "== the software 80-bit type on x86-64 (preset soft-extended), MPFR check included"
cmake --preset soft-extended --fresh > /dev/null
cmake --build --preset soft-extended -j "$jobs"
ctest --preset soft-extended -j "$jobs"

echo "== arm64, cross-compiled; the core's tests under qemu-aarch64 (preset arm64)"
cmake --preset arm64 --fresh > /dev/null
cmake --build --preset arm64 -j "$jobs"
ctest --preset arm64 -j "$jobs"

echo "== trelvana-batch: soft and arm64 against the x87 build, byte for byte"
cmake --preset soft-platform-logexp --fresh > /dev/null
cmake --build --preset soft-platform-logexp -j "$jobs"
scripts/compare_builds.sh build/batch/trelvana-batch build-soft/batch/trelvana-batch \
  build-soft-platform/batch/trelvana-batch build-arm64/batch/trelvana-batch 100000

echo "== the Debian package (workflow preset package) and its checks"
CMAKE_BUILD_PARALLEL_LEVEL=$jobs cmake --workflow --preset package --fresh > /dev/null
ctest --preset package
