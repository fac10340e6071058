#!/usr/bin/python3
"""The whole batch job of Lumivex against OpenCV's panorama stitcher on the same ring.

A ring of 12 views of 1600 x 1200 (by default) is generated from a photograph wrapped on
a cylinder (tools/ringgen). Lumivex runs its batch mode, without a display, from the
numbered set to a JPEG: loading, stitching, composing and saving. OpenCV (Debian's
python3-opencv) runs cv2.Stitcher with all defaults on the same files, reading them and
writing its JPEG. As the floor that no stitcher can beat, libjpeg-turbo's djpeg decodes
every input and cjpeg encodes a panorama of Lumivex's output size (quality 75, as the
batch job writes). Runs alternate; the minimum and the median wall time of each are
reported, with the ratios of the medians.

The views carry a little pan and tilt jitter by default: on a perfectly regular ring of
1600 x 1200 views OpenCV's bundle adjustment gives up (status 3).

usage: stitch_race.py [--runs N] [--count N] [--width W] [--height H] [--keep FOLDER] BUILD_DIR
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
RINGGEN = os.path.join(HERE, "..", "tools", "ringgen", "ringgen.py")

OPENCV_JOB = r'''
import glob, sys, cv2
images = [cv2.imread(p) for p in sorted(glob.glob(sys.argv[1] + "/IMG_*.jpg"))]
status, pano = cv2.Stitcher_create().stitch(images)
if status != 0:
    sys.exit("stitcher status %d" % status)
cv2.imwrite(sys.argv[2], pano)
print("%d x %d" % (pano.shape[1], pano.shape[0]))
'''


def timed(command, env=None):
    start = time.monotonic()
    run = subprocess.run(command, capture_output=True, text=True, env=env)
    elapsed = time.monotonic() - start
    if run.returncode != 0:
        sys.exit("race: %s failed: %s" % (command[0], (run.stderr or run.stdout).strip()[-400:]))
    return elapsed, run.stdout


def codec_floor(inputs, panorama_ppm, work):
    """Decoding every input and encoding one panorama with libjpeg-turbo's tools."""
    start = time.monotonic()
    for path in inputs:
        subprocess.run(["djpeg", "-outfile", os.path.join(work, "decoded.ppm"), path], check=True)
    subprocess.run(["cjpeg", "-quality", "75", "-outfile", os.path.join(work, "encoded.jpg"), panorama_ppm],
                   check=True)
    return time.monotonic() - start


def image_size(path):
    from PIL import Image
    with Image.open(path) as image:
        return image.size


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("build", help="the build folder holding bin/Lumivex")
    p.add_argument("--runs", type=int, default=5)
    p.add_argument("--count", type=int, default=12)
    p.add_argument("--width", type=int, default=1600)
    p.add_argument("--height", type=int, default=1200)
    p.add_argument("--pan-jitter", default="2")
    p.add_argument("--tilt-jitter", default="1")
    p.add_argument("--seed", default="7")
    p.add_argument("--keep", help="folder to keep the ring and both panoramas in")
    args = p.parse_args()
    work = args.keep or tempfile.mkdtemp(prefix="lumivex_race_")
    ring = os.path.join(work, "ring")
    if not os.path.exists(os.path.join(ring, "truth.txt")):
        subprocess.run(["/usr/bin/python3", RINGGEN, "--count", str(args.count), "--width", str(args.width),
                        "--height", str(args.height), "--pan-jitter", args.pan_jitter, "--tilt-jitter",
                        args.tilt_jitter, "--seed", args.seed, ring], check=True)
    lumivex = os.path.join(os.path.abspath(args.build), "bin", "Lumivex")
    ours, theirs = os.path.join(work, "lumivex.jpg"), os.path.join(work, "opencv.jpg")
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    job = os.path.join(work, "opencv_job.py")
    with open(job, "w") as f:
        f.write(OPENCV_JOB)
    inputs = sorted(os.path.join(ring, f) for f in os.listdir(ring) if f.startswith("IMG_"))
    set_name = os.path.join(ring, "IMG_0001#%d.jpg" % len(inputs))
    # One job first, so that the codec floor encodes a panorama of our output's size.
    timed([lumivex, "-o", ours, set_name], env)
    panorama_ppm = os.path.join(work, "panorama.ppm")
    subprocess.run(["djpeg", "-outfile", panorama_ppm, ours], check=True)
    lv_times, cv_times, codec_times = [], [], []
    for _ in range(args.runs):
        lv_times.append(timed([lumivex, "-o", ours, set_name], env)[0])
        cv_times.append(timed(["/usr/bin/python3", job, ring, theirs])[0])
        codec_times.append(codec_floor(inputs, panorama_ppm, work))
    lw, lh = image_size(ours)
    cw, ch = image_size(theirs)
    print("Lumivex batch job: min %.3f s, median %.3f s (panorama %d x %d)"
          % (min(lv_times), statistics.median(lv_times), lw, lh))
    print("OpenCV Stitcher:   min %.3f s, median %.3f s (panorama %d x %d)"
          % (min(cv_times), statistics.median(cv_times), cw, ch))
    print("djpeg + cjpeg:      min %.3f s, median %.3f s (%d inputs decoded, one panorama encoded)"
          % (min(codec_times), statistics.median(codec_times), len(inputs)))
    print("Lumivex / OpenCV (medians): %.3f" % (statistics.median(lv_times) / statistics.median(cv_times)))
    print("Lumivex / codec floor (medians): %.2f" % (statistics.median(lv_times) / statistics.median(codec_times)))
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
