#!/usr/bin/env bash
# Every design text readable (4.5:1 against what is drawn behind it, measured
# in a screenshot of the real executable) in each colour scheme a Debian
# desktop gives: Qt's default, Qt's GTK platform theme with the light and
# the dark Adwaita (chosen by GNOME as the desktop and by name), qt6ct with
# its dark scheme, and a dark palette handed to Qt by a platform theme that
# sets only colours (qt6ct's "darker" palette as well, without its style).
# Under the GTK platform theme the window keeps the theme (its fonts and
# scaling): Qt's GTK theme plug-in must be the one loaded.
#   colour_schemes_test.sh TRELVANA_EXECUTABLE ARTIFACT_DIR
set -uo pipefail
exe=$1
artifacts=$2
here=$(dirname "$0")
ui=$here/../../app/ui/Unit1.ui
mkdir -p "$artifacts"
. "$here/xserver.sh"
plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
for theme in libqgtk3.so libqt6ct.so; do
  [ -e "$plugins/platformthemes/$theme" ] || { echo "FAIL: $plugins/platformthemes/$theme is missing (scripts/install-deps.sh test installs qt6-gtk-platformtheme and qt6ct)"; exit 1; }
done
start_xvfb || exit 1
export DISPLAY=$xdisplay
# qt6ct reads its settings from the user's configuration folder.
mkdir -p "$work/config/qt6ct"
printf '[Appearance]\ncolor_scheme_path=/usr/share/qt6ct/colors/darker.conf\ncustom_palette=true\nstyle=Fusion\n' \
  > "$work/config/qt6ct/qt6ct.conf"

failed=0
# name | environment
cases=(
  "default|"
  "GTK light|QT_QPA_PLATFORMTHEME=gtk3"
  "GNOME, Adwaita dark|XDG_CURRENT_DESKTOP=GNOME GTK_THEME=Adwaita:dark"
  "GTK platform theme, Adwaita dark|QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark"
  "qt6ct, darker|QT_QPA_PLATFORMTHEME=qt6ct XDG_CONFIG_HOME=$work/config"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name assignment <<< "$c"
  file=$artifacts/scheme-$(tr -c 'a-zA-Z0-9\n' - <<< "$name" | tr -s -).png
  env -u XDG_CURRENT_DESKTOP -u GTK_THEME -u QT_QPA_PLATFORMTHEME -u XDG_CONFIG_HOME $assignment \
    "$exe" > "$work/app.log" 2>&1 &
  app=$!
  if ! win=$(wait_window "$title" 30); then
    echo "FAIL: $name: no window; the program's output:"; show_log "$work/app.log"; failed=1; kill "$app" 2>/dev/null; continue
  fi
  # A result in the field beside the zero: the fields' own text as well.
  xdotool windowfocus --sync "$win"
  xdotool type --delay 30 "10"; xdotool key Tab; xdotool type --delay 30 "1"; xdotool key Tab; xdotool type --delay 30 "1"
  sleep 0.5
  import -window "$win" "$file"
  if [[ "$assignment" == *gtk3* || "$assignment" == *GNOME* ]] && ! grep -q "/libqgtk3.so" "/proc/$app/maps"; then
    echo "FAIL: $name: Qt's GTK platform theme is not loaded"; failed=1
  fi
  kill "$app"; wait "$app" 2>/dev/null
  if out=$(python3 "$here/contrast.py" "$ui" "$file"); then
    echo "ok: $name: every text reads ($file)"
  else
    echo "FAIL: $name ($file):"; failed=1
  fi
  sed 's/^/    /' <<< "$out"
done
exit $failed
