#!/usr/bin/env bash
# lvtool render info binds the engine module as the program will and reports what it
# set up, or the engine's failure text with a non-zero exit.
set -euo pipefail
bin=$1
lvtool=$bin/lvtool
out=$("$lvtool" render info)
expected="name: Direct3D
description: Direct3D Immediate Mode Render Engine
version: 0x0500
windowed: 1024x768x32
fullscreen: 1024x768x32
palettized: 0"
[ "$out" = "$expected" ] || { echo "unexpected output:"; echo "$out"; exit 1; }

out=$("$lvtool" render info --size 200x100)
grep -qx "windowed: 1024x768x32" <<<"$out" || { echo "--size: $out"; exit 1; }

# A desktop at 8 bits per pixel, a depth no device renders at: the windowed request
# becomes a full-screen one: at the desktop's size, in the last mode listed that the
# device renders.
out=$(LUMIVEX_DISPLAY_MODE=800x600x8 "$lvtool" render info)
grep -qx "windowed: 800x600x32" <<<"$out" || { echo "8-bit desktop: $out"; exit 1; }
grep -qx "palettized: 0" <<<"$out" || { echo "8-bit desktop: $out"; exit 1; }

if err=$(LUMIVEX_DEVICE_FAULTS=missing=IDirectDraw4 "$lvtool" render info 2>&1 >/dev/null); then
  echo "a missing IDirectDraw4 was reported as success"; exit 1
fi
grep -q "Old version of DirectX" <<<"$err" || { echo "failure text: $err"; exit 1; }

if "$lvtool" render info --size 0x0 2>/dev/null; then echo "a bad size was accepted"; exit 1; fi
echo "render info ok"
