#!/usr/bin/python3
"""Checks the scene chunk files that lvtool writes and reads, with independent tools: the
format reader chunkcheck.py (no code shared with the program), unzip -t and PIL.

  - importer fixtures saved as chunk files (archive and plain) pass the reader and load
    back to the importer's print-out, but for what loading changes by design: the
    ambient brightening, the current node, and moved nodes, which come back as replayed
    ":DATA.NODE.<name>.POS" records with their base values;
  - textures survive an archive (as JPEG members, within JPEG tolerance) and a plain save;
  - tagged -> chunk -> tagged keeps the stream; through ".qxr" moved nodes stay moved;
  - a save that cannot be written keeps the old file and fails;
  - ".xql" is refused; damaged files fail with the messages the user sees.

usage: chunkfile_tool.py LVTOOL
"""
import os
import re
import resource
import signal
import struct
import subprocess
import sys
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import chunkcheck  # noqa: E402
from toolcheck import expect, finish, work_folder  # noqa: E402
import importer_scripts  # noqa: E402

LVTOOL = sys.argv[1] if len(sys.argv) > 1 else "lvtool"
WORK = None


def run(*args, limit=None):
    def limited():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return subprocess.run([LVTOOL, *args], capture_output=True, text=True, timeout=120,
                          preexec_fn=limited if limit else None)


def checked(path, what):
    try:
        return chunkcheck.check(path)
    except chunkcheck.Problem as e:
        expect(False, "%s: %s" % (what, e))
        return None


def make_ring_images(folder):
    from PIL import Image
    os.makedirs(folder, exist_ok=True)
    for k in range(6):
        Image.new("RGB", (64, 48), (40 * k, 200 - 30 * k, 90)).save(os.path.join(folder, "img%02d.jpg" % (k + 1)))
    return folder


TRANSFORM_LINE = re.compile(r"^\s+(base position|local|extra) ")


def comparable(text):
    """The print-out without what loading changes by design (checked separately)."""
    lines = []
    for line in text.splitlines():
        if line.startswith(("attached ", "ports:", "  \"", "replayed ", "environment:", "texture ", "fog ",
                            "settings ", "palette ", "material ")):
            continue
        if TRANSFORM_LINE.match(line):
            continue
        lines.append(line.replace("current node -", "current node 0"))
    return lines


def moved_nodes(text):
    """(name, base values) of every node the print-out shows as moved."""
    found = []
    name = None
    for line in text.splitlines():
        m = re.match(r'^\s+\[\d+\] "(.*)" type', line)
        if m:
            name = m.group(1)
        m = re.match(r"^\s+base position \((.*)\) rotation \((.*)\) scale \((.*)\) moved$", line)
        if m:
            values = [float(v) for part in m.groups() for v in part.split(", ")]
            found.append((name, values))
    return found


def replayed(text):
    records = {}
    for line in text.splitlines():
        m = re.match(r"^replayed :DATA\.NODE\.(.*)\.POS 36 (.*)$", line)
        if m:
            records[m.group(1)] = [float(v) for v in m.group(2).split()]
    return records


def ambient(text):
    m = re.search(r"environment: ambient (\d+),(\d+),(\d+)", text)
    return tuple(int(v) for v in m.groups()) if m else None


def check_fixture(name, script, imported):
    for mode in ("archive", "plain"):
        out = os.path.join(WORK, "%s_%s.3d" % (name, mode))
        result = run("scene", "import", script, "--save", out, *(["--plain"] if mode == "plain" else []))
        expect(result.returncode == 0, "%s: import and %s save: %s" % (name, mode, result.stderr))
        if result.returncode != 0:
            continue
        expect(zipfile.is_zipfile(out) == (mode == "archive"), "%s: the %s save is %s a zip" % (name, mode, mode))
        if mode == "archive":
            unzip = subprocess.run(["unzip", "-t", out], capture_output=True, text=True)
            expect(unzip.returncode == 0, "%s: unzip -t accepts the archive: %s" % (name, unzip.stdout))
        checked(out, "%s %s" % (name, mode))
        loaded = run("scene", "load", out)
        expect(loaded.returncode == 0, "%s: %s file loads: %s" % (name, mode, loaded.stderr))
        expect(comparable(loaded.stdout) == comparable(imported),
               "%s: the %s file loads to the importer's table" % (name, mode))
        # Ambient brightening: a + 0.25 x (255 - a), truncated, once.
        before, after = ambient(imported), ambient(loaded.stdout)
        if before:
            expect(after == tuple(int(a + 0.25 * (255 - a)) for a in before),
                   "%s: ambient %s becomes %s" % (name, before, after))
        records = replayed(loaded.stdout)
        for node, base in moved_nodes(imported):
            got = records.get(node)
            expect(got is not None and all(abs(a - b) < 0.002 for a, b in zip(got, base)),
                   "%s: moved node %s returns as a replayed POS with %s (got %s)" % (name, node, base, got))
        expect(len(records) == len(moved_nodes(imported)), "%s: one replayed record per moved node" % name)


