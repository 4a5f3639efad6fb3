#!/usr/bin/env bash
# Checks of the Debian package, one at a time:
#   check-deb.sh contents|lintian|appstream|desktop|icons DEB SOURCE_DIR
# Exit status 77 means the check's tool is not installed (CTest: skipped).
set -euo pipefail
check=$1
deb=$2
src=$3
[ -f "$deb" ] || { echo "no package $deb: build it first (cpack --preset package)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"
need() { command -v "$1" > /dev/null || { echo "$1 is not installed; skipping" >&2; exit 77; }; }
fail() { echo "FAIL: $*" >&2; exit 1; }

case $check in
contents)
  dpkg-deb -c "$deb" > "$work/list"
  cat "$work/list"
  for path in usr/bin/Trelvana usr/bin/trelvana-batch \
      usr/share/applications/trelvana.desktop \
      usr/share/icons/hicolor/{32x32,64x64,96x96,128x128,256x256}/apps/trelvana.png \
      usr/share/man/man1/Trelvana.1.gz usr/share/man/man1/trelvana-batch.1.gz \
      usr/share/doc/trelvana/copyright usr/share/doc/trelvana/changelog.gz; do
    grep -q " \./$path\$" "$work/list" || fail "$path is not in the package"
  done
  ls "$work"/root/usr/share/metainfo/*.metainfo.xml > /dev/null || fail "no AppStream metadata in /usr/share/metainfo"
  awk '$2 != "root/root" { print; bad = 1 } END { exit bad }' "$work/list" || fail "files not owned by root"
  # Manual pages compressed without a name or time stamp (gzip -n).
  for page in "$work"/root/usr/share/man/man1/*.gz; do
    [ "$(od -An -tu4 -j4 -N4 "$page" | tr -d ' ')" = 0 ] || fail "$page carries a time stamp"
    zcat "$page" | grep -q '^\.TH' || fail "$page is no manual page"
  done
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "Depends: $depends"
  for p in fonts-liberation fonts-dejavu-core qt6-qpa-plugins libqt6widgets6 libc6 libstdc++6; do
    [[ ", $depends," == *", $p"[\ ,]* ]] || fail "Depends does not name $p"
  done
  [[ ", $depends," != *", qt6-translations-l10n"[\ ,]* ]] || fail "Depends names qt6-translations-l10n (a recommendation)"
  recommends=$(dpkg-deb -f "$deb" Recommends)
  echo "Recommends: $recommends"
  [[ ", $recommends," == *", qt6-translations-l10n"[\ ,]* ]] || fail "Recommends does not name qt6-translations-l10n"
  [[ "$depends" != *-dev* ]] || fail "Depends names a development package"
  [ "$(dpkg-deb -f "$deb" Version)" = "$(basename "$deb" | cut -d_ -f2)" ] || fail "version differs from the file name"
  ;;
lintian)
  need lintian
  # Errors and warnings fail the check; the rest is printed for the reader.
  lintian --display-info --pedantic --no-tag-display-limit "$deb" | tee "$work/lintian" || true
  ! grep -q '^[EW]:' "$work/lintian" || fail "lintian reports errors or warnings"
  ;;
appstream)
  need appstreamcli
  # --no-net: the screenshot and the home page are not fetched.
  appstreamcli validate --pedantic --no-net --explain "$work"/root/usr/share/metainfo/*.metainfo.xml
  appstreamcli validate-tree --no-net "$work/root"
  ;;
desktop)
  need desktop-file-validate
  out=$(desktop-file-validate "$work/root/usr/share/applications/trelvana.desktop" 2>&1) || fail "$out"
  [ -z "$out" ] || fail "$out"
  exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$work/root/usr/share/applications/trelvana.desktop")
  [ -x "$work/root/usr/bin/$exec_name" ] || fail "the menu entry runs '$exec_name', which the package does not install in /usr/bin"
  # The window speaks Serbo-Croatian: so does its menu entry.
  for key in Name GenericName Comment; do
    for lang in hr sr@latin bs; do
      grep -q "^$key\[$lang\]=." "$work/root/usr/share/applications/trelvana.desktop" ||
        fail "trelvana.desktop has no $key[$lang]"
    done
  done
  echo "trelvana.desktop is valid and runs /usr/bin/$exec_name"
  ;;
icons)
  need python3
  python3 "$src/packaging/icons.py" check "$src/app/ui/trelvana.png" "$work"/root/usr/share/icons/hicolor/*/apps/trelvana.png
  ;;
*) echo "unknown check $check" >&2; exit 2 ;;
esac
