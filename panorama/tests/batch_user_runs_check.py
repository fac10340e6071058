#!/usr/bin/python3
"""Batch runs as a new user makes them: output names of every kind the file system allows,
a pattern the shell expanded, photographs that are cut short or are no photographs,
file names with the list separators in them, shooting-time groups with a stripped or a
broken file, a stray file beside a movie, an output of an unknown extension. Outputs are
checked with independent readers (PIL, the tagged-stream checker, the pages parsed as
HTML with their addresses decoded, exiftool to set shooting times)."""
import html.parser
import os
import re
import shutil
import subprocess
import sys
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import batchrun  # noqa: E402
from batchrun import BIN, SOURCE, expect, failures  # noqa: E402

WORK = os.path.join(os.environ.get("LV_TEST_TMP", "/tmp"), "batch_user_runs_check")
PROFILE = os.path.join(WORK, "profile.ini")
sys.path.insert(0, os.path.join(SOURCE, "scene", "tests"))
import xqlcheck  # noqa: E402


def ring(folder, count=4, first=1, seed=3):
    batchrun.ring(folder, count=count, first=first, seed=seed, width=160, height=120)


def lumivex(*args, profile=""):
    # Each run starts from the settings it is given, in a profile of its own.
    with open(PROFILE, "w") as f:
        f.write(profile)
    return batchrun.lumivex(*args, env_extra={"LUMIVEX_PROFILE": PROFILE})


def jpeg_size(path):
    from PIL import Image
    try:
        with Image.open(path) as im:
            im.load()
            return im.size if im.format == "JPEG" else None
    except OSError:
        return None


class Addresses(html.parser.HTMLParser):
    """The relative addresses a page asks for: img src, param data/src, embed src."""

    def __init__(self):
        super().__init__()
        self.found = []

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag in ("img", "embed") and a.get("src"):
            self.found.append(a["src"])
        if tag == "param" and a.get("name") in ("data", "src"):
            self.found.append(a["value"])

    def handle_data(self, data):
        # createPanorama(..., 'NAME.jpg' ...) inside a script element: a JavaScript string.
        for literal in re.findall(r"createPanorama\((.*?)\)", data):
            for piece in re.findall(r"'((?:[^'\\]|\\.)*)'", literal):
                text = re.sub(r"\\x([0-9A-Fa-f]{2})", lambda m: chr(int(m.group(1), 16)), piece)
                text = re.sub(r"\\(.)", r"\1", text)
                if text.endswith(".jpg") and text not in ("panel.jpg", "slider.jpg"):
                    self.found.append(text)


def page_addresses(page):
    parser = Addresses()
    parser.feed(open(page, encoding="utf-8", errors="strict").read())
    # A relative address is decoded once by the browser; what it names must be the file.
    return [urllib.parse.unquote(a, errors="strict") for a in parser.found]


def xql_dump(stream):
    r = subprocess.run([os.path.join(BIN, "lvtool"), "xql", "dump", stream], capture_output=True, text=True,
                       errors="replace")
    return r.stdout


# Output names with dots, blanks, quotes, the URL characters '#', '?' and '%', and non-ASCII.
NAMES = ["trip.2024.05", "my room", "it's \"here\"", "a#b", "why?", "100%", "Zürich été", "a.b#c?d%e"]


