#!/usr/bin/env bash
# Numbers through the real X server's selections, with the mouse and keys as a
# person uses them: a double-click selects the whole number in a field (the
# result in every unit, an input with a decimal mark) and Ctrl+C copies it
# whole; a pasted text with line breaks (clipboard and middle button) keeps
# what stands before the first one, and Ctrl+Z takes such a paste back; the
# wheel and the arrow keys step each unit selector from its start-up entry in
# both directions, and a unit so chosen, or chosen from the list, is one
# undo step after the typed ones (Ctrl+Z, Ctrl+Shift+Z).
#   clipboard_test.sh TRELVANA_EXECUTABLE
set -euo pipefail
exe=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xserver.sh"
failed=0
ok() { echo "ok: $*"; }
bad() { echo "FAIL: $*"; failed=1; }

for tool in xclip xdotool python3; do
  command -v "$tool" > /dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh test installs it)" >&2; exit 1; }
done
start_x
sleep 0.3  # openbox announces what it supports just after it starts

launch() {
  "$exe" > "$work/trelvana.log" 2>&1 &
  app=$!
  pids+=("$app")
  win=$(wait_window "$title" 60) || { show_log "$work/trelvana.log"; exit 1; }
  activate "$win"
  sleep 0.3
}
quit() { kill "$app"; wait "$app" 2>/dev/null || true; }

# The centre of a control, or a point DX pixels from its left edge, in the window.
declare -A rects=()
controls=(Edit1 Edit2 Edit3 Edit4 ComboBoxEx1 ComboBoxEx2 ComboBoxEx3)
i=0
while read -r line; do rects[${controls[$i]}]=$line; i=$((i + 1)); done \
  < <(python3 "$here/../../app/ui/design.py" place "$here/../../app/ui/Unit1.ui" "${controls[@]}")
point() {  # name [dx]
  local x y w h
  read -r x y w h <<< "${rects[$1]}"
  echo "$((x + ${2:-w / 2})) $((y + h / 2))"
}
click() { xdotool mousemove --window "$win" $(point "$@") click 1; sleep 0.1; }
double_click() { xdotool mousemove --window "$win" $(point "$@") click --repeat 2 --delay 80 1; sleep 0.3; }
wheel() { xdotool mousemove --window "$win" $(point "$1") click "$2"; sleep 0.3; }  # 4 up, 5 down
selection() { xclip -o -selection "$1" 2>/dev/null || true; }
# Puts a text into a selection and waits until it is there: xclip's server
# process may take the selection only after xclip itself has returned.
put() {  # selection printf-format
  local want
  want=$(printf "$2")
  printf "$2" | xclip -selection "$1"
  for _ in $(seq 100); do [ "$(selection "$1")" = "$want" ] && return 0; sleep 0.02; done
  echo "FAIL: xclip did not take the $1 selection" >&2
  return 1
}
# Waits until a selection no longer holds the text (the program took it).
changed() {  # selection old-text
  for _ in $(seq 100); do [ "$(selection "$1")" != "$2" ] && break; sleep 0.02; done
  selection "$1"
}
# A field's whole text, as Ctrl+A and Ctrl+C copy it.
text_of() {
  click "$1" 5
  put clipboard '#'
  xdotool key ctrl+a ctrl+c
  changed clipboard '#'
}
# Replaces a field's text by typing.
retype() { click "$1" 5; xdotool key ctrl+a BackSpace; [ -z "$2" ] || xdotool type --delay 30 "$2"; sleep 0.2; }
expect() {  # what got want
  if [ "$2" = "$3" ]; then ok "$1: '$2'"; else bad "$1: got '$2', want '$3'"; fi
}
no_error_box() {
  if xdotool search --onlyvisible --name '^Trelvana$' > /dev/null 2>&1; then
    bad "$1: an error box appeared"
    activate "$(xdotool search --onlyvisible --name '^Trelvana$' | head -n1)" && xdotool key Return
    activate "$win"
  fi
}

