#!/usr/bin/env bash
# Builds Trelvana and runs every test: the unit and GUI tests, the same unit
# tests under AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzzers
# for a bounded time. Installs what it needs first (Debian 12).
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)

scripts/install-deps.sh

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"

echo "== build and test"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRELVANA_BENCH=ON > /dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTRELVANA_SANITIZE=ON -DTRELVANA_GUI=OFF > /dev/null
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== fuzzers (libFuzzer, ASan, UBSan), ${TRELVANA_FUZZ_SECONDS:-30} s each"
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTRELVANA_FUZZ=ON -DTRELVANA_SANITIZE=ON -DTRELVANA_GUI=OFF -DBUILD_TESTING=OFF \
  -DTRELVANA_FUZZ_SECONDS="${TRELVANA_FUZZ_SECONDS:-30}" > /dev/null
cmake --build build-fuzz -j "$jobs"
ctest --test-dir build-fuzz --output-on-failure -j "$jobs"

echo "== the software 80-bit type on x86-64 (preset soft-extended), MPFR check included"
cmake --preset soft-extended > /dev/null
cmake --build --preset soft-extended -j "$jobs"
ctest --preset soft-extended -j "$jobs"

echo "== arm64, cross-compiled; the core's tests under qemu-aarch64 (preset arm64)"
cmake --preset arm64 > /dev/null
cmake --build --preset arm64 -j "$jobs" --target trelvana-batch core_tests batch_tests
ctest --preset arm64 -j "$jobs"

echo "== trelvana-batch: soft and arm64 against the x87 build, byte for byte"
cmake -S . -B build-soft-platform -DTRELVANA_SOFT_EXTENDED=ON -DTRELVANA_SOFT_PLATFORM_LOGEXP=ON \
  -DTRELVANA_GUI=OFF -DBUILD_TESTING=OFF > /dev/null
cmake --build build-soft-platform -j "$jobs" --target trelvana-batch
scripts/compare_builds.sh build/batch/trelvana-batch build-soft/batch/trelvana-batch \
  build-soft-platform/batch/trelvana-batch build-arm64/batch/trelvana-batch 100000
