#!/usr/bin/env bash
# The page's first paint as Lighthouse measures it (mobile preset, simulated
# slow network and CPU), beside a bare page and the floor (the bare page
# padded to the page's size on the wire) in the same run, served
# uncompressed and compressed (web/bench/lighthouse.mjs). Needs the web preset
# built (cmake --workflow --preset web) and web/node_modules
# (scripts/install-deps.sh web).
#   bench/web_lighthouse.sh [BUILD_DIR]     (default build-web; RUNS=3, REPORTS=DIR)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-web}
cd "$root/web/bench"
node lighthouse.mjs "$build/site"
