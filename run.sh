#!/usr/bin/env bash
# Builds Trelvana and starts it. Installs what it needs first (Debian 12).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh run
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build -j "$(nproc)" --target Trelvana trelvana-batch
exec build/app/Trelvana
