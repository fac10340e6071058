#!/usr/bin/python3
"""The program's batch job on a generated closed ring, without a display: it loads the
numbered set, stitches it, composes and saves a JPEG; PIL reads the result, which must
be a full turn (much wider than tall) with no black gap where the search failed.

Lines given after the program replace the lines of the same key in the program's
configuration, in a copy of the program folder: the job must not depend on them."""
import os
import shutil
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image

PROGRAM = sys.argv[1]
SOURCE = os.environ.get("LV_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
GENERATOR = os.path.join(SOURCE, "tools", "ringgen", "ringgen.py")


def configured_copy(folder, lines):
    """A copy of the program's folder whose configuration holds the given lines instead
    of the shipped lines of the same keys; the program to run in it."""
    source = os.path.dirname(os.path.abspath(PROGRAM))
    target = os.path.join(folder, "program")
    shutil.copytree(source, target, ignore=shutil.ignore_patterns("lvtool", "*.avi"))
    config = os.path.join(target, "Lumivex.ini")
    with open(config) as f:
        shipped = f.read().splitlines()
    wanted = {line.split("=")[0].strip().lower(): line for line in lines}
    kept = [line for line in shipped if line.split("=")[0].strip().lower() not in wanted]
    with open(config, "w") as f:
        f.write("\n".join(list(wanted.values()) + kept) + "\n")
    return os.path.join(target, os.path.basename(PROGRAM))


def main():
    with tempfile.TemporaryDirectory() as folder:
        program = configured_copy(folder, sys.argv[2:]) if len(sys.argv) > 2 else PROGRAM
        subprocess.run(["/usr/bin/python3", GENERATOR, folder, "--count", "12", "--width", "320", "--height", "240",
                        "--pan-jitter", "2", "--exposure", "20", "--vignette", "0.2"], check=True)
        output = os.path.join(folder, "out.jpg")
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        run = subprocess.run([program, "-o", output, os.path.join(folder, "IMG_0001#12.jpg")], env=env,
                             capture_output=True, text=True, timeout=120)
        if run.returncode != 0:
            print("batch job failed (%d): %s" % (run.returncode, run.stderr.strip()))
            return 1
        if run.stdout.count("Stitching ") != 12:
            print("expected one stitching line per image:\n" + run.stdout)
            return 1
        image = Image.open(output)
        image.load()
        width, height = image.size
        if image.format != "JPEG" or width < 4 * height:
            print("not a full-turn panorama: %s %dx%d" % (image.format, width, height))
            return 1
        columns = np.asarray(image.convert("L"), dtype=np.float64).mean(axis=0)
        if columns.min() < 20:
            print("a dark column at %d: the ring has a gap" % int(columns.argmin()))
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
