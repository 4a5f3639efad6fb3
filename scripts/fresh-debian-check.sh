#!/usr/bin/env bash
# Proves the README's commands on a fresh, minimal Debian 12, not on a machine
# that already has things installed. For maintainers, before a release; it
# takes 15 minutes or more and needs root, debootstrap and the network.
#
#   scripts/fresh-debian-check.sh [options] DIR
#     --repo PATH|URL  clone this instead of the repository this script is in
#                      (a local path is cloned at its committed HEAD)
#     --mirror URL     instead of the first Debian mirror in this machine's
#                      apt sources
#     --stages LIST    comma-separated, in this order (default: all of them):
#                        run      ./run.sh's set-up and build on the minimal
#                                 system; prints the megabytes it installed
#                        test     ./test.sh
#                        web      scripts/install-deps.sh web, then the
#                                 browser page's workflow (cmake --workflow
#                                 --preset web): Debian's own nodejs
#                        package  cmake --workflow --preset package (the
#                                 source package and dpkg-buildpackage),
#                                 then apt-get install of the .deb on a
#                                 second fresh system, trelvana-batch's
#                                 digits, and the window from the menu
#                                 entry's command and from 'trelvana'
#     --keep           leave DIR in place (it is removed on success otherwise)
#
# DIR/base is the minimal system (debootstrap --variant=minbase, then git and
# ca-certificates), DIR/dev a copy where the repository is cloned and built,
# DIR/user a second copy where only the package is installed. /proc, /dev and
# /sys are mounted into each while it is used and unmounted on every exit.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
repo=$here
mirror=""
stages="run,test,web,package"
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --repo) repo=$2; shift 2 ;;
    --mirror) mirror=$2; shift 2 ;;
    --stages) stages=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    -*) echo "fresh-debian-check: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
[ $# -eq 1 ] || { sed -n '2,24s/^# \{0,1\}//p' "$0" >&2; exit 2; }
dir=$1

say() { printf '\n== fresh-debian-check: %s\n' "$*"; }
fail() { echo "fresh-debian-check: $*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || fail "needs root (debootstrap, chroot, mount); run it with sudo."
command -v debootstrap > /dev/null || fail "needs debootstrap: apt-get install debootstrap"
[ ! -e "$dir" ] || [ -z "$(ls -A "$dir" 2>/dev/null)" ] || fail "$dir exists and is not empty; give a new directory."

# The first Debian mirror with bookworm in this machine's apt sources, in
# one-line (.list) or deb822 (.sources) form.
find_mirror() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk '$1 == "deb" {
           i = 2; if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
           if ($(i + 1) == "bookworm") { print $i; exit }
         }' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # Stanzas are separated by blank lines; take URIs of one whose Suites
    # include bookworm itself and whose Types include deb.
    awk 'BEGIN { RS = ""; FS = "\n" }
         {
           uris = ""; suites = ""; types = ""; enabled = "yes"
           for (i = 1; i <= NF; i++) {
             if ($i ~ /^URIs:/) { uris = $i; sub(/^URIs:[ \t]*/, "", uris) }
             if ($i ~ /^Suites:/) { suites = " " $i " " }
             if ($i ~ /^Types:/) { types = " " $i " " }
             if ($i ~ /^Enabled:[ \t]*no/) enabled = "no"
           }
           if (enabled == "yes" && types ~ / deb / && suites ~ /[ \t]bookworm[ \t]/) {
             split(uris, u, /[ \t]+/); print u[1]; exit
           }
         }' "$f"
  done
}
if [ -z "$mirror" ]; then
  mirror=$(find_mirror | head -n1)
  [ -n "$mirror" ] || fail "no bookworm mirror in /etc/apt/sources.list{,.d}; give one with --mirror URL"
fi

mounted=()
mount_into() {  # root
  local m
  for m in proc sys dev dev/pts; do
    mkdir -p "$1/$m"
    case $m in
      proc) mount -t proc proc "$1/proc" ;;
      sys) mount -t sysfs sys "$1/sys" ;;
      dev) mount --bind /dev "$1/dev" ;;
      dev/pts) mount --bind /dev/pts "$1/dev/pts" ;;
    esac
    mounted=("$1/$m" "${mounted[@]}")
  done
}
unmount_all() {
  local m
  for m in "${mounted[@]}"; do umount -l "$m" 2>/dev/null || true; done
  mounted=()
}
finish() {
  local status=$?
  unmount_all
  if [ $status -eq 0 ] && [ $keep -eq 0 ]; then
    rm -rf --one-file-system "$dir"
  elif [ -d "$dir" ]; then
    echo "fresh-debian-check: the systems are left in $dir" >&2
  fi
  exit $status
}
trap finish EXIT
trap 'exit 130' INT TERM

