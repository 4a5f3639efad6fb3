#!/usr/bin/env bash
# Checks of the Debian package, one at a time:
#   check-deb.sh contents|lintian|appstream|appstream-optional|desktop|icons DEB SOURCE_DIR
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
      usr/share/icons/hicolor/{16x16,24x24,32x32,48x48,64x64,128x128,256x256}/apps/trelvana.png \
      usr/share/icons/hicolor/scalable/apps/trelvana.svg \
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
appstream-optional)
  # The same metadata with every optional address set, as a publisher would.
  need appstreamcli
  installed=$(ls "$work"/root/usr/share/metainfo/*.metainfo.xml)
  cmake -DTRELVANA_METAINFO_OUT="$work/optional.metainfo.xml" \
    -DTRELVANA_APPSTREAM_ID="$(sed -n 's|.*<id>\(.*\)</id>.*|\1|p' "$installed")" \
    -DPROJECT_VERSION="$(dpkg-deb -f "$deb" Version)" \
    -DTRELVANA_RELEASE_DATE="$(sed -n 's|.*<release [^>]*date="\([^"]*\)".*|\1|p' "$installed")" \
    -DTRELVANA_COPYRIGHT="2026 The Trelvana authors" \
    -DTRELVANA_HOMEPAGE="https://trelvana.invalid/" \
    -DTRELVANA_BUGTRACKER_URL="https://trelvana.invalid/issues?state=open&sort=new" \
    -DTRELVANA_SCREENSHOT_URL="https://trelvana.invalid/trelvana.png" \
    -P "$src/packaging/metainfo.cmake"
  grep -q '<url type="homepage">' "$work/optional.metainfo.xml" || fail "no home page in the metadata"
  grep -q '<screenshot ' "$work/optional.metainfo.xml" || fail "no screenshot in the metadata"
  appstreamcli validate --pedantic --no-net --explain "$work/optional.metainfo.xml"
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
  need identify
  need convert
  need rsvg-convert
  icons=$work/root/usr/share/icons/hicolor
  rsvg-convert "$icons/scalable/apps/trelvana.svg" > /dev/null || fail "the scalable icon does not render"
  # The renderings shown on a light and a dark panel, at their own size and
  # magnified four times, for a reader to look at.
  artifacts=$(dirname "$deb")/artifacts/icons
  mkdir -p "$artifacts"
  for size in 16 24 32 48 64 128 256; do
    png=$icons/${size}x${size}/apps/trelvana.png
    read -r w h channels colours <<< "$(identify -format '%w %h %[channels] %k' "$png")"
    [ "$w $h" = "$size $size" ] || fail "$png is $w x $h"
    [[ $channels == *a ]] || fail "$png has no alpha channel ($channels)"
    # A blow-up of the 32 x 32 design has its handful of colours; a rendering
    # of the shapes has the shades of its edges.
    [ "$size" -lt 48 ] || [ "$colours" -gt 32 ] || fail "$png has only $colours colours: not rendered from the shapes"
    for panel in light:#f6f5f4 dark:#2b2b2b; do
      convert -size $((size * 5 + 12))x$((size * 4 + 8)) "xc:${panel#*:}" \
        "$png" -geometry +4+4 -composite \
        \( "$png" -filter point -resize 400% \) -geometry +$((size + 8))+4 -composite \
        "$artifacts/${size}-${panel%%:*}.png"
    done
  done
  echo "icons at every size; on light and dark panels in $artifacts"
  ;;
*) echo "unknown check $check" >&2; exit 2 ;;
esac