# --- The unit selectors from the start-up state: every direction, wheel and keys.
launch
wheel ComboBoxEx1 5
expect "diameter unit after wheel down from cm" "$(text_of ComboBoxEx1)" m
wheel ComboBoxEx2 4
expect "length unit after wheel up from cm" "$(text_of ComboBoxEx2)" mm
click ComboBoxEx3 5; xdotool key Down; sleep 0.3
expect "result unit after Down from uH" "$(text_of ComboBoxEx3)" mH
quit
launch
click ComboBoxEx1 5; xdotool key Up; sleep 0.3
expect "diameter unit after Up from cm" "$(text_of ComboBoxEx1)" mm
click ComboBoxEx2 5; xdotool key Down; sleep 0.3
expect "length unit after Down from cm" "$(text_of ComboBoxEx2)" m
wheel ComboBoxEx3 4
expect "result unit after wheel up from uH" "$(text_of ComboBoxEx3)" nH
wheel ComboBoxEx3 5; wheel ComboBoxEx3 5
expect "result unit after two notches down from nH" "$(text_of ComboBoxEx3)" mH
quit

# --- A double-click on the result in every unit, then Ctrl+C.
launch
retype Edit1 10; retype Edit2 1; retype Edit3 1
for pair in nH:679.445970968746 uH:0.679445970968746 mH:0.000679445970968746 H:6.79445970968746E-7; do
  unit=${pair%%:*} want=${pair#*:}
  retype ComboBoxEx3 "$unit"
  # At the first character, in the middle, and on the tail (the exponent of
  # the last): each selects the whole number.
  for dx in 4 30 $((4 + 6 * (${#want} - 2))); do
    put primary x
    double_click Edit4 "$dx"
    expect "$unit: double-click at $dx px selects" "$(changed primary x)" "$want"
    put clipboard x
    xdotool key ctrl+c
    expect "$unit: Ctrl+C after it copies" "$(changed clipboard x)" "$want"
  done
done
retype Edit2 12.5
put primary x
double_click Edit2 20
expect "the diameter 12.5: double-click on the 5 selects" "$(changed primary x)" 12.5
no_error_box "typing the numbers"

# --- Pastes with line breaks: from a spreadsheet's clipboard, and the middle button.
put clipboard '12\n'
click Edit1 5; xdotool key ctrl+a ctrl+v; sleep 0.3
no_error_box "pasting '12\\n'"
expect "turns after pasting '12\\n' over them" "$(text_of Edit1)" 12
put clipboard '2.5\r\n7\r\n'
click Edit3 5; xdotool key ctrl+a ctrl+v; sleep 0.3
no_error_box "pasting '2.5\\r\\n7\\r\\n'"
expect "length after pasting '2.5\\r\\n7\\r\\n'" "$(text_of Edit3)" 2.5
retype Edit2 ""
put primary '3\n4\n'
xdotool mousemove --window "$win" $(point Edit2 5) click 2; sleep 0.3
no_error_box "a middle-button paste of '3\\n4\\n'"
expect "diameter after a middle-button paste of '3\\n4\\n'" "$(text_of Edit2)" 3
# Cut at its line break, a paste is still one step for Ctrl+Z.
retype Edit3 7
put primary '8\r9'
xdotool mousemove --window "$win" $(point Edit3 30) click 2; sleep 0.3
no_error_box "a middle-button paste of '8\\r9'"
expect "length after typing 7 and a middle-button paste of '8\\r9'" "$(text_of Edit3)" 78
xdotool key End ctrl+z; sleep 0.3
expect "length after Ctrl+Z" "$(text_of Edit3)" 7
quit

# --- A unit chosen after typed ones is one undo step, by each way of choosing.
launch
retype Edit1 10; retype Edit2 1; retype Edit3 1
in_cm=$(text_of Edit4)
for way in Down wheel list; do
  retype ComboBoxEx1 mm
  in_mm=$(text_of Edit4)
  case $way in
    Down) click ComboBoxEx1 5; xdotool key Down ;;
    wheel) wheel ComboBoxEx1 5 ;;
    list) click ComboBoxEx1 5; xdotool key alt+Down; sleep 0.3; xdotool key Down Return ;;
  esac
  sleep 0.3
  expect "$way from mm" "$(text_of ComboBoxEx1)" cm
  xdotool key ctrl+z; sleep 0.3
  expect "$way, then Ctrl+Z" "$(text_of ComboBoxEx1)" mm
  expect "$way, then Ctrl+Z: the result in mm" "$(text_of Edit4)" "$in_mm"
  click ComboBoxEx1 5; xdotool key ctrl+shift+z; sleep 0.3
  expect "$way, then Ctrl+Shift+Z" "$(text_of ComboBoxEx1)" cm
  expect "$way, then Ctrl+Shift+Z: the result in cm" "$(text_of Edit4)" "$in_cm"
done
quit

[ "$failed" = 0 ] || { echo "the program's output:"; show_log "$work/trelvana.log"; }
exit "$failed"
