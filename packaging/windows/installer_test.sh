#!/usr/bin/env bash
# The per-user installer, silently (/S) into a fresh folder: the program and
# the licences are there, listed under the installed programs with the
# release's version, the installed program computes, the window has its
# Start-menu entry; then the uninstaller, silently, leaves neither the
# folder, the entry nor the Start-menu entry behind. (wine's menu builder is
# off: it would copy the entry into the Linux desktop's menu.)
# Usage: installer_test.sh INSTALLER VERSION    (runs through $TRELVANA_LAUNCHER)
set -euo pipefail
installer=$1 version=$2
read -r -a wine <<< "${TRELVANA_LAUNCHER:?set to the emulator and its words}"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Trelvana'
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
dir=$base/Trelvana
backslash='\'
target="Z:${dir//\//$backslash}"
fail() { echo "FAIL: $*"; exit 1; }

"${wine[@]}" "$installer" /S "/D=$target" || fail "the installer ended with status $?"
for f in Trelvana.exe trelvana-batch.exe LICENSE.txt FONTS-LICENSE.txt uninstall.exe; do
  [ -f "$dir/$f" ] || fail "$f is not in the folder installed to: $(ls "$dir" 2>&1)"
done
listed=$("${wine[@]}" reg query "$key" /v DisplayVersion 2>&1) || fail "no entry $key: $listed"
[[ $listed == *"$version"* ]] || fail "the entry's DisplayVersion is not $version: $listed"
got=$(printf '10\t1\tcm\t1\tcm\tuH\n' | "${wine[@]}" "$dir/trelvana-batch.exe" --decimal-mark .)
[ "$got" = $'RESULT\t0.679445970968746' ] || fail "the installed program printed '$got'"
# The window's Start-menu entry, the user's own.
prefix=$(printf '%s\n' "${wine[@]}" | sed -n 's/^WINEPREFIX=//p')
link=$(find "$prefix/drive_c/users" -path '*/Start Menu/Programs/Trelvana.lnk' 2>/dev/null | head -n1)
[ -n "$link" ] || fail "no Start-menu entry Trelvana.lnk in the user's Start menu"
grep -qa 'Trelvana.exe' "$link" || fail "the Start-menu entry $link does not name Trelvana.exe"
echo "installed into $target, listed as version $version, computes, in the Start menu"

# The uninstaller copies itself away and returns at once: wait for it.
"${wine[@]}" "$dir/uninstall.exe" /S || fail "the uninstaller ended with status $?"
for _ in $(seq 1 60); do
  [ -e "$dir" ] || break
  sleep 0.5
done
[ ! -e "$dir" ] || fail "the folder is still there after 30 s: $(ls -A "$dir")"
if left=$("${wine[@]}" reg query "$key" 2>&1); then fail "the entry is still there: $left"; fi
[ ! -e "$link" ] || fail "the Start-menu entry $link is still there"
echo "uninstalled: no folder, no entry"