in_root() {  # root command... ; a login-like environment, no host variables
  local root=$1; shift
  local extra=()
  # Certificates this host's node trusts beyond the system's (a network whose
  # proxy signs with its own authority): npm ci in the checks needs them too.
  [ -f "$root/root/extra-ca.crt" ] && extra=(NODE_EXTRA_CA_CERTS=/root/extra-ca.crt)
  chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "${extra[@]}" "$@"
}
# Megabytes of installed packages, by dpkg's own accounting.
installed_mb() {
  in_root "$1" dpkg-query -W -f='${db:Status-Abbrev} ${Installed-Size}\n' |
    awk '$1 == "ii" { kb += $2 } END { printf "%.0f", kb / 1024 }'
}
disk_mb() { du -sxm "$1" | cut -f1; }

mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
say "minimal Debian 12 from $mirror"
debootstrap --variant=minbase bookworm "$dir/base" "$mirror" > "$dir/debootstrap.log" 2>&1 ||
  { tail -n 20 "$dir/debootstrap.log" >&2; fail "debootstrap failed (log above, full log in $dir/debootstrap.log)"; }
cp /etc/resolv.conf "$dir/base/etc/resolv.conf"
if [ -n "${NODE_EXTRA_CA_CERTS:-}" ] && [ -f "$NODE_EXTRA_CA_CERTS" ]; then
  cp "$NODE_EXTRA_CA_CERTS" "$dir/base/root/extra-ca.crt"
fi
mount_into "$dir/base"
{ in_root "$dir/base" apt-get update -q &&
  DEBIAN_FRONTEND=noninteractive in_root "$dir/base" apt-get install -y -q --no-install-recommends git ca-certificates
} > "$dir/base.log" 2>&1 || { tail -n 20 "$dir/base.log" >&2; fail "could not install git in the minimal system (log in $dir/base.log)"; }
in_root "$dir/base" apt-get clean
unmount_all
echo "base system: $(installed_mb "$dir/base") MB of packages installed, $(disk_mb "$dir/base") MB on disk"

say "cloning the repository"
cp -a "$dir/base" "$dir/dev"
mount_into "$dir/dev"
if [ -d "$repo" ]; then
  # Clone the committed HEAD of a local repository (or worktree) through a
  # read-only view of its object store.
  head=$(git -C "$repo" rev-parse HEAD)
  common=$(cd "$repo" && cd "$(git rev-parse --git-common-dir)" && pwd)
  mkdir -p "$dir/dev/mnt/origin.git"
  mount --bind -o ro "$common" "$dir/dev/mnt/origin.git"
  mounted=("$dir/dev/mnt/origin.git" "${mounted[@]}")
  in_root "$dir/dev" git clone -q --no-checkout /mnt/origin.git /root/trelvana
  in_root "$dir/dev" git -C /root/trelvana checkout -q --detach "$head"
  umount "$dir/dev/mnt/origin.git"
  mounted=("${mounted[@]:1}")
else
  in_root "$dir/dev" git clone -q "$repo" /root/trelvana
fi
in_root "$dir/dev" git -C /root/trelvana log -1 --format='commit %H %s'

base_mb=$(installed_mb "$dir/dev")
base_disk=$(disk_mb "$dir/dev")
in_checkout() { in_root "$dir/dev" sh -c "cd /root/trelvana && $1"; }

if [[ ",$stages," == *,run,* ]]; then
  say "./run.sh (no display here: it builds, then says it needs one)"
  set +e
  in_checkout ./run.sh > "$dir/run.log" 2>&1
  status=$?
  set -e
  tail -n 5 "$dir/run.log"
  grep -q "Built target Trelvana" "$dir/run.log" && [ $status -eq 1 ] ||
    fail "./run.sh did not build the window (exit status $status; log in $dir/run.log)"
  in_root "$dir/dev" apt-get clean
  echo "./run.sh installed $(( $(installed_mb "$dir/dev") - base_mb )) MB of packages (dpkg Installed-Size);" \
       "the system grew by $(( $(disk_mb "$dir/dev") - base_disk )) MB on disk, build tree included"
