#!/usr/bin/env bash
# cmake --install puts the program folder together under lib/lumivex, a command on the
# PATH that finds its modules through the link, and the desktop entry and file types.
set -euo pipefail
build=${1:?build folder}
dest=$(mktemp -d "${LV_TEST_TMP:-/tmp}/install.XXXXXX")
trap 'rm -rf "$dest"' EXIT
DESTDIR="$dest" cmake --install "$build" --prefix /usr >/dev/null

for f in usr/lib/lumivex/Lumivex usr/lib/lumivex/Lumivex.dlf usr/lib/lumivex/lvviewer.so usr/lib/lumivex/Lumivex.ini \
         usr/share/applications/lumivex.desktop usr/share/mime/packages/lumivex.xml; do
  [ -e "$dest/$f" ] || { echo "missing after install: $f" >&2; exit 1; }
done
[ -L "$dest/usr/bin/Lumivex" ] || { echo "usr/bin/Lumivex is not a link" >&2; exit 1; }

/usr/bin/python3 - "$dest/usr/share/mime/packages/lumivex.xml" <<'PY'
import sys, xml.etree.ElementTree as ET
ns = {"m": "http://www.freedesktop.org/standards/shared-mime-info"}
globs = {g.get("pattern") for g in ET.parse(sys.argv[1]).getroot().iterfind(".//m:glob", ns)}
assert globs == {"*.qxr", "*.qxp"}, globs
# The panorama's file type reads as the document type names it.
comments = {t.get("type"): t.findtext("m:comment", namespaces=ns) for t in ET.parse(sys.argv[1]).getroot()}
assert comments["application/x-lumivex-panorama"] == "QXR Panorama File", comments
PY
grep -q '^MimeType=.*application/x-lumivex-panorama;' "$dest/usr/share/applications/lumivex.desktop"

# Started through the link, the program finds the module it links beside the real file
# (no loader error) and starts its batch job (the status line names the input).
work=$(mktemp -d "${LV_TEST_TMP:-/tmp}/install-run.XXXXXX")
trap 'rm -rf "$dest" "$work"' EXIT
status=0
(cd "$work" && env -u DISPLAY LUMIVEX_PROFILE="$work/p.ini" "$dest/usr/bin/Lumivex" -o out.qxr in.jpg) \
  >"$work/out.txt" 2>"$work/err.txt" || status=$?
if grep -q "error while loading shared libraries" "$work/err.txt"; then cat "$work/err.txt" >&2; exit 1; fi
grep -q "^File .*in.jpg" "$work/out.txt" || { echo "batch start-up did not run:" >&2; cat "$work/out.txt" "$work/err.txt" >&2; exit 1; }
echo "installed tree complete (program status $status)"
