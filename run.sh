#!/usr/bin/env bash
# Builds Trelvana and runs it. Installs what it needs first (Debian 12).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build -j "$(nproc)" --target trelvana-batch
echo "== trelvana-batch on examples/coils.tsv"
build/batch/trelvana-batch --decimal-mark . examples/coils.tsv || true