fi

if [[ ",$stages," == *,test,* ]]; then
  say "./test.sh"
  in_checkout ./test.sh > "$dir/test.log" 2>&1 ||
    { tail -n 40 "$dir/test.log"; fail "./test.sh failed (log in $dir/test.log)"; }
  grep -E "tests passed|tests failed|^== " "$dir/test.log"
fi

if [[ ",$stages," == *,web,* ]]; then
  say "the browser page: scripts/install-deps.sh web, cmake --workflow --preset web"
  in_checkout "scripts/install-deps.sh web && node --version && rm -rf build-web && cmake --workflow --preset web" \
    > "$dir/web.log" 2>&1 || { tail -n 40 "$dir/web.log"; fail "the web workflow failed (log in $dir/web.log)"; }
  grep -E "^v[0-9]|tests passed|tests failed|Passed|Failed" "$dir/web.log"
fi

if [[ ",$stages," == *,package,* ]]; then
  say "the Debian package"
  if [[ ",$stages," != *,test,* ]]; then in_checkout "scripts/install-deps.sh package" > /dev/null; fi
  in_checkout "rm -rf build-package && cmake --workflow --preset package" > "$dir/package.log" 2>&1 ||
    { tail -n 30 "$dir/package.log"; fail "the package workflow failed (log in $dir/package.log)"; }
  deb=$(ls "$dir"/dev/root/trelvana/build-package/deb/trelvana_*_amd64.deb)
  echo "built $(cd "$(dirname "$deb")" && ls ./*.dsc ./*.deb ./*.changes | tr '\n' ' ')"
  unmount_all

  say "installing the package on a second fresh system"
  cp -a "$dir/base" "$dir/user"
  mount_into "$dir/user"
  cp "$deb" "$dir/user/tmp/"
  user_mb=$(installed_mb "$dir/user")
  in_root "$dir/user" apt-get update -q > /dev/null
  DEBIAN_FRONTEND=noninteractive in_root "$dir/user" apt-get install -y -q "/tmp/$(basename "$deb")" > "$dir/install.log" 2>&1 ||
    { tail -n 20 "$dir/install.log"; fail "apt-get install of the package failed (log in $dir/install.log)"; }
  echo "apt-get install ./$(basename "$deb") installed $(( $(installed_mb "$dir/user") - user_mb )) MB of packages"
  # Nothing for building may come with it.
  dev=$(in_root "$dir/user" dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' |
        awk '$1 == "ii" && ($2 ~ /-dev$/ || $2 ~ /^(g\+\+|gcc|cpp|cmake|make|clang)(-[0-9]+)?$/) { print $2 }')
  [ -z "$dev" ] || fail "installing the package brought build tools: $dev"
  got=$(in_root "$dir/user" sh -c "printf '10\t1\tcm\t1\tcm\tuH\n' | trelvana-batch --decimal-mark .")
  [ "$got" = "$(printf 'RESULT\t0.679445970968746')" ] || fail "trelvana-batch printed '$got'"
  echo "trelvana-batch: $got"
  # The menu entry's command and the lower-case one start the window on an
  # X server.
  exec_line=$(sed -n 's/^Exec=//p' "$dir/user/usr/share/applications/trelvana.desktop")
  DEBIAN_FRONTEND=noninteractive in_root "$dir/user" apt-get install -y -q --no-install-recommends xvfb xauth x11-utils xdotool > /dev/null 2>&1
  . "$here/tests/x11/window.sh"
  title=$(design_title "$here/app/ui/Unit1.ui")
  cp "$here/tests/x11/window.sh" "$dir/user/tmp/window-helpers.sh"
  for command in "$exec_line" trelvana; do
    cat > "$dir/user/tmp/window.sh" <<EOF
. /tmp/window-helpers.sh
$command &
app=\$!
wait_window "$title" 10 && echo "mapped: $title"
kill \$app
EOF
    in_root "$dir/user" xvfb-run -a bash /tmp/window.sh > "$dir/window.log" 2>&1 || true
    grep -qF "mapped: $title" "$dir/window.log" ||
      { cat "$dir/window.log"; fail "the command '$command' showed no window"; }
    echo "the command '$command' opened the window '$title'"
  done
fi

say "all stages passed ($stages)"
