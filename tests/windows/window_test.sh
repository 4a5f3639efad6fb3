#!/usr/bin/env bash
# Trelvana.exe under wine on Xvfb, driven by real X input (xdotool), read by
# window_probe.exe (WM_GETTEXT from another process):
#   - the start: focus in the first control of the tab order, the design's
#     texts; Tab through the design's tab order, each field's text selected;
#   - every row of tests/data/recalc.tsv typed in, the result field holding
#     trelvana-batch.exe's digits for the same row (and the table's);
#   - Alt+F4 ends the program with status 0;
#   - the window's rows of tests/data/errors.tsv typed in key by key: each
#     keystroke's box closed with Enter, the last one with the table's caption
#     and text, owned by the window, and afterwards the focus back in the
#     field with the caret after the text, nothing selected, the result kept;
#   - the math library's box: the executable's file name as caption, no owner;
#   - the client area the design's at 96 and 120 dpi.
# Usage: window_test.sh TRELVANA_EXE WINDOW_PROBE_EXE BATCH_EXE DESIGN_JSON DATA_DIR
#        (the programs run through $TRELVANA_LAUNCHER)
set -euo pipefail
exe=$1 probe_exe=$2 batch=$3 design_json=$4 data=$5
read -r -a wine <<< "${TRELVANA_LAUNCHER:?set to the emulator and its words}"
. "$(dirname "$0")/../x11/xserver.sh"
start_x

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
# One probe for the whole test, asked through a pipe (its lines end in CR LF,
# a Windows program's standard output).
coproc PROBE { "${wine[@]}" "$probe_exe" serve; }
pids+=("$PROBE_PID")
probe() {
  local IFS=$'\t' line
  printf '%s\n' "$*" >&"${PROBE[1]}"
  while read -r line <&"${PROBE[0]}"; do
    line=${line%$'\r'}
    case $line in
      =0) return 0 ;;
      =*) return 1 ;;
    esac
    printf '%s\n' "$line"
  done
  echo "FAIL: the probe ended" >&2
  return 1
}
# (Not in a pipeline: there the probe's pipe is closed.)
first_box() { grep -m1 '^box' <<< "$1" || true; }
# Enter on the box (probe's line $1) once the window manager has made it the
# active window: a key sent before goes to the window behind it.
close_box() {
  local caption
  caption=$(cut -f2 <<< "$1")
  for _ in $(seq 100); do
    [ "$(xdotool getactivewindow getwindowname 2>/dev/null)" = "$caption" ] && break
    sleep 0.05
  done
  xdotool key Return
  # Keys typed before the window is active again would be lost.
  for _ in $(seq 100); do
    [ "$(xdotool getactivewindow getwindowname 2>/dev/null)" = "$title" ] && break
    sleep 0.05
  done
}
# The design's names in the tab order.
mapfile -t tab_order < <(python3 -c 'import json, sys; print("\n".join(json.load(open(sys.argv[1]))["tabOrder"]))' "$design_json")

start_window() {
  "${wine[@]}" "$exe" &
  window_pid=$!
  pids+=("$window_pid")
  window=$(wait_window "$title" 60)
  activate "$window"
}
# Replaces the focused field's text, as a user does: select it all, type.
retype() {
  xdotool key --delay 20 End shift+Home
  # The texts are UTF-8 (a unit "\u00b5H"); the X tests' scripts run in the C locale.
  if [ -n "$1" ]; then LC_ALL=C.UTF-8 xdotool type --delay 20 -- "$1"; else xdotool key BackSpace; fi
}
tab() { xdotool key --delay 20 --repeat "${1:-1}" Tab; }
# The focused control and its selection ("NAME FROM TO") once it is WANT: X
# input reaches wine after xdotool returns, so it is read until it settles
# (3 s at most); prints what was seen last.
focus_is() {
  local seen=""
  for _ in $(seq 30); do
    seen=$(probe focus) || true
    [ "$seen" = "$1" ] && break
    sleep 0.1
  done
  printf '%s\n' "$seen"
  [ "$seen" = "$1" ]
}
# Alt+F4: the program ends at once, with status 0.
close_window() {
  xdotool key alt+F4
  local status=0
  wait "$window_pid" || status=$?
  [ "$status" = 0 ] || fail "after Alt+F4 Trelvana.exe ended with status $status, not 0"
}

