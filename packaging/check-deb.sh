#!/usr/bin/env bash
# Checks of the Debian packages that packaging/build-deb.sh left beside DEB
# (the .dsc, the .deb, its -dbgsym package, the .changes), one at a time:
#   check-deb.sh CHECK DEB SOURCE_DIR
#   CHECK: contents release lintian appstream appstream-optional desktop icons
#          command settings reproducible
# Exit status 77 means the check's tool is not installed (CTest: skipped).
set -euo pipefail
check=$1
deb=$2
src=$3
[ -f "$deb" ] || { echo "no package $deb: build it first (cmake --workflow --preset package)" >&2; exit 1; }
out=$(cd "$(dirname "$deb")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"
need() { command -v "$1" > /dev/null || { echo "$1 is not installed; skipping" >&2; exit 77; }; }
fail() { echo "FAIL: $*" >&2; exit 1; }
version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg-deb -f "$deb" Architecture)

case $check in
contents)
  dpkg-deb -c "$deb" > "$work/list"
  cat "$work/list"
  for path in usr/bin/Trelvana usr/bin/trelvana-batch \
      usr/share/applications/trelvana.desktop \
      usr/share/icons/hicolor/{16x16,24x24,32x32,48x48,64x64,128x128,256x256}/apps/trelvana.png \
      usr/share/icons/hicolor/scalable/apps/trelvana.svg usr/share/pixmaps/trelvana.xpm \
      usr/share/man/man1/Trelvana.1.gz usr/share/man/man1/trelvana-batch.1.gz \
      usr/share/doc/trelvana/copyright usr/share/doc/trelvana/changelog.gz usr/share/doc/trelvana/NEWS.gz \
      usr/share/doc/trelvana/examples/coils.tsv; do
    grep -q " \./$path\$" "$work/list" || fail "$path is not in the package"
  done
  # The lower-case command and its manual page are links to the window's.
  for link in usr/bin/trelvana:Trelvana usr/share/man/man1/trelvana.1.gz:Trelvana.1.gz; do
    grep -q " \./${link%%:*} -> ${link#*:}\$" "$work/list" || fail "${link%%:*} is no link to ${link#*:}"
  done
  # The source package and the debug symbols of both programs beside it.
  for f in "trelvana_$version.dsc" "trelvana_$version.tar.xz" "trelvana_${version}_$arch.changes"; do
    [ -f "$out/$f" ] || fail "$f is not beside the package"
  done
  dbgsym=$out/trelvana-dbgsym_${version}_$arch.deb
  [ -f "$dbgsym" ] || fail "no debug symbols package $(basename "$dbgsym")"
  dpkg-deb -c "$dbgsym" > "$work/dbgsym-list"
  for exe in Trelvana trelvana-batch; do
    bin=$work/root/usr/bin/$exe
    # Whole outputs first: grep -q stops reading, and pipefail would count that.
    readelf -hnSlW -d --dyn-syms "$bin" > "$work/elf"
    id=$(awk '/Build ID: / { print $NF }' "$work/elf")
    [ -n "$id" ] || fail "usr/bin/$exe has no build id"
    grep -q " \./usr/lib/debug/\.build-id/${id:0:2}/${id:2}\.debug\$" "$work/dbgsym-list" ||
      fail "$(basename "$dbgsym") has no symbols for usr/bin/$exe (build id $id)"
    ! grep -q '\.debug_info' "$work/elf" || fail "usr/bin/$exe is not stripped"
    # hardening=+all: PIE, relro with bind-now, the stack protector, fortify.
    grep -q 'Type: *DYN' "$work/elf" || fail "usr/bin/$exe is no PIE"
    grep -q GNU_RELRO "$work/elf" || fail "usr/bin/$exe has no relro"
    grep -q 'FLAGS.*\bNOW\b' "$work/elf" || fail "usr/bin/$exe is not bound at start (bind-now)"
    grep -q '__stack_chk_fail' "$work/elf" || fail "usr/bin/$exe has no stack protector"
    grep -q '__[a-z_]*_chk@' "$work/elf" || fail "usr/bin/$exe calls no fortified function"
  done
  ls "$work"/root/usr/share/metainfo/*.metainfo.xml > /dev/null || fail "no AppStream metadata in /usr/share/metainfo"
  awk '$2 != "root/root" { print; bad = 1 } END { exit bad }' "$work/list" || fail "files not owned by root"
  # Manual pages compressed without a name or time stamp (gzip -n).
  for page in "$work"/root/usr/share/man/man1/*.gz; do
    [ "$(od -An -tu4 -j4 -N4 "$page" | tr -d ' ')" = 0 ] || fail "$page carries a time stamp"
    zcat "$page" > "$work/page"
    grep -q '^\.TH' "$work/page" || fail "$page is no manual page"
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
  [ "$version" = "$(basename "$deb" | cut -d_ -f2)" ] || fail "version differs from the file name"
  ;;
release)
  # A tag-ready release: one version and one date in debian/changelog (the
  # package), NEWS and the AppStream release, a distribution that is no
  # UNRELEASED, and the copyright file saying what LICENSE says.
  changelog=$src/debian/changelog
  [ "$(dpkg-parsechangelog -l "$changelog" -S Version)" = "$version" ] || fail "debian/changelog's version is not $version"
  dist=$(dpkg-parsechangelog -l "$changelog" -S Distribution)
  [ "$dist" != UNRELEASED ] || fail "debian/changelog's latest entry is UNRELEASED"
  date=$(date -u -d "@$(dpkg-parsechangelog -l "$changelog" -S Timestamp)" +%F)
  [ "$(head -n1 "$src/NEWS")" = "Trelvana $version ($date)" ] ||
    fail "NEWS begins '$(head -n1 "$src/NEWS")', want 'Trelvana $version ($date)'"
  metainfo=$(ls "$work"/root/usr/share/metainfo/*.metainfo.xml)
  grep -q "<release version=\"$version\" date=\"$date\">" "$metainfo" || fail "no AppStream release $version of $date"
  # NEWS's first sentence, as a paragraph of the release's description.
  first=$(sed -n '4,/\./p' "$src/NEWS" | tr '\n' ' ' | sed 's/\. .*/./; s/ *$//')
  grep -qF "<p>$first" "$metainfo" || fail "the AppStream release does not describe the release as NEWS does ('$first')"
  # One maintainer in the .dsc, the .deb and the .changes.
  maint=$(dpkg-deb -f "$deb" Maintainer)
  for f in "trelvana_$version.dsc" "trelvana_${version}_$arch.changes"; do
    got=$(sed -n 's/^Maintainer: //p' "$out/$f")
    [ "$got" = "$maint" ] || fail "$f names the maintainer '$got', the .deb '$maint'"
  done
  holder=$(sed -n 's/^Copyright (c) //p' "$src/LICENSE")
  grep -qx "Copyright: $holder" "$work/root/usr/share/doc/trelvana/copyright" || fail "the copyright file does not name '$holder'"
  # The stand-alone paragraph "License: Expat", its continuation lines.
  awk 'BEGIN { RS = "" } /^License: Expat\n/' "$work/root/usr/share/doc/trelvana/copyright" |
    sed '1d; s/^ //; s/^\.$//' > "$work/licence"
  sed -n '/^Permission is hereby granted/,$p' "$src/LICENSE" | diff -u - "$work/licence" ||
    fail "debian/copyright's Expat text differs from LICENSE's"
  echo "release $version of $date ($dist), maintainer $maint"
  ;;