def check_textures(script):
    """The ring's six photographs survive both saves, within JPEG tolerance."""
    from PIL import Image
    for mode in ("archive", "plain"):
        out = os.path.join(WORK, "ring_%s.3d" % mode)
        folder = os.path.join(WORK, "ring_%s_textures" % mode)
        os.makedirs(folder, exist_ok=True)
        result = run("scene", "load", out, "--textures", folder)
        expect(result.returncode == 0 and len(re.findall(r"^texture \d+ written$", result.stdout, re.M)) == 6,
               "ring %s: six textures come back: %s" % (mode, result.stdout[-200:]))
        for k in range(6):
            path = os.path.join(folder, "%d.ppm" % k)
            if not os.path.isfile(path):
                continue
            got = Image.open(path).convert("RGB")
            want = (40 * k, 200 - 30 * k, 90)
            pixels = list(got.getdata())
            worst = max(max(abs(a - b) for a, b in zip(p, want)) for p in pixels)
            expect(worst <= 12, "ring %s: texture %d is its photograph (worst channel error %d)" % (mode, k, worst))
        if mode == "archive":
            members = zipfile.ZipFile(out).namelist()
            jpegs = [m for m in members if m.endswith(".jpg")]
            expect(len(jpegs) == 6, "the archive holds six JPEG members: %s" % members)
            for member in jpegs:
                import io
                image = Image.open(io.BytesIO(zipfile.ZipFile(out).read(member)))
                expect(image.format == "JPEG" and image.size == (64, 48), "member %s is a 64x48 JPEG" % member)


def dump(path):
    result = run("xql", "dump", path)
    expect(result.returncode == 0, "xql dump %s: %s" % (path, result.stderr))
    return result.stdout.splitlines()


def check_tagged_round_trip(script):
    tagged = os.path.join(WORK, "nodes.qxr")
    expect(run("scene", "import", script, "--save", tagged).returncode == 0, "nodes: saved as .qxr")
    first = dump(tagged)
    pos = [line for line in first if re.match(r"DATA\.NODE\.[^.]+\.POS 36 ", line)]
    expect(len(pos) == 3, "the .qxr keeps the three moved nodes as POS records: %s" % pos)
    again = os.path.join(WORK, "nodes_again.qxr")
    expect(run("scene", "convert", tagged, again).returncode == 0, "a .qxr converts to .qxr")
    # The first stream came from a table without materials; once imported, the scene has
    # its background, so the streams are compared from the second one on.
    first = dump(again)
    expect([line for line in first if line in pos] == pos, "through .qxr moved nodes stay moved")
    chunk = os.path.join(WORK, "nodes_tagged.3d")
    expect(run("scene", "convert", again, chunk).returncode == 0, "a .qxr converts to a chunk file")
    checked(chunk, "a .qxr converted to a chunk file")
    back = os.path.join(WORK, "nodes_back.qxr")
    expect(run("scene", "convert", chunk, back).returncode == 0, "the chunk file converts back to .qxr")
    # What the chunk file changes by design: the background's name, moved nodes (replayed
    # instead), the brightened ambient and the current node the loader sets.
    def same(lines):
        return [line for line in lines if "ENVIRONMENT.MAP" not in line and not re.match(r"DATA\.NODE\.[^.]+\.POS ", line)
                and "ENVIRONMENT.AMBIENT" not in line and "CURRENT.NODE" not in line]
    expect(same(dump(back)) == same(first), "tagged -> chunk -> tagged keeps every other record")
    loaded = run("scene", "load", chunk)
    expect(len(replayed(loaded.stdout)) == 3, "the chunk file replays the three moved nodes")


