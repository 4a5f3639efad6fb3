#!/usr/bin/env bash
# The browser page's error box after a paste of a text that is no number, by
# the text's size, beside the browser's own floor from the same rounds
# (web/bench/paste_box.mjs says how). Needs the web preset built
# (cmake --workflow --preset web). The desktop's figures: bench/paste_box.sh.
#   bench/web_paste_box.sh [BUILD_DIR [ROUNDS [SIZE...]]]   (default build-web, 3)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-web}
shift $(( $# < 1 ? $# : 1 ))
node "$root/web/bench/paste_box.mjs" "$build/site" "$@"
