#!/usr/bin/python3
"""What it costs to start and end a batch job, against libjpeg-turbo's djpeg of a tiny file.

A batch job whose input is missing does nothing but start, find that out, report it and
end: its wall time is the program's own start-up and shut-down (loading the program and
its libraries, the bus, the configuration, the panorama module and its settings). The
yardstick is djpeg decoding a 16 x 16 JPEG (made by cjpeg from a PPM written here) into
/dev/null, about the least a process that links an image library can do. The two run in
turn, many times, so that a busy machine slows both alike; the median and the minimum
wall time of each are reported, with the ratio of the medians.

The job runs with a private settings file and state folder and without a display, as a
batch job on a server would.

usage: batch_startup.py [--runs N] [--limit RATIO] PROGRAM
With --limit the script exits 1 when the ratio of the medians exceeds RATIO."""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time


def tiny_jpeg(folder):
    ppm = os.path.join(folder, "tiny.ppm")
    pixels = b"".join(bytes((x * 16, y * 16, 128)) for y in range(16) for x in range(16))
    with open(ppm, "wb") as f:
        f.write(b"P6\n16 16\n255\n" + pixels)
    jpeg = os.path.join(folder, "tiny.jpg")
    subprocess.run(["cjpeg", "-outfile", jpeg, ppm], check=True)
    return jpeg


def wall_time(command, env, expected):
    start = time.perf_counter()
    status = subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
    elapsed = time.perf_counter() - start
    if status != expected:
        sys.exit("batch_startup: %s ended with %d, not %d" % (command[0], status, expected))
    return elapsed * 1000.0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=200)
    parser.add_argument("--limit", type=float)
    parser.add_argument("program")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        env = {key: value for key, value in os.environ.items() if key not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update(LUMIVEX_PROFILE=os.path.join(folder, "settings.ini"), XDG_STATE_HOME=os.path.join(folder, "state"),
                   XDG_CONFIG_HOME=os.path.join(folder, "config"), HOME=folder)
        djpeg = ["djpeg", "-outfile", os.devnull, tiny_jpeg(folder)]
        job = [os.path.abspath(args.program), "-o", os.path.join(folder, "out.qxr"), os.path.join(folder, "missing.jpg")]
        wall_time(job, env, 1)  # the first run writes the settings file; every later one reads it
        times = {"djpeg": [], "batch": []}
        for _ in range(args.runs):
            times["djpeg"].append(wall_time(djpeg, env, 0))
            times["batch"].append(wall_time(job, env, 1))
    for name, values in times.items():
        print("%-6s median %6.2f ms  min %6.2f ms  (%d runs)" % (name, statistics.median(values), min(values),
                                                               len(values)))
    ratio = statistics.median(times["batch"]) / statistics.median(times["djpeg"])
    print("ratio of the medians: %.2f" % ratio)
    if args.limit is not None and ratio > args.limit:
        print("over the limit of %.2f" % args.limit)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
