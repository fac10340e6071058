#!/usr/bin/python3
"""The program's main job, run as a user runs it: Lumivex in batch mode with no display on
generated rings of photographs, every output checked with independent tools (PIL for the
images, the tagged-stream checker for main.xql, ffprobe for the movie, exiftool for the
shooting times that split a wildcard set into groups)."""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from batchrun import SOURCE, expect, failures, lumivex, ring  # noqa: E402

WORK = os.path.join(os.environ.get("LV_TEST_TMP", "/tmp"), "batch_job_check")
sys.path.insert(0, os.path.join(SOURCE, "scene", "tests"))
import xqlcheck  # noqa: E402


def image_size(path):
    from PIL import Image
    with Image.open(path) as im:
        im.load()
        return im.size, im.format


def main():
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    photos = os.path.join(WORK, "photos")
    ring(photos)
    series = os.path.join(photos, "IMG_0001#8.jpg")
    out = os.path.join(WORK, "out")
    os.makedirs(out)

    # Format 0: the panorama folder with the image and its scene stream.
    r = lumivex("-o", os.path.join(out, "room.qxr"), series)
    expect(r.returncode == 0, "room.qxr: exit %d, %s" % (r.returncode, r.stderr))
    expect("is stitched successfully!" in r.stdout, "room.qxr: no success status: %r" % r.stdout)
    folder = os.path.join(out, "room.qxr")
    size, kind = image_size(os.path.join(folder, "room.jpg"))
    expect(kind == "JPEG" and size[0] > 4 * size[1] and size[1] > 100, "room.jpg has size %r" % (size,))
    try:
        xqlcheck.check(os.path.join(folder, "main.xql"))
    except xqlcheck.Problem as e:
        expect(False, "main.xql: %s" % e)
    stream = open(os.path.join(folder, "main.xql"), "rb").read()
    expect(b"room.jpg" in stream, "main.xql does not name room.jpg")

    # Formats 3 and 2: a JPEG, with its page when asked.
    r = lumivex("/htm", "-o", os.path.join(out, "flat.jpg"), series)
    expect(r.returncode == 0, "flat.jpg: exit %d, %s" % (r.returncode, r.stderr))
    flat, kind = image_size(os.path.join(out, "flat.jpg"))
    # Each format has its own output size; the panorama's shape stays.
    expect(kind == "JPEG" and abs(flat[0] / flat[1] - size[0] / size[1]) < 0.1, "flat.jpg is %r, the folder's image %r"
           % (flat, size))
    page = open(os.path.join(out, "flat.html"), "rb").read()
    expect(b"<img src='flat.jpg'" in page and b"\r\n" in page, "flat.html is not the plain JPEG page")

    # Format 1: a QuickTime VR movie.
    r = lumivex("-o", os.path.join(out, "room.mov"), series)
    expect(r.returncode == 0, "room.mov: exit %d, %s" % (r.returncode, r.stderr))
    probe = subprocess.run(["ffprobe", "-v", "error", "-ignore_editlist", "1", "-show_entries",
                            "stream=codec_tag_string", "-of", "csv=p=0", os.path.join(out, "room.mov")],
                           capture_output=True, text=True)
    expect(probe.stdout.split() == ["qtvr", "pano", "jpeg"], "room.mov streams: %r" % probe.stdout)

    # Failures end with a message and a non-zero status, and lose nothing.
    before = open(os.path.join(folder, "room.jpg"), "rb").read()
    r = lumivex("-o", os.path.join(out, "room.qxr"), os.path.join(photos, "MISSING_0001#8.jpg"))
    expect(r.returncode != 0 and r.stderr.strip(), "a missing set: exit %d, stderr %r" % (r.returncode, r.stderr))
    expect(open(os.path.join(folder, "room.jpg"), "rb").read() == before, "a failed run changed room.jpg")
    broken = os.path.join(WORK, "broken")
    os.makedirs(broken)
    open(os.path.join(broken, "bad_1.jpg"), "wb").write(b"\xff\xd8 not a picture")
    shutil.copy(os.path.join(photos, "IMG_0001.jpg"), os.path.join(broken, "bad_2.jpg"))
    r = lumivex("-o", os.path.join(out, "bad.qxr"), os.path.join(broken, "bad_1#2.jpg"))
    expect(r.returncode != 0 and r.stderr.strip(), "an unreadable image: exit %d" % r.returncode)
    open(os.path.join(out, "blocked"), "w").write("a file where a folder would be")
    r = lumivex("-o", os.path.join(out, "blocked", "x.jpg"), series)
    expect(r.returncode != 0 and "Can't save" in r.stderr, "a failed save: exit %d, %r" % (r.returncode, r.stderr))

    # An output that names one of the set's photographs is refused, the photograph kept.
    photo = os.path.join(photos, "IMG_0003.jpg")
    original = open(photo, "rb").read()
    r = lumivex("-o", photo, series)
    expect(r.returncode != 0 and "one of the images" in r.stderr, "output onto a photo: exit %d, %r"
           % (r.returncode, r.stderr))
    expect(open(photo, "rb").read() == original, "the photograph named as output was overwritten")

    # Images too narrow for a seam band (under ten pixels) still stitch to an end.
    narrow = os.path.join(WORK, "narrow")
    os.makedirs(narrow)
    from PIL import Image
    for i in (1, 2):
        Image.new("RGB", (8, 128), (40 * i, 90, 160)).save(os.path.join(narrow, "slit_%d.jpg" % i))
    try:
        r = lumivex("-o", os.path.join(out, "slit.qxr"), os.path.join(narrow, "slit_1#2.jpg"))
        expect(r.returncode == 0, "narrow images: exit %d, %s" % (r.returncode, r.stderr))
    except subprocess.TimeoutExpired:
        expect(False, "narrow images: the job never ends")

    # A ring too small for a movie's multiples of 96 x 16 pixels fails with a message
    # instead of writing a 1-pixel-wide movie as a success.
    tiny = os.path.join(WORK, "tiny")
    ring(tiny, count=8, width=24, height=16)
    r = lumivex("-o", os.path.join(out, "tiny.mov"), os.path.join(tiny, "IMG_0001#8.jpg"))
    expect(r.returncode != 0 and "too small for a movie" in r.stderr, "a tiny movie: exit %d, %r" % (r.returncode, r.stderr))
    expect(not os.path.exists(os.path.join(out, "tiny.mov")), "a tiny movie was written")

    # A wildcard set whose shots lie ten minutes apart gives one panorama per group, each
    # named from the one output name.
    shots = os.path.join(WORK, "shots")
    ring(shots, count=8, first=1, seed=5)
    ring(shots, count=8, first=101, seed=6)
    for number in range(1, 9):
        for first, minute in ((0, 0), (100, 10)):
            name = os.path.join(shots, "IMG_%04d.jpg" % (first + number))
            stamp = "2026:06:01 12:%02d:%02d" % (minute, number)
            subprocess.run(["exiftool", "-q", "-overwrite_original", "-DateTimeOriginal=" + stamp, name], check=True)
    tours = os.path.join(WORK, "tours")
    os.makedirs(tours)
    r = lumivex("-g", "120", "-o", os.path.join(tours, "tour.qxr"), os.path.join(shots, "*.jpg"))
    expect(r.returncode == 0, "groups: exit %d, %s" % (r.returncode, r.stderr))
    made = sorted(n for n in os.listdir(tours) if n.endswith(".qxr"))
    expect(len(made) == 2, "groups: outputs %r" % made)
    expect(all(len(n) < 40 for n in made), "group output names pile up: %r" % made)
    for name in made:
        inner = [n for n in os.listdir(os.path.join(tours, name)) if n.endswith(".jpg")]
        expect(len(inner) == 1, "%s holds %r" % (name, inner))

    print("%d passed, %d failed" % (0 if failures else 1, 1 if failures else 0))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
