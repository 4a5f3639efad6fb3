#!/usr/bin/env bash
# Builds the Debian source and binary packages exactly as
# `dpkg-buildpackage -us -uc` does in a clean clone, from a copy of the
# source tree's files (tracked and new ones, not those .gitignore names), so
# the tree itself gets no debian/ build files and nothing is written beside it:
#   build-deb.sh SOURCE_DIR OUT_DIR
# OUT_DIR is emptied and then holds trelvana-VERSION/ (the copy) and what
# dpkg-buildpackage leaves: the .dsc and .tar.xz, trelvana_VERSION_ARCH.deb,
# trelvana-dbgsym_VERSION_ARCH.deb, the .buildinfo and the .changes.
# Settings from the environment, each ignored when empty:
#   TRELVANA_MAINTAINER  'Name <address>': the copy's debian/control
#                        Maintainer and the signature of its latest changelog
#                        entry (the .dsc, the .deb and the .changes agree)
#   TRELVANA_HOMEPAGE    the copy's debian/control Homepage (debian/rules
#                        passes it on to the AppStream metadata)
#   TRELVANA_BUGTRACKER_URL TRELVANA_SCREENSHOT_URL TRELVANA_APPSTREAM_ID
#                        read by debian/rules
set -euo pipefail
src=$(cd "$1" && pwd)
out=$2
fail() { echo "build-deb: $*" >&2; exit 1; }

version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
copy=$out/trelvana-$version
rm -rf "$out"
mkdir -p "$copy"
out=$(cd "$out" && pwd)
copy=$out/trelvana-$version

git -C "$src" rev-parse --git-dir > /dev/null 2>&1 ||
  fail "$src is no git checkout: in an unpacked source package run dpkg-buildpackage -us -uc there instead"
# Files deleted in the working tree but not yet in the index are left out.
(cd "$src" && git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
  tar -c --null -T - -f -) | tar -x -C "$copy" -f -

if [ -n "${TRELVANA_MAINTAINER:-}" ]; then
  [[ $TRELVANA_MAINTAINER =~ ^[^\<\>]+\ \<[^\<\>@\ ]+@[^\<\>@\ ]+\>$ ]] ||
    fail "TRELVANA_MAINTAINER is '$TRELVANA_MAINTAINER'; want 'Name <address>'"
  # As a sed replacement: |, & and \ stand for themselves.
  m=$(printf '%s' "$TRELVANA_MAINTAINER" | sed 's/[|&\\]/\\&/g')
  sed -i "s|^Maintainer: .*|Maintainer: $m|" "$copy/debian/control"
  # Only the first signature: the latest release is the maintainer's.
  sed -i "0,/^ -- .*>  /s|^ -- .*>  | -- $m  |" "$copy/debian/changelog"
fi
if [ -n "${TRELVANA_HOMEPAGE:-}" ]; then
  sed -i "/^Standards-Version:/i Homepage: ${TRELVANA_HOMEPAGE//\\/\\\\}" "$copy/debian/control"
fi
export TRELVANA_BUGTRACKER_URL TRELVANA_SCREENSHOT_URL TRELVANA_APPSTREAM_ID

export DEB_BUILD_OPTIONS="parallel=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)} ${DEB_BUILD_OPTIONS:-}"
cd "$copy"
dpkg-buildpackage -us -uc
