# Sourced (no side effects): what the X tests, the start-up benchmark and
# scripts/fresh-debian-check.sh know of the window.
#   design_title UI_FILE          the window's title, as the design gives it
#   wait_window TITLE [SECONDS]   the first visible window of that exact title
#                                 on $DISPLAY (default 30 s); says so on
#                                 standard error when there is none
design_title() {
  local t
  t=$(python3 "$(dirname "${BASH_SOURCE[0]}")/../../app/ui/design.py" title "$1") || return 1
  echo "$t"
}

wait_window() {
  local deadline=$((SECONDS + ${2:-30})) w
  while [ $SECONDS -lt $deadline ]; do
    w=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 || true)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.05
  done
  echo "FAIL: no visible window '$1' on $DISPLAY within ${2:-30} s" >&2
  return 1
}
