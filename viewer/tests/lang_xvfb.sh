#!/usr/bin/env bash
# Runs a command on a private Xvfb display of its own (so tests run in parallel): Xvfb
# picks a free display and reports it on file descriptor 3; it is ended by its pid.
set -euo pipefail
displayfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$displayfile" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -f "$displayfile"' EXIT
for _ in $(seq 100); do
  [ -s "$displayfile" ] && break
  sleep 0.05
done
display=$(head -n1 "$displayfile")
[ -n "$display" ] || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=":$display" GDK_BACKEND=x11 "$@"
