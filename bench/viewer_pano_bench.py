#!/usr/bin/python3
"""The view's 3D port drawing the batch job's panorama: a ring of photographs is
generated (tools/ringgen), Lumivex stitches it in batch mode into a ".qxr" panorama
folder, and viewer_bench draws that panorama through the scene stream at 1024 x 768
(BM_ScenePortPanorama) and draws and presents it at 1024 x 768, 1280 x 1024 and
1920 x 1080 (BM_ScenePortPanoramaPresented), reporting milliseconds per frame.

usage: viewer_pano_bench.py [--count N] [--width W] [--height H] BUILD_DIR
"""
import argparse
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
RINGGEN = os.path.join(HERE, "..", "tools", "ringgen", "ringgen.py")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--count", type=int, default=8)
    parser.add_argument("--width", type=int, default=640)
    parser.add_argument("--height", type=int, default=480)
    parser.add_argument("build")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as work:
        photos = os.path.join(work, "photos")
        subprocess.run(["/usr/bin/python3", RINGGEN, "--count", str(args.count), "--width", str(args.width),
                        "--height", str(args.height), "--seed", "3", "--first", "1", photos],
                       check=True, stdout=subprocess.DEVNULL)
        panorama = os.path.join(work, "room.qxr")
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env["LUMIVEX_PROFILE"] = os.path.join(work, "profile.ini")
        series = os.path.join(photos, "IMG_0001#%d.jpg" % args.count)
        batch = subprocess.run([os.path.join(args.build, "bin", "Lumivex"), "-o", panorama, series],
                               capture_output=True, text=True, env=env, timeout=600)
        if batch.returncode != 0 or not os.path.isdir(panorama):
            sys.exit("the batch job failed: %s%s" % (batch.stdout, batch.stderr))
        env["LV_BENCH_PANORAMA"] = panorama
        bench = subprocess.run([os.path.join(args.build, "bench", "viewer_bench"), "--benchmark_filter=Panorama"],
                               env=env, timeout=600)
        sys.exit(bench.returncode)


if __name__ == "__main__":
    main()