# The screen's dpi as wine's settings give it to a program (read when it
# starts); a run cut short may have left one.
set_dpi() {
  if [ "$1" = 96 ]; then
    "${wine[@]}" reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f > /dev/null 2>&1 || true
  else
    "${wine[@]}" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f > /dev/null
  fi
}
# The client area (the X window under openbox's frame) is the design's, scaled.
check_size() {
  local want seen
  want=$(python3 -c 'import json, sys; w, h = json.load(open(sys.argv[1]))["form"]["size"]; d = int(sys.argv[2])
print(f"{(w * d + 48) // 96}x{(h * d + 48) // 96}")' "$design_json" "$1")
  seen=$(xdotool getwindowgeometry "$window" | sed -n 's/^ *Geometry: //p')
  [ "$seen" = "$want" ] || fail "at $1 dpi the client area is $seen, not the design's $want"
}

# ---- the start and the tab order ----
set_dpi 96
start_window
check_size 96
seen=$(focus_is "${tab_order[0]} 0 0") || fail "at the start the focus is not in ${tab_order[0]} with nothing selected: '$seen'"
seen=$(probe settle Edit4 0 ComboBoxEx1 ComboBoxEx2 ComboBoxEx3) || true
[ "$seen" = $'cm\ncm\nuH' ] || fail "the selectors do not show the design's units at the start: '$seen'"
xdotool type --delay 20 12
for name in "${tab_order[@]:1}" "${tab_order[0]}"; do
  tab
  text=$(probe text "$name") || true
  seen=$(focus_is "$name 0 ${#text}") || fail "Tab did not bring the focus into $name with its text '$text' selected: '$seen'"
done

# ---- the table of coils, against trelvana-batch.exe's digits ----
mapfile -t rows < <(grep -v '^#' "$data/recalc.tsv" | tail -n +2)
mapfile -t digits < <(printf '%s\n' "${rows[@]}" | cut -f1-6 | "${wine[@]}" "$batch" --decimal-mark . | tr -d '\r')
[ "${#digits[@]}" = "${#rows[@]}" ] || fail "trelvana-batch.exe answered ${#digits[@]} lines for ${#rows[@]} rows"
# Each row from the length field: the units first, then the numbers (a lone
# "-" is no number: the sign goes in front last).
tab 2
for i in "${!rows[@]}"; do
  IFS=$'\t' read -r turns diameter dunit length lunit runit expected why <<< "${rows[$i]}"
  # The length emptied first: its text at the end then says the row's keys are handled.
  retype ""
  probe settle Edit3 "" > /dev/null || fail "row $((i + 1)): the length field cannot be emptied"
  tab; retype "$dunit"; tab; retype "$lunit"; tab; retype "$runit"; tab 2
  retype "${turns#-}"
  [ "${turns:0:1}" = - ] && xdotool key Home minus
  tab; retype "$diameter"; tab; retype "$length"
  batch_digits=${digits[$i]#RESULT$'\t'}
  [ "$batch_digits" = "$expected" ] || fail "row $((i + 1)) ($why): trelvana-batch.exe gives '$batch_digits', the table '$expected'"
  seen=$(probe settle Edit3 "$length" Edit4) || true
  [ "$seen" = "$batch_digits" ] || fail "row $((i + 1)) ($why): the result field shows '$seen', trelvana-batch.exe '$batch_digits'"
done
close_window

# ---- the boxes ----
start_window
while IFS=$'\037' read -r class message front outcome caption text input; do
  [ "$front" = window ] && [ "$input" != - ] || continue
  IFS='|' read -r turns diameter dunit length lunit runit <<< "$input"
  # Turns last, from an empty field: no box on the way there.
  retype ""; tab; retype "$diameter"; tab; retype "$length"; tab; retype "$dunit"; tab; retype "$lunit"; tab
  retype "$runit"; tab 2
  kept=""
  last=""
  for ((k = 1; k <= ${#turns}; k++)); do
    [ $k = ${#turns} ] && kept=$(probe settle Edit1 "${turns:0:k-1}" Edit4) && kept=${kept%%$'\n'*}
    xdotool type --delay 20 -- "${turns:k-1:1}"
    for _ in 1 2 3 4 5; do
      box=$(probe settle Edit1 "${turns:0:k}") || true
      box=$(first_box "$box")
      [ -n "$box" ] || break
      last=$box
      close_box "$box"
    done
  done
  want="box	$caption	$text	owned"
  [ "$last" = "$want" ] || fail "$class: typing '$turns' left the box '$last', not '$want'"
  seen=$(focus_is "Edit1 ${#turns} ${#turns}") || fail "$class: after the box the focus is not in Edit1 after '$turns', nothing selected: '$seen'"
  seen=$(probe settle Edit1 "$turns" Edit4) || true
  [ "$seen" = "$kept" ] || fail "$class: the result field shows '$seen' after the box, not the '$kept' it had"
done < <(tr '\t' '\037' < "$data/errors.tsv")  # a tab is white space to read: empty cells would vanish

# The math library's box: a negative length, the sign typed last.
retype 10; tab; retype 5; tab; retype 1; tab; retype cm; tab; retype cm; tab; retype uH; tab 4
xdotool key --delay 20 Home minus
box=$(probe settle Edit3 -1) || true
box=$(first_box "$box")
name=${exe##*/}
[ "$box" = "box	$name	log: DOMAIN error	unowned" ] || fail "a negative length shows the box '$box', not the math library's under '$name'"
close_box "$box"
close_window

# ---- the rows of tests/data/hands.tsv that this window plays ----
# A text set as a user sets it: a click into the control, its text typed over,
# each box on the way closed with Enter; then the caret or selection marked.
settle_closing() {
  local out
  for _ in 1 2 3 4 5 6; do
    out=$(probe settle "$1" "$2") || return 1
    out=$(first_box "$out")
    [ -z "$out" ] && return 0
    close_box "$out"
  done
}
# "1[23]4" -> text 1234, from 1, to 3; "1|5" -> 15, 1, 1; "12.5" -> 12.5, -, -
parse_marked() {
  local m=$1
  marked_text=${m//[\[\]|]/}
  marked_from=- marked_to=-
  if [[ $m == *"|"* ]]; then marked_from=${m%%|*}; marked_from=${#marked_from}; marked_to=$marked_from
  elif [[ $m == *"["* ]]; then
    marked_from=${m%%[*}; marked_from=${#marked_from}
    marked_to=${m%%]*}; marked_to=$((${#marked_to} - 1))
  fi
}
click_at() {
  local xy
  xy=$(probe point "$1" "$2") || return 1
  xdotool mousemove ${xy% *} ${xy#* } click --repeat "${3:-1}" --delay 80 1
  # Away again: a tooltip under the pointer (a note) would sit over the fields.
  xdotool mousemove 0 0
}
start_window
hands_played=0
while IFS=$'\037' read -r control before action after why; do
  case $action in *" then "*) continue ;; paste\ *|dblclick\ *) ;; *) continue ;; esac
  [[ $after == *", "* ]] && continue  # focus or list afterwards: not played here
  # A selector's typed text does not survive a box under wine's ComboBoxEx
  # (docs/windows.md): the selectors' rows are not played yet.
  [[ $control == ComboBoxEx* ]] && continue
  parse_marked "$before"
  click_at "$control" 0 || { fail "$why: no point of $control to click at"; continue; }
  # Key by key: while another field is no number each change shows a box.
  xdotool key --delay 20 End shift+Home BackSpace
  settle_closing "$control" "" || { fail "$why: $control cannot be emptied"; continue; }
  for ((k = 1; k <= ${#marked_text}; k++)); do
    LC_ALL=C.UTF-8 xdotool type -- "${marked_text:k-1:1}"
    settle_closing "$control" "${marked_text:0:k}" || break
  done
  [ "$k" -gt "${#marked_text}" ] || { fail "$why: $control does not take '$marked_text'"; continue; }
  if [ "$marked_from" != - ]; then
    xdotool key --delay 20 Home
    [ "$marked_from" = 0 ] || xdotool key --delay 20 --repeat "$marked_from" Right
    [ "$marked_to" = "$marked_from" ] || xdotool key --delay 20 --repeat $((marked_to - marked_from)) shift+Right
  fi
  case $action in
    paste\ *) probe clip "${action#paste }" && xdotool key ctrl+v ;;
    # Apart from the click that began the row by more than the double-click
    # time (500 ms): a short text is typed sooner, and a click at the same
    # place would make this pair a triple click.
    dblclick\ *) sleep 0.6; click_at "$control" "${action#dblclick }" 2 || fail "$why: no point to double-click at" ;;
  esac
  parse_marked "$after"
  settle_closing "$control" "$marked_text" || { fail "$why: $action in $control: not '$marked_text'"; continue; }
  [ "$marked_from" = - ] && marked_from=${#marked_text} marked_to=${#marked_text}
  seen=$(focus_is "$control $marked_from $marked_to") || true
  [ "$seen" = "$control $marked_from $marked_to" ] ||
    fail "$why: after $action in $control ('$before') the focus and selection are '$seen', not '$control $marked_from $marked_to'"
  hands_played=$((hands_played + 1))
done < <(grep -v '^#' "$data/hands.tsv" | tail -n +2 | tr '\t' '\037')
close_window

# ---- 120 dpi: the design scaled by 120/96 ----
set_dpi 120
start_window
check_size 120
close_window
set_dpi 96

[ "$failures" = 0 ] || { echo "FAIL: $failures failures" >&2; exit 1; }
echo "the window: start, tab order, ${#rows[@]} coils with the batch tool's digits, the boxes, $hands_played rows of the hands"