def check_output_names(series, out):
    for name in NAMES:
        base = os.path.join(out, name)
        # The panorama folder and its applet page.
        r = lumivex("/htm", "-o", base + ".qxr", series)
        expect(r.returncode == 0, "%r.qxr: exit %d, %s" % (name, r.returncode, r.stderr))
        expect("File %s.qxr\n is stitched successfully!" % base in r.stdout, "%r.qxr: status %r" % (name, r.stdout))
        folder = base + ".qxr"
        expect(jpeg_size(os.path.join(folder, name + ".jpg")) is not None,
               "%r.qxr holds %r" % (name, os.listdir(folder) if os.path.isdir(folder) else None))
        try:
            xqlcheck.check(os.path.join(folder, "main.xql"))
        except (xqlcheck.Problem, OSError) as e:
            expect(False, "%r.qxr/main.xql: %s" % (name, e))
        dump = xql_dump(os.path.join(folder, "main.xql"))
        # The nodes stand at the top of the scene, not nested under the material.
        expect(re.search(r"^DATA\.NODE\.panorama\.TYPE ", dump, re.M) is not None,
               "%r.qxr: the panorama node is nested: %s" % (name, dump[:600]))
        expect(('"%s.jpg"' % name) in dump, "%r.qxr: main.xql does not map %r" % (name, name + ".jpg"))
        page = base + ".html"
        expect(os.path.isfile(page), "%r: no page %r" % (name, os.listdir(out)))
        if os.path.isfile(page):
            asked = page_addresses(page)
            expect(asked == [name + ".qxr"], "%r: the applet page asks for %r" % (name, asked))
        # A JPEG and its plain page.
        r = lumivex("/htm", "-o", base + ".jpg", series)
        expect(r.returncode == 0, "%r.jpg: exit %d, %s" % (name, r.returncode, r.stderr))
        expect(jpeg_size(base + ".jpg") is not None, "%r.jpg is no JPEG" % name)
        if os.path.isfile(page):
            asked = page_addresses(page)
            expect(asked == [name + ".jpg"] and all(os.path.isfile(os.path.join(out, a)) for a in asked),
                   "%r: the plain page asks for %r" % (name, asked))


def check_script_viewer_page(series, out):
    # The JavaScript viewer's page, as the README tells how to ask for it.
    profile = '[Settings]\n"SaveFormat"=dword:00000002\n"SavePanel"=dword:00000000\n'
    name = "js #1.2"
    r = lumivex("/htm", "-o", os.path.join(out, name + ".jpg"), series, profile=profile)
    expect(r.returncode == 0, "script page: exit %d, %s" % (r.returncode, r.stderr))
    page = os.path.join(out, name + ".html")
    text = open(page, encoding="utf-8").read() if os.path.isfile(page) else ""
    expect("<script src='QXRview.js'></script>" in text, "script page: no viewer script in %r" % text[:300])
    asked = page_addresses(page) if text else []
    expect(asked == [name + ".jpg"], "script page asks for %r" % asked)
    expect(os.path.isfile(os.path.join(out, "QXRview.js")), "script page: the viewer file was not copied")


def check_expanded_pattern(photos, out):
    files = sorted(os.path.join(photos, n) for n in os.listdir(photos) if n.endswith(".jpg"))
    target = os.path.join(out, "expanded.qxr")
    r = lumivex("-o", target, *files)
    expect(r.returncode != 0 and "Quote" in r.stderr and "stitched successfully" not in r.stdout,
           "an expanded pattern: exit %d, %r, %r" % (r.returncode, r.stdout, r.stderr))
    expect(not os.path.exists(target), "an expanded pattern wrote %s" % target)