def check_failed_saves(script):
    """A save that cannot be written (here: a file size limit) fails and keeps the old file."""
    for mode, name in (("plain", "old_plain.3d"), ("archive", "old_archive.3d"), ("qxr", "old.qxr")):
        target = os.path.join(WORK, name)
        with open(target, "wb") as f:
            f.write(b"the old file")
        extra = ["--plain"] if mode == "plain" else []
        result = run("scene", "import", script, "--save", target, *extra, limit=2000)
        expect(result.returncode != 0, "%s: a save past the size limit fails" % mode)
        with open(target, "rb") as f:
            expect(f.read() == b"the old file", "%s: the failed save keeps the old file" % mode)
        leftovers = [e for e in os.listdir(WORK) if e.startswith("." + name)]
        expect(not leftovers, "%s: nothing is left beside the target: %s" % (mode, leftovers))
    result = run("scene", "import", script, "--save", os.path.join(WORK, "bare.xql"))
    expect(result.returncode != 0 and not os.path.exists(os.path.join(WORK, "bare.xql")),
           "saving under .xql writes nothing and fails")


def check_damaged(source):
    data = open(source, "rb").read()
    cases = {
        "block cut": (data[:-7], "Error reading Descriptors data!"),
        "not a scene": (b"\x02\x00" + data[2:], "It's not 3D-File!"),
        "long length": (data[:8] + struct.pack("<I", 0x7FFFFFFF) + data[12:], "It's not 3D-File!"),
    }
    # A descriptor of 17 bytes: the first tag 100 gets a length that fits no descriptor.
    first = data.index(struct.pack("<HI", 100, 19))
    cases["odd descriptor"] = (data[:first] + struct.pack("<HI", 100, 17) + data[first + 6:first + 6 + 17]
                               + data[first + 6 + 19:], "Obsolette descriptor!")
    for name, (bytes_, message) in cases.items():
        path = os.path.join(WORK, "damaged_%s.3d" % name.replace(" ", "_"))
        open(path, "wb").write(bytes_)
        result = run("scene", "load", path)
        expect(result.returncode != 0 and message in result.stderr,
               "damaged (%s): load fails with %r: %s" % (name, message, result.stderr.strip()))
    # The chunks run to the end chunk or to the first one that cannot be read whole: a
    # file that lost its end chunk keeps the scene it holds.
    whole = run("scene", "load", source)
    for name, bytes_ in {"end cut": data[:-3], "no end": data[:-6]}.items():
        path = os.path.join(WORK, "short_%s.3d" % name.replace(" ", "_"))
        open(path, "wb").write(bytes_)
        result = run("scene", "load", path)
        expect(result.returncode == 0 and result.stdout == whole.stdout,
               "without its end chunk (%s) the scene loads whole: %s" % (name, result.stderr.strip()))


def main():
    global WORK
    WORK = work_folder("chunkfile_tool")
    # The reader itself refuses what breaks the format.
    good = b"".join([struct.pack("<HI", 1, 25) + b"VIEWER DATA VER 98.02.01\0", struct.pack("<HIH", 2, 2, 0),
                     struct.pack("<HI", 100, 19) + struct.pack("<HIIHHBI", 0, 1, 4, 0x3C, 0, 0, 0),
                     struct.pack("<HI", 1000, 4) + b"\0" * 4, struct.pack("<HI", 0xFFFF, 0)])
    chunkcheck.check_bytes(good)
    for name, bad in {"cut": good[:-1], "handle": good.replace(struct.pack("<BI", 0, 0) + struct.pack("<HI", 1000, 4),
                                                               struct.pack("<BI", 0, 7) + struct.pack("<HI", 1000, 4)),
                      "short block": good.replace(struct.pack("<HI", 1000, 4) + b"\0" * 4, struct.pack("<HI", 1000, 3) + b"\0" * 3),
                      "no end": good[:-6]}.items():
        try:
            chunkcheck.check_bytes(bad)
            expect(False, "the reader accepts a file with %s" % name)
        except chunkcheck.Problem:
            pass

    images = make_ring_images(os.path.join(WORK, "ring"))
    scripts = {}
    for name, build in importer_scripts.FIXTURES.items():
        if name == "ports":
            continue  # ports make no scene
        script = os.path.join(WORK, name + ".txt")
        open(script, "w").write((build(images) if name == "ring" else build()).text())
        scripts[name] = script
        imported = run("scene", "import", script)
        expect(imported.returncode == 0, "%s imports" % name)
        check_fixture(name, script, imported.stdout)
    check_textures(scripts["ring"])
    check_tagged_round_trip(scripts["nodes"])
    check_failed_saves(scripts["ring"])
    check_damaged(os.path.join(WORK, "nodes_plain.3d"))

    return finish()


if __name__ == "__main__":
    sys.exit(main())
