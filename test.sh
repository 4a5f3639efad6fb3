#!/usr/bin/env bash
# Builds Trelvana and runs every test: the unit and GUI tests, the same unit
# tests under AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzzers
# for a bounded time. Installs what it needs first (Debian 12).
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)

scripts/install-deps.sh test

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
