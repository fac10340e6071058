#!/usr/bin/python3
"""Checks the ring generator's truth: a point seen in one view, carried into its
neighbour with the written pans and focal length, shows the same colour there; carried
with a pan one degree off, it does not. Uses its own plane geometry (no tilt), not the
generator's code."""
import math
import os
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image

GENERATOR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ringgen.py")


def read_truth(folder):
    focal, views = None, []
    with open(os.path.join(folder, "truth.txt")) as f:
        for line in f:
            w = line.split()
            if w[0] == "focal":
                focal = float(w[1])
            elif w[0] == "image":
                views.append((w[2], float(w[4])))
    return focal, views


def mismatch(a, b, pan_a, pan_b, focal):
    """Mean colour difference of view a's right third carried into view b."""
    h, w = a.shape[0], a.shape[1]
    rows, cols = np.mgrid[h // 4:3 * h // 4, 3 * w // 4:w - 2]
    x = cols + 0.5 - w / 2.0
    z = h / 2.0 - (rows + 0.5)
    # Direction in the world: the view turned by its pan about the vertical axis.
    pa = math.radians(pan_a)
    dx = x * math.cos(pa) - focal * math.sin(pa)
    dy = x * math.sin(pa) + focal * math.cos(pa)
    # Into view b: turn back by b's pan, then project on its image plane.
    pb = math.radians(pan_b)
    bx = dx * math.cos(pb) + dy * math.sin(pb)
    by = -dx * math.sin(pb) + dy * math.cos(pb)
    cb = np.rint(bx / by * focal + w / 2.0 - 0.5).astype(int)
    rb = np.rint(h / 2.0 - z / by * focal - 0.5).astype(int)
    inside = (by > 0) & (cb >= 0) & (cb < w) & (rb >= 0) & (rb < h)
    if inside.sum() < 100:
        return float("inf")
    return float(np.abs(a[rows[inside], cols[inside]] - b[rb[inside], cb[inside]]).mean())


def check(arguments):
    """Failures of one generated ring, each a line of text."""
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run(["/usr/bin/python3", GENERATOR, folder] + arguments, check=True)
        focal, views = read_truth(folder)
        failures = []
        for i in range(len(views) - 1):
            a = np.asarray(Image.open(os.path.join(folder, views[i][0])), dtype=np.float64)
            b = np.asarray(Image.open(os.path.join(folder, views[i + 1][0])), dtype=np.float64)
            right = mismatch(a, b, views[i][1], views[i + 1][1], focal)
            wrong = mismatch(a, b, views[i][1], views[i + 1][1] + 1.0, focal)
            if not right < 6 or not wrong > 1.5 * right:
                failures.append("%s views %d/%d: %.2f with the truth, %.2f one degree off"
                                % (" ".join(arguments), i, i + 1, right, wrong))
        return failures


def main():
    common = ["--width", "160", "--height", "120", "--quality", "98"]
    failures = check(["--count", "6", "--pan-jitter", "3"] + common)
    # A lens of its own: the views go round the full turn at 360 / count.
    failures += check(["--count", "10", "--hfov", "65"] + common)
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
