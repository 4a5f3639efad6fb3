#!/usr/bin/env bash
# The real Trelvana executable on a real X server (Xvfb) with a window manager
# (openbox), driven with xdotool as a person drives it:
#   the window maps with its title and a 283 x 409 client area; typing a letter
#   brings up the error box captioned "Trelvana", which Enter closes; Alt+F4
#   ends the process with status 0. The box is transient for the window and
#   has no minimise or maximise; the window offers the icon in the taskbar's
#   sizes, the project's picture at 32 x 32;
#   -reverse on the command line changes nothing. Screenshots are kept.
#   xvfb_test.sh TRELVANA_EXECUTABLE ARTIFACT_DIR ICON_PNG
set -euo pipefail
exe=$1
artifacts=$2
icon=$3
mkdir -p "$artifacts"
fail() {
  echo "FAIL: $*" >&2
  # Where a program that is still running stands, for whoever reads the log.
  if [ -n "${app:-}" ] && kill -0 "$app" 2>/dev/null; then
    echo "(the program is still running)" >&2
    gdb -p "$app" -batch -ex 'thread apply all bt' > "$work/backtrace.log" 2>&1 || true
  fi
  for f in "$work"/*.log; do echo "--- $f" >&2; cat "$f" >&2; done
  exit 1
}
passed=0
ok() { echo "ok: $*"; passed=$((passed + 1)); }

# A display of our own, with a window manager.
. "$(dirname "$0")/xserver.sh"
start_x || fail "no X server with a window manager"
sleep 0.3  # openbox announces what it supports just after it starts

"$exe" > "$work/trelvana.log" 2>&1 &
app=$!

win=$(wait_window "$title" 60) || fail "the window did not map"
ok "the window maps with the title '$title'"
read -r width height < <(xwininfo -id "$win" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')
[ "$width" = 283 ] && [ "$height" = 409 ] || fail "client area ${width} x ${height}, want 283 x 409"
ok "client area 283 x 409"

# The taskbar's name for the window is the application title (the executable's
# name), in both properties; its class is the desktop entry's StartupWMClass.
app_title=Trelvana  # the title of the executable build/app/Trelvana, as the error box shows it below
wm_class=$(sed -n 's/^StartupWMClass=//p' "$(dirname "$0")/../../app/trelvana.desktop")
for prop in WM_ICON_NAME _NET_WM_ICON_NAME; do
  got=$(xprop -id "$win" "$prop")
  [[ "$got" == *"= \"$app_title\"" ]] || fail "$prop is '$got', want \"$app_title\""
done
ok "WM_ICON_NAME and _NET_WM_ICON_NAME are the application title '$app_title'"
got=$(xprop -id "$win" WM_CLASS)
[ -n "$wm_class" ] && [[ "$got" == *"\"$wm_class\"" ]] || fail "WM_CLASS is '$got', want the class '$wm_class' of the desktop entry"
ok "WM_CLASS ends with the desktop entry's StartupWMClass '$wm_class'"

sleep 0.3  # let the first paint land before the screenshot
import -window "$win" "$artifacts/trelvana-window.png" || fail "no screenshot"
ok "screenshot $artifacts/trelvana-window.png"

activate "$win" || fail "the window could not be activated"
xdotool type --delay 50 "10"
xdotool key Tab
xdotool type --delay 50 "1"
xdotool key Tab
xdotool type --delay 50 "1"
sleep 0.3
import -window "$win" "$artifacts/trelvana-result.png" || true

# A letter in the turns field: the error box, captioned with the application's title.
xdotool key shift+Tab shift+Tab
xdotool key End
xdotool type "a"
box=$(wait_window Trelvana 10) || fail "no error box after typing a letter"
ok "typing a letter shows the box 'Trelvana'"
import -window "$box" "$artifacts/trelvana-error-box.png" || true

# The box belongs to the window and has no minimise or maximise of its own.
transient=$(xprop -id "$box" WM_TRANSIENT_FOR | awk '{print $NF}')
[[ "$transient" == 0x* ]] && [ $((transient)) = $((win)) ] || fail "the box is transient for '$transient', want the window $win"
ok "the box is transient for the main window"
# What the program asks of the window manager (Motif hints: functions, then
# decorations): no minimise (0x8, 0x20) and no maximise (0x10, 0x40). Openbox
# draws its theme's buttons regardless, but offers no maximise for the box and
# minimises a transient only together with its window.
read -r _ _ mwm_flags mwm_functions mwm_decorations _ < <(xprop -id "$box" _MOTIF_WM_HINTS | tr -d ',')
[ $((mwm_flags & 3)) = 3 ] && [ $((mwm_functions & 0x18)) = 0 ] && [ $((mwm_decorations & 0x60)) = 0 ] \
  || fail "the box asks for minimise or maximise: $(xprop -id "$box" _MOTIF_WM_HINTS)"
actions=$(xprop -id "$box" _NET_WM_ALLOWED_ACTIONS)
grep -q _NET_WM_ACTION_CLOSE <<< "$actions" || fail "the box cannot be closed: $actions"
! grep -q _NET_WM_ACTION_MAXIMIZE <<< "$actions" || fail "the box can be maximised: $actions"
ok "the box asks for no minimise or maximise, and cannot be maximised"
stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | tr -d ',' | cut -d'#' -f2)
above=0
for w in $stacking; do [ $((w)) = $((win)) ] && above=1; [ $((w)) = $((box)) ] && [ $above = 1 ] && above=2; done
[ $above = 2 ] || fail "the box is not stacked above the window: $stacking"
ok "the box stands above the window"
viewable() { xwininfo -id "$1" | grep -q 'Map State: IsViewable'; }
# Minimising the box or the (disabled) window takes both; bringing the window
# back brings the box back: the window is never on screen, deaf, without its box.
for target in "$box" "$win"; do
  xdotool windowminimize "$target"
  for _ in $(seq 100); do viewable "$target" || break; sleep 0.05; done
  ! viewable "$win" && ! viewable "$box" || fail "minimising one left the other on screen"
  activate "$win" || true
  for _ in $(seq 100); do viewable "$box" && break; sleep 0.05; done
  viewable "$win" && viewable "$box" || fail "restoring the window did not bring its box back"
done
ok "the box is minimised and restored with its window"
# The taskbar's icon: the window's _NET_WM_ICON offers every size a taskbar
# or a switcher asks for; the 32 x 32 one is the project's picture, the
# others are the icon's shapes rendered at their size.
python3 - "$icon" "$win" "$(dirname "$0")/../../packaging/icons/trelvana.svg" "$work" <<'PY' || fail "the window's icons are not the project's pictures"
import subprocess, sys
png, win, svg, work = sys.argv[1:5]
def argb(picture):
    raw = subprocess.run(["convert", picture, "-depth", "8", "rgba:-"], capture_output=True, check=True).stdout
    return [(a << 24) | (r << 16) | (g << 8) | b for r, g, b, a in zip(*[iter(raw)] * 4)]
out = subprocess.run(["xprop", "-id", win, "-notype", "32c", "_NET_WM_ICON"], capture_output=True, text=True).stdout
values = [int(v) for v in out.split("=", 1)[1].replace(",", " ").split()] if "=" in out else []
offered = {}
while len(values) >= 2:
    w, h = values[0], values[1]
    offered[(w, h)] = values[2:2 + w * h]
    values = values[2 + w * h:]
sizes = [16, 24, 32, 48, 64, 128, 256]
if sorted(offered) != [(s, s) for s in sizes]:
    sys.exit("icon sizes %s, want %s" % (sorted(offered), sizes))
if offered[(32, 32)] != argb(png):
    sys.exit("the 32 x 32 icon is not %s" % png)
for s in sizes:
    if s == 32:
        continue
    render = "%s/icon%d.png" % (work, s)
    subprocess.run(["rsvg-convert", "--width=%d" % s, "--height=%d" % s, "--output=" + render, svg], check=True)
    want = argb(render)
    got = offered[(s, s)]
    # rsvg-convert's PNG is premultiplied before it is stored: a channel may differ by one.
    worst = max(max(abs(((a >> k) & 255) - ((b >> k) & 255)) for k in (0, 8, 16, 24)) for a, b in zip(got, want))
    if worst > 1:
        sys.exit("the %d x %d icon is not the shapes rendered at that size (a channel differs by %d)" % (s, s, worst))
PY
ok "the window offers the icon at 16 to 256 px, the project's picture at 32 x 32"
activate "$box" || fail "the box could not be activated"
xdotool key Return
for _ in $(seq 100); do
  xdotool search --onlyvisible --name '^Trelvana$' > /dev/null 2>&1 || break
  sleep 0.05
done
! xdotool search --onlyvisible --name '^Trelvana$' > /dev/null 2>&1 || fail "Enter did not close the box"
ok "Enter closes the box"

activate "$win" || fail "the window could not be activated"
xdotool key alt+F4
for _ in $(seq 200); do kill -0 "$app" 2>/dev/null || break; sleep 0.05; done
kill -0 "$app" 2>/dev/null && fail "Alt+F4 did not end the program"
status=0
wait "$app" || status=$?
[ "$status" = 0 ] || fail "exit status $status, want 0"
ok "Alt+F4 ends the program with status 0"

# Qt's own options are not the program's: -reverse would mirror the window.
"$exe" -reverse > "$work/trelvana-reverse.log" 2>&1 &
app=$!
win=$(wait_window "$title" 60) || fail "the window did not map with -reverse"
sleep 0.3
import -window "$win" "$artifacts/trelvana-window-reverse-option.png" || fail "no screenshot"
differ=$(compare -metric AE "$artifacts/trelvana-window.png" "$artifacts/trelvana-window-reverse-option.png" null: 2>&1 || true)
# A blinking caret may differ; a mirrored window differs in thousands of pixels.
[ "${differ%% *}" -lt 100 ] 2>/dev/null || fail "with -reverse the window differs in $differ pixels"
ok "command-line options do not change the window"
kill "$app"; wait "$app" 2>/dev/null || true
echo "$passed passed, 0 failed"