def check_unreadable_photographs(photos, out):
    # (how the third photograph is spoiled, what the message must say)
    cases = [
        ("cut short", lambda data: data[:len(data) // 2], "Can't load image"),
        ("empty", lambda data: b"", "Can't read file"),
        ("text", lambda data: b"just some text\n", "Can't read file"),
        ("another format", lambda data: b"GIF89a\x01\x00", "Can't read file"),
    ]
    for what, spoil, message in cases:
        folder = os.path.join(WORK, "spoilt")
        shutil.rmtree(folder, ignore_errors=True)
        shutil.copytree(photos, folder)
        third = os.path.join(folder, "IMG_0003.jpg")
        data = open(third, "rb").read()
        open(third, "wb").write(spoil(data))
        target = os.path.join(out, "spoilt.qxr")
        shutil.rmtree(target, ignore_errors=True)
        r = lumivex("-o", target, os.path.join(folder, "IMG_0001#4.jpg"))
        expect(r.returncode != 0 and "stitched successfully" not in r.stdout,
               "%s photograph: exit %d, %r" % (what, r.returncode, r.stdout))
        expect(message in r.stderr and third in r.stderr, "%s photograph: stderr %r" % (what, r.stderr))
        expect(not os.path.exists(target), "%s photograph: an output was written" % what)


def check_list_separators_in_names(photos, out):
    # ',' and '=' separate the items and options of a set's file list.
    folder = os.path.join(WORK, "separators")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for i, name in enumerate(["a,1.jpg", "b=2.jpg", "c, d.jpg", "rotate=90.jpg"]):
        shutil.copy(os.path.join(photos, "IMG_%04d.jpg" % (i + 1)), os.path.join(folder, name))
    r = lumivex("-o", os.path.join(out, "separators.qxr"), os.path.join(folder, "*.jpg"))
    expect(r.returncode == 0, "names with separators: exit %d, %s" % (r.returncode, r.stderr))
    # The same four photographs under plain names give the same panorama.
    r = lumivex("-o", os.path.join(out, "plain.qxr"), os.path.join(photos, "IMG_0001#4.jpg"))
    expect(r.returncode == 0, "plain names: exit %d, %s" % (r.returncode, r.stderr))
    odd = jpeg_size(os.path.join(out, "separators.qxr", "separators.jpg"))
    plain = jpeg_size(os.path.join(out, "plain.qxr", "plain.jpg"))
    expect(odd is not None and odd == plain, "names with separators give %r, plain names %r" % (odd, plain))


def stamp(path, when):
    subprocess.run(["exiftool", "-q", "-overwrite_original", "-DateTimeOriginal=" + when, path], check=True)


def check_groups(out):
    shots = os.path.join(WORK, "groups")
    shutil.rmtree(shots, ignore_errors=True)
    ring(shots, count=4, first=1, seed=5)
    ring(shots, count=4, first=101, seed=6)
    for number in range(1, 5):
        for first, minute in ((0, 0), (100, 10)):
            stamp(os.path.join(shots, "IMG_%04d.jpg" % (first + number)), "2026:06:01 12:%02d:%02d" % (minute, number))
    # One file of the first series has lost its shooting time: it stays in its series.
    subprocess.run(["exiftool", "-q", "-overwrite_original", "-all=", os.path.join(shots, "IMG_0002.jpg")], check=True)
    tours = os.path.join(out, "tours")
    os.makedirs(tours)
    r = lumivex("-g", "120", "-o", os.path.join(tours, "tour.qxr"), os.path.join(shots, "*.jpg"))
    expect(r.returncode == 0, "groups: exit %d, %s" % (r.returncode, r.stderr))
    made = sorted(os.listdir(tours))
    expect(made == ["tourIMG_0001.qxr", "tourIMG_0101.qxr"], "groups with a stripped file: %r" % made)

    # A broken file in the first group: that group fails, the second is still written,
    # and the job's status is a failure.
    open(os.path.join(shots, "IMG_0003.jpg"), "wb").write(b"")
    shutil.rmtree(tours)
    os.makedirs(tours)
    r = lumivex("-g", "120", "-o", os.path.join(tours, "tour.qxr"), os.path.join(shots, "*.jpg"))
    expect(r.returncode != 0, "a broken group: exit %d" % r.returncode)
    expect(sorted(os.listdir(tours)) == ["tourIMG_0101.qxr"], "a broken group: written %r" % os.listdir(tours))
    expect("IMG_0003.jpg" in r.stderr, "a broken group: stderr %r" % r.stderr)


def check_movie_beside_a_stray_file(series, out):
    target = os.path.join(out, "room.mov")
    open(os.path.join(out, "room.mot"), "wb").write(b"left by an earlier run")
    r = lumivex("-o", target, series)
    expect(r.returncode == 0 and open(target, "rb").read(8)[4:] == b"moov",
           "a movie beside room.mot: exit %d, %s" % (r.returncode, r.stderr))
    expect(open(os.path.join(out, "room.mot"), "rb").read() == b"left by an earlier run", "room.mot was touched")


def check_status_names_the_written_file(series, out):
    r = lumivex("-o", os.path.join(out, "picture.png"), series)
    written = os.path.join(out, "picture.qxr")
    expect(r.returncode == 0 and os.path.isdir(written), "picture.png: exit %d, %r" % (r.returncode, os.listdir(out)))
    expect("File %s\n is stitched successfully!" % written in r.stdout, "picture.png: the status says %r" % r.stdout)


def main():
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    photos = os.path.join(WORK, "photos")
    ring(photos)
    series = os.path.join(photos, "IMG_0001#4.jpg")
    for check in (check_output_names, check_script_viewer_page, check_movie_beside_a_stray_file,
                  check_status_names_the_written_file):
        out = os.path.join(WORK, check.__name__)
        os.makedirs(out)
        check(series, out)
    for check in (check_expanded_pattern, check_unreadable_photographs, check_list_separators_in_names):
        out = os.path.join(WORK, check.__name__)
        os.makedirs(out)
        check(photos, out)
    out = os.path.join(WORK, "groups_out")
    os.makedirs(out)
    check_groups(out)
    print("%d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