lintian)
  need lintian
  # The whole upload: the source package, both binary packages, the
  # buildinfo. Errors and warnings fail the check; the rest is printed for
  # the reader.
  lintian --display-info --pedantic --tag-display-limit 0 "$out/trelvana_${version}_$arch.changes" |
    tee "$work/lintian" || true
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
command)
  # 'trelvana' opens the window as 'Trelvana' does, and the application
  # title stays Trelvana: the taskbar's name and the error box's caption.
  need Xvfb
  need openbox
  need xdotool
  need xprop
  [ "$(readlink "$work/root/usr/bin/trelvana")" = Trelvana ] || fail "usr/bin/trelvana is no link to Trelvana"
  # On the X tests' own server with a window manager; xserver.sh reads the
  # design's title into $title and ends what it started.
  cat > "$work/window.sh" <<'EOF'
set -euo pipefail
exe=$2
. "$1/tests/x11/xserver.sh"
start_x
"$exe" > "$work/app.log" 2>&1 &
pids+=($!)
win=$(wait_window "$title" 60) || { cat "$work/app.log" >&2; exit 1; }
echo "mapped: $title"
xprop -id "$win" WM_ICON_NAME _NET_WM_ICON_NAME WM_CLASS
activate "$win"
xdotool type --delay 50 x
wait_window Trelvana 30 > /dev/null && echo "error box: Trelvana"
EOF
  bash "$work/window.sh" "$src" "$work/root/usr/bin/trelvana" | tee "$work/out" || fail "the window of 'trelvana' (above)"
  grep -q "^mapped: " "$work/out" || fail "'trelvana' showed no window"
  for prop in WM_ICON_NAME _NET_WM_ICON_NAME; do
    grep -q "^$prop.* = \"Trelvana\"\$" "$work/out" || fail "$prop is not the application title \"Trelvana\""
  done
  grep -qx "error box: Trelvana" "$work/out" || fail "no error box captioned \"Trelvana\" after typing a letter"
  # A dock pairs the window with its menu entry and icon by this class.
  wm_class=$(sed -n 's/^StartupWMClass=//p' "$src/app/trelvana.desktop")
  grep -q "^WM_CLASS.*, \"$wm_class\"\$" "$work/out" || fail "WM_CLASS of 'trelvana' is not the desktop entry's class \"$wm_class\": $(grep WM_CLASS "$work/out")"
  ;;
