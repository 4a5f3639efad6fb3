#!/usr/bin/env bash
# The per-user installer, silently (/S) into a fresh folder: the program and
# the licence are there, listed under the installed programs with the
# release's version, the installed program computes; then the uninstaller,
# silently, leaves neither the folder nor the entry behind.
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
for f in trelvana-batch.exe LICENSE.txt uninstall.exe; do
  [ -f "$dir/$f" ] || fail "$f is not in the folder installed to: $(ls "$dir" 2>&1)"
done
listed=$("${wine[@]}" reg query "$key" /v DisplayVersion 2>&1) || fail "no entry $key: $listed"
[[ $listed == *"$version"* ]] || fail "the entry's DisplayVersion is not $version: $listed"
got=$(printf '10\t1\tcm\t1\tcm\tuH\n' | "${wine[@]}" "$dir/trelvana-batch.exe" --decimal-mark .)
[ "$got" = $'RESULT\t0.679445970968746' ] || fail "the installed program printed '$got'"
echo "installed into $target, listed as version $version, computes"

# The uninstaller copies itself away and returns at once: wait for it.
"${wine[@]}" "$dir/uninstall.exe" /S || fail "the uninstaller ended with status $?"
for _ in $(seq 1 60); do
  [ -e "$dir" ] || break
  sleep 0.5
done
[ ! -e "$dir" ] || fail "the folder is still there after 30 s: $(ls -A "$dir")"
if left=$("${wine[@]}" reg query "$key" 2>&1); then fail "the entry is still there: $left"; fi
echo "uninstalled: no folder, no entry"
