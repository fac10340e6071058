#!/usr/bin/env bash
# Interactive start-up on a display: the missing render engine is reported in a wx
# message dialog (not on standard error), and the program ends with status 1 once the
# dialog is closed. Runs the program on a private Xvfb display and closes the dialog
# with xdotool.
set -euo pipefail
bin=${LV_BIN_DIR:?}
work=$(mktemp -d "${LV_TEST_TMP:-/tmp}/dialog_test.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The program, the module it links, and the window program it opens for a window.
cp "$bin/Lumivex" "$bin/Lumivex.dlf" "$bin/lvviewer.so" "$work/"
printf 'trace mode = 0\n' > "$work/Lumivex.ini"
export LUMIVEX_PROFILE="$work/profile.ini"
# Trace level 1 from the settings store, so that start-up describes the display.
printf '[Settings]\n"Trace"=dword:00000001\n' > "$LUMIVEX_PROFILE"

# A display of this test's own: the server picks a free number and reports it, so tests
# running in parallel never race for one.
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
exec 3>&-
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 1 200); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"

bash -c '
  set -u
  work=$1
  "$work/Lumivex" "$work/scene.qxr" 2>"$work/stderr.txt" &
  pid=$!
  window=""
  for _ in $(seq 1 200); do
    window=$(xdotool search --onlyvisible --name "^Lumivex ERROR$" 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    sleep 0.05
  done
  if [ -z "$window" ]; then echo "no dialog appeared" >&2; kill $pid; exit 90; fi
  # The dialog must stay up until it is answered.
  sleep 0.3
  kill -0 $pid || { echo "program ended while its dialog was up" >&2; exit 91; }
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key --clearmodifiers Return
  for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
  if kill -0 $pid 2>/dev/null; then echo "program did not end after the dialog" >&2; kill $pid; exit 92; fi
  wait $pid
  echo "status $?" > "$work/status.txt"
' _ "$work"

status=$(cat "$work/status.txt")
[ "$status" = "status 1" ] || { echo "expected exit status 1, got: $status" >&2; exit 1; }
if grep -q "No Render Engines found!" "$work/stderr.txt"; then
  echo "the message went to standard error although a display exists" >&2
  exit 1
fi
# With a display the monitors are counted and the primary one is described.
trace="$work/trace_Lumivex.txt"
grep -qx '[0-9]*\.[0-9]*:Lumivex:Number of monitors = 1' "$trace" || { echo "no monitor count in:" >&2; cat "$trace" >&2; exit 1; }
grep -qx '[0-9]*\.[0-9]*:Lumivex:Primary monitor = 800\*600\*24 [0-9]*Hz' "$trace" || {
  echo "no primary monitor line in:" >&2; cat "$trace" >&2; exit 1; }
echo "dialog shown and answered; exit status 1"
