#!/usr/bin/python3
"""Runs "lvtool scene import" on the importer's fixture scripts and compares each
print-out with its expected text (scene/tests/importer_expected/NAME.txt). The ring of
six images is also checked against the geometry computed here: every image node on a
circle of the focal length, 53.13 degrees apart, facing the centre.

usage: check_importer.py LVTOOL [--update]
"""
import difflib
import math
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import importer_scripts  # noqa: E402


def run(lvtool, script):
    result = subprocess.run([lvtool, "scene", "import", script], capture_output=True, text=True, timeout=60)
    if result.returncode != 0:
        raise SystemExit("lvtool failed on %s: %s" % (script, result.stderr))
    return result.stdout


def make_ring_images(folder):
    """Six small photographs for the ring's texture maps, each of its own colour."""
    from PIL import Image
    images = os.path.join(folder, "ring")
    os.makedirs(images, exist_ok=True)
    for k in range(6):
        Image.new("RGB", (64, 48), (40 * k, 200 - 30 * k, 90)).save(os.path.join(images, "img%02d.jpg" % (k + 1)))
    return images


def check_ring(text):
    errors = []
    counts = re.search(r"counts: nodes (\d+) transforms \d+ cameras (\d+) objects (\d+) lights \d+ materials (\d+)", text)
    if not counts or counts.groups() != ("9", "1", "6", "7"):
        errors.append("ring: expected 9 nodes, 1 camera, 6 objects, 7 materials, got %s" % (counts and counts.groups()))
    focal = 640 * 1.1 / math.tan(math.radians(53.13 / 0.8) / 2)
    positions = re.findall(r'\[(\d)\] "Image 0(\d)".*\n.*\n\s+base position \(([-\d.]+), ([-\d.]+), ([-\d.]+)\) '
                           r'rotation \(([-\d.]+), ([-\d.]+), ([-\d.]+)\)', text)
    if len(positions) != 6:
        errors.append("ring: found %d image nodes with positions" % len(positions))
    for node, image, x, y, z, rx, ry, rz in positions:
        k = int(image) - 1
        pan = -53.13 * k
        want = (-focal * math.sin(math.radians(pan)), focal * math.cos(math.radians(pan)), 0.0)
        got = (float(x), float(y), float(z))
        if int(node) != k + 3 or any(abs(a - b) > 0.002 for a, b in zip(got, want)) or abs(float(rz) - pan) > 0.002:
            errors.append("ring: image %d at %s turned %s, expected %s turned %.3f" % (k + 1, got, rz, want, pan))
        if abs(math.hypot(got[0], got[1]) - focal) > 0.01:
            errors.append("ring: image %d is not on the circle of the focal length" % (k + 1))
    return errors


def main():
    lvtool = sys.argv[1]
    update = "--update" in sys.argv
    folder = os.path.join(os.environ.get("LV_TEST_TMP", "/tmp"), "importer_scripts")
    os.makedirs(folder, exist_ok=True)
    errors = []
    images = make_ring_images(folder)
    for name, build in importer_scripts.FIXTURES.items():
        script = os.path.join(folder, name + ".txt")
        with open(script, "w") as out:
            out.write((build(images) if name == "ring" else build()).text())
        text = run(lvtool, script)
        expected_path = os.path.join(HERE, "importer_expected", name + ".txt")
        if update:
            with open(expected_path, "w") as out:
                out.write(text)
            continue
        with open(expected_path) as f:
            expected = f.read()
        if text != expected:
            diff = difflib.unified_diff(expected.splitlines(), text.splitlines(), "expected/" + name, "got/" + name,
                                        lineterm="")
            errors.append("\n".join(diff))
        if name == "ring":
            errors += check_ring(text)
    if errors:
        print("\n".join(errors))
        return 1
    print("importer print-outs match (%d scripts)" % len(importer_scripts.FIXTURES))
    return 0


if __name__ == "__main__":
    sys.exit(main())
