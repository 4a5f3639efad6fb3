#!/usr/bin/env bash
# The error box after a paste of a text that is no number, by the text's size
# (1 character as the baseline, up to 1 MB), on a real X server (Xvfb, no
# window manager) as a user meets it. Target: the box painted within 100 ms
# of the paste for every size.
#   bench/paste_box.sh [PASTE_BOX_EXECUTABLE [ROUNDS [SIZE...]]]   (default build/bench/paste_box, 3,
#                                                                 the sizes above)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe=${1:-$here/../build/bench/paste_box}
rounds=${2:-3}
shift $(( $# < 2 ? $# : 2 ))
. "$here/../tests/x11/xserver.sh"
start_xvfb
DISPLAY=$xdisplay QT_QPA_PLATFORM=xcb "$exe" "$rounds" "$@" 2> "$work/paste_box.log" || { show_log "$work/paste_box.log"; exit 1; }
