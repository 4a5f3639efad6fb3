#!/usr/bin/env bash
# The browser page's speed in Debian's Chromium, each figure beside a
# baseline from the same run (web/bench/page_bench.mjs says which). Needs the
# web preset built (cmake --workflow --preset web).
#   bench/web_page.sh [BUILD_DIR]     (default build-web)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-web}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The native baseline: the page's C interface over the soft-extended core,
# compiled as that build compiles (RelWithDebInfo).
g++ -O2 -g -std=c++20 -ffp-contract=off -fno-fast-math -DTRELVANA_SOFT_EXTENDED=1 -I"$root/core/include" -I"$root/core/platform/soft-x86-64" -I"$root/core/platform/int-x86-64" \
  "$root/web/api.cpp" "$root/web/bench/native_recalc.cpp" "$build/reference-soft/core/libtrelvana_core.a" \
  -o "$work/native_recalc"
REALISTIC_SHARE=1 "$root/scripts/generate_cases.sh" 20000 7 > "$work/cases.tsv"
node "$root/web/bench/page_bench.mjs" "$build/site" "$work/cases.tsv" "$work/native_recalc"
