#!/usr/bin/env bash
# Every way of starting without a usable display ends the same: one line on
# standard error that names what was tried and asks for a graphical session,
# and exit status 1 (never an abort).
#   no_display_test.sh TRELVANA_EXECUTABLE
set -uo pipefail
exe=$1
. "$(dirname "$0")/xserver.sh"
# A display number with no server behind it.
n=$(unused_display) || exit 1
failed=0
# name | environment | what the line must name
cases=(
  "no server on DISPLAY|DISPLAY=:$n|DISPLAY=:$n"
  "WAYLAND_DISPLAY only, no compositor|WAYLAND_DISPLAY=wayland-trelvana-none|WAYLAND_DISPLAY=wayland-trelvana-none"
  "platform not installed|QT_QPA_PLATFORM=nonexistent|QT_QPA_PLATFORM=nonexistent"
  "no display variable at all||DISPLAY and WAYLAND_DISPLAY are not set"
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
  grep -qF -- "$expect" "$work/err" || problems+=("the line does not name '$expect'")
  grep -q "graphical session" "$work/err" || problems+=("the line does not ask for a graphical session")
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
