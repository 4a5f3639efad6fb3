#!/usr/bin/env bash
# The Linux x87 trelvana-batch and logexp_bits that the Windows build is held
# against, linked into OUT_DIR. Taken from the dev build (DEV_DIR, build/)
# when that is an x87 build of this source tree, as ./test.sh has made it in
# an earlier stage: only what changed since is rebuilt there. Otherwise built
# with the host's compiler in a tree of their own (HOST_DIR, kept between
# runs), so the windows preset also works alone.
# Usage: linux_build.sh SOURCE_DIR DEV_DIR HOST_DIR OUT_DIR
set -euo pipefail
source_dir=$1 dev_dir=$2 host_dir=$3 out_dir=$4

# An x87 build of this tree with its tests (logexp_bits is one of them):
# configured here, for this processor (no toolchain file), the
# representation the x86-64 default or the x87 unit.
is_x87_build() {  # cache
  [ -f "$1" ] || return 1
  grep -qx "CMAKE_HOME_DIRECTORY:INTERNAL=$source_dir" "$1" &&
    grep -qx 'BUILD_TESTING:BOOL=ON' "$1" &&
    grep -qE '^TRELVANA_SOFT_EXTENDED:[A-Z]+=(AUTO|OFF)$' "$1" &&
    ! grep -qE '^CMAKE_TOOLCHAIN_FILE:[A-Z]+=.' "$1" &&
    [ "$(uname -m)" = x86_64 ]
}

if is_x87_build "$dev_dir/CMakeCache.txt"; then
  tree=$dev_dir
  echo "the Linux x87 build: $dev_dir (the dev build), brought up to date"
else
  tree=$host_dir
  echo "the Linux x87 build: $host_dir, configured here (no dev build in $dev_dir)"
  cmake -S "$source_dir" -B "$host_dir" -G 'Unix Makefiles' -DCMAKE_CXX_COMPILER=g++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRELVANA_GUI=OFF -DBUILD_TESTING=ON -DTRELVANA_SOFT_EXTENDED=OFF \
    > "$host_dir.log"
fi
cmake --build "$tree" --target trelvana-batch logexp_bits -j2 >> "$host_dir.log"
mkdir -p "$out_dir"
ln -sf "$tree/batch/trelvana-batch" "$out_dir/trelvana-batch"
ln -sf "$tree/tests/logexp_bits" "$out_dir/logexp_bits"