settings)
  # The configured maintainer and home page reach the copy dpkg-buildpackage
  # builds, as dpkg reads them (a stand-in dpkg-buildpackage builds nothing);
  # a maintainer that is no 'Name <address>' is refused.
  mkdir "$work/bin"
  printf '#!/bin/sh\nexit 0\n' > "$work/bin/dpkg-buildpackage"
  chmod +x "$work/bin/dpkg-buildpackage"
  maint='Ana & Ivo | Horvat <ana@trelvana.invalid>'
  home='https://trelvana.invalid/a?b=1&c=\2'
  PATH=$work/bin:$PATH TRELVANA_MAINTAINER=$maint TRELVANA_HOMEPAGE=$home \
    bash "$src/packaging/build-deb.sh" "$src" "$work/out" > /dev/null
  copy=$work/out/trelvana-$version
  [ "$(dpkg-parsechangelog -l "$copy/debian/changelog" -S Maintainer)" = "$maint" ] ||
    fail "the changelog's signature is '$(dpkg-parsechangelog -l "$copy/debian/changelog" -S Maintainer)', want '$maint'"
  got=$(sed -n 's/^Maintainer: //p' "$copy/debian/control")
  [ "$got" = "$maint" ] || fail "debian/control's Maintainer is '$got', want '$maint'"
  got=$(sed -n 's/^Homepage: //p' "$copy/debian/control")
  [ "$got" = "$home" ] || fail "debian/control's Homepage is '$got', want '$home'"
  [ "$(make -s -C "$copy" -f debian/rules -pn override_dh_auto_test 2> /dev/null | sed -n 's/^homepage := //p')" = "$home" ] ||
    fail "debian/rules does not read the home page from debian/control"
  # Older entries keep their own signatures.
  [ "$(grep -c '^ -- ' "$copy/debian/changelog")" = "$(grep -c '^ -- ' "$src/debian/changelog")" ] ||
    fail "the changelog's entries changed in number"
  if PATH=$work/bin:$PATH TRELVANA_MAINTAINER=ana@trelvana.invalid \
      bash "$src/packaging/build-deb.sh" "$src" "$work/out2" 2> "$work/err"; then
    fail "a maintainer without a name was taken"
  fi
  cat "$work/err"
  echo "maintainer '$maint' and home page '$home' reach the package's control file and changelog"
  ;;
reproducible)
  # The source package built again by dpkg-buildpackage in another folder
  # (a longer path), later, in another time zone, locale and umask: every
  # .deb must come out byte for byte the same.
  second=$out/../reproducible/a-second-build-folder-with-a-longer-name
  rm -rf "$out/../reproducible"
  mkdir -p "$second"
  second=$(cd "$second" && pwd)
  dpkg-source -x "$out/trelvana_$version.dsc" "$second/trelvana-$version" > /dev/null
  locale=C.UTF-8
  locale -a > "$work/locales" 2> /dev/null || true
  grep -qix hr_HR.utf8 "$work/locales" && locale=hr_HR.UTF-8
  (cd "$second/trelvana-$version" && umask 0002 &&
    TZ=Pacific/Kiritimati LC_ALL=$locale DEB_BUILD_OPTIONS="parallel=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" \
      dpkg-buildpackage -us -uc -b) > "$second/build.log" 2>&1 ||
    { tail -n 30 "$second/build.log" >&2; fail "the second build failed (log in $second/build.log)"; }
  differ=0
  for first in "$out"/*.deb; do
    name=$(basename "$first")
    [ -f "$second/$name" ] || fail "the second build made no $name"
    if cmp -s "$first" "$second/$name"; then
      echo "$name: identical, sha256 $(sha256sum < "$first" | cut -c1-64)"
      continue
    fi
    differ=1
    echo "$name differs:" >&2
    if command -v diffoscope > /dev/null; then
      diffoscope "$first" "$second/$name" >&2 || true
    else
      # Which files differ, and where: offsets in hex and decimal.
      mkdir -p "$work/a" "$work/b"
      dpkg-deb -R "$first" "$work/a/$name"
      dpkg-deb -R "$second/$name" "$work/b/$name"
      { diff -rq --no-dereference "$work/a/$name" "$work/b/$name" || true; } > "$work/differ"
      grep -v '^Files ' "$work/differ" >&2 || true
      while read -r _ a _ b _; do
        [ -f "$a" ] || continue
        echo "  ${a#"$work/a/"}" >&2
        { cmp -l "$a" "$b" || true; } | head -n 5 | while read -r off x y; do
          printf '    byte 0x%x (%d): 0x%02x (%d) against 0x%02x (%d)\n' $((off - 1)) $((off - 1)) \
            $((8#$x)) $((8#$x)) $((8#$y)) $((8#$y)) >&2
        done
      done < "$work/differ"
      cmp "$first" "$second/$name" >&2 || true
    fi
  done
  [ $differ = 0 ] || fail "two builds of the same source differ (the second in $second)"
  rm -rf "$out/../reproducible"
  ;;
*) echo "unknown check $check" >&2; exit 2 ;;
esac
