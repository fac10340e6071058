#!/usr/bin/python3
"""The whole batch job of Lumivex against OpenCV's panorama stitcher on the same ring.

A ring of 12 views of 1600 x 1200 (by default) is generated from a photograph wrapped on
a cylinder (tools/ringgen). Lumivex runs its batch mode, without a display, from the
numbered set to a JPEG: loading, stitching, composing and saving. OpenCV (Debian's
python3-opencv) runs cv2.Stitcher with all defaults on the same files, reading them and
writing its JPEG. As the floor that no stitcher can beat, libjpeg-turbo's djpeg decodes
every input and cjpeg encodes a panorama of Lumivex's output size (quality 75, as the
batch job writes). Lumivex runs twice per round: on every processor the process may use
and on one (taskset -c 0), whose panorama must be the same file byte for byte. Runs
alternate; the minimum and the median wall time of each are reported with the median
peak memory (the largest resident set of the process), the ratios of the medians, and a
table row of the figures.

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


def measured(command, env=None):
    """Wall time (s) and peak resident set (MB) of one process, reaped with wait4."""
    start = time.monotonic()
    pid = os.fork()
    if pid == 0:
        try:
            devnull = os.open(os.devnull, os.O_WRONLY)
            os.dup2(devnull, 1)
            os.dup2(devnull, 2)
            os.execvpe(command[0], command, env if env is not None else os.environ)
        finally:
            os._exit(127)
    _, status, usage = os.wait4(pid, 0)
    elapsed = time.monotonic() - start
    if status != 0:
        sys.exit("race: %s failed (status %d)" % (" ".join(command), status))
    return elapsed, usage.ru_maxrss / 1024.0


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
    # Settings, trace and state of the race's own: the shared home's settings (a quality
    # an earlier session chose, say) would change what the job writes and how long it takes.
    env = {key: value for key, value in os.environ.items() if key not in ("DISPLAY", "WAYLAND_DISPLAY")}
    home = os.path.join(work, "home")
    os.makedirs(home, exist_ok=True)
    env.update(LUMIVEX_PROFILE=os.path.join(home, "settings.ini"), XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_STATE_HOME=os.path.join(home, "state"), HOME=home)
    job = os.path.join(work, "opencv_job.py")
    with open(job, "w") as f:
        f.write(OPENCV_JOB)
    inputs = sorted(os.path.join(ring, f) for f in os.listdir(ring) if f.startswith("IMG_"))
    set_name = os.path.join(ring, "IMG_0001#%d.jpg" % len(inputs))
    # One job first, so that the codec floor encodes a panorama of our output's size.
    measured([lumivex, "-o", ours, set_name], env)
    panorama_ppm = os.path.join(work, "panorama.ppm")
    subprocess.run(["djpeg", "-outfile", panorama_ppm, ours], check=True)
    ours_one = os.path.join(work, "lumivex_one_core.jpg")
    lv_runs, one_runs, cv_runs, codec_times = [], [], [], []
    for _ in range(args.runs):
        lv_runs.append(measured([lumivex, "-o", ours, set_name], env))
        one_runs.append(measured(["taskset", "-c", "0", lumivex, "-o", ours_one, set_name], env))
        cv_runs.append(measured(["/usr/bin/python3", job, ring, theirs]))
        codec_times.append(codec_floor(inputs, panorama_ppm, work))
    with open(ours, "rb") as a, open(ours_one, "rb") as b:
        if a.read() != b.read():
            sys.exit("race: the panorama on one core differs from the one on every core")
    lw, lh = image_size(ours)
    cw, ch = image_size(theirs)

    def report(name, runs, size):
        times = [t for t, _ in runs]
        print("%-19s min %.3f s, median %.3f s, peak %.0f MB (panorama %d x %d)"
              % (name, min(times), statistics.median(times), statistics.median(m for _, m in runs), *size))
        return statistics.median(times), statistics.median(m for _, m in runs)

    lv_s, lv_mb = report("Lumivex batch job:", lv_runs, (lw, lh))
    one_s, one_mb = report("Lumivex, one core:", one_runs, (lw, lh))
    cv_s, cv_mb = report("OpenCV Stitcher:", cv_runs, (cw, ch))
    print("djpeg + cjpeg:      min %.3f s, median %.3f s (%d inputs decoded, one panorama encoded)"
          % (min(codec_times), statistics.median(codec_times), len(inputs)))
    print("Lumivex / OpenCV (medians): %.3f" % (lv_s / cv_s))
    print("Lumivex / codec floor (medians): %.2f" % (lv_s / statistics.median(codec_times)))
    print("the same panorama bytes on one core and on every core")
    print("| %d x %dx%d ring | %.2f / %.0f | %.2f / %.0f | %.3f | %.2f / %.0f |"
          % (len(inputs), args.width, args.height, cv_s, cv_mb, lv_s, lv_mb, lv_s / cv_s, one_s, one_mb))
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
