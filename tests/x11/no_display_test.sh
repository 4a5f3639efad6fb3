#!/usr/bin/env bash
# Every way of starting without a usable display ends with one line on
# standard error that says what happened, and exit status 1 (never an abort
# or a core file): no display to open names what was tried and asks for a
# graphical session; a platform plug-in Qt does not have is named, with the
# ones it has.
#   no_display_test.sh TRELVANA_EXECUTABLE
set -uo pipefail
exe=$1
. "$(dirname "$0")/xserver.sh"
# A display number with no server behind it.
n=$(unused_display) || exit 1
session="it needs a graphical session: start it from a desktop, or over ssh -X."
plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)/platforms
# Without Qt's Wayland plug-in (Debian's qt6-wayland) QT_QPA_PLATFORM=wayland
# is a missing plug-in; with it, a display that is not there.
if ls "$plugins"/libqwayland* > /dev/null 2>&1; then
  wayland="Trelvana: cannot open a window (tried QT_QPA_PLATFORM=wayland); $session"
else
  wayland="Trelvana: cannot open a window: Qt's platform plug-in \"wayland\" is not installed (tried QT_QPA_PLATFORM=wayland); installed: *xcb*."
fi
failed=0
# name | environment | the line (a shell pattern)
cases=(
  "no server on DISPLAY|DISPLAY=:$n|Trelvana: cannot open a window (tried DISPLAY=:$n); $session"
  "WAYLAND_DISPLAY only, no compositor|WAYLAND_DISPLAY=wayland-trelvana-none|Trelvana: cannot open a window (tried WAYLAND_DISPLAY=wayland-trelvana-none); $session"
  "the X11 plug-in chosen, no DISPLAY|QT_QPA_PLATFORM=xcb|Trelvana: cannot open a window (tried QT_QPA_PLATFORM=xcb); $session"
  "no display variable at all||Trelvana: cannot open a window (DISPLAY and WAYLAND_DISPLAY are not set); $session"
  "a platform plug-in that does not exist|QT_QPA_PLATFORM=nonexistent|Trelvana: cannot open a window: Qt's platform plug-in \"nonexistent\" is not installed (tried QT_QPA_PLATFORM=nonexistent); installed: *xcb*."
  "two, neither there|QT_QPA_PLATFORM=nonexistent;neither|Trelvana: cannot open a window: Qt's platform plug-ins \"nonexistent\", \"neither\" are not installed (tried QT_QPA_PLATFORM=nonexistent;neither); installed: *xcb*."
  "the Wayland plug-in chosen|QT_QPA_PLATFORM=wayland|$wayland"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name assignment expect <<< "$c"
  status=0
  (cd "$work" && ulimit -c unlimited 2>/dev/null
   exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE \
     XDG_RUNTIME_DIR="$work/runtime" LC_ALL=C $assignment "$exe") > "$work/out" 2> "$work/err" || status=$?
  problems=()
  [ "$status" = 1 ] || problems+=("exit status $status, want 1")
  [ "$(wc -l < "$work/err")" = 1 ] || problems+=("$(wc -l < "$work/err") lines on standard error, want 1")
  # shellcheck disable=SC2053  # the expected line is a pattern
  [[ "$(head -n1 "$work/err")" == $expect ]] || problems+=("the line is not: $expect")
  grep -qi "reinstall" "$work/err" && problems+=("the line speaks of reinstalling")
  ls "$work" | grep -q '^core' && problems+=("a core file was written")
  if [ ${#problems[@]} -eq 0 ]; then
    echo "ok: $name"
  else
    failed=$((failed + 1))
    echo "FAIL: $name: ${problems[*]}"
    echo "--- standard error:"; cat "$work/err"
  fi
  rm -f "$work"/core*
done
[ "$failed" = 0 ]
