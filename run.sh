#!/usr/bin/env bash
# Builds Trelvana and starts it. Installs what building and running need
# first (Debian 12); ./test.sh installs what testing needs on top. The
# preset is configured --fresh: no earlier cache decides what is built.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh run
cmake --preset run --fresh > /dev/null
cmake --build --preset run -j "$(nproc)"
exec build-run/app/Trelvana
