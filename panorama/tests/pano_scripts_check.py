#!/usr/bin/python3
"""Message scripts (scripts/*.txt) replayed by `lvtool pano script` into the program's bus,
with the engine module loaded by path as the program loads it.

Shown through what the module writes on the bus, the settings it stores and the files
it saves: fisheye offsets sent as integers or float bits, rotations in degrees as
quarter turns, mode buttons without images, and the batch chain of one photograph,
saved and unsaved.

usage: pano_scripts_check.py LVTOOL
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

from PIL import Image

LVTOOL = os.path.abspath(sys.argv[1])
SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "scripts")
DELIVERY = re.compile(r"^pass (\d+) slot \d+ REC from (\d+) (.*) \[(\d+)\]((?: [0-9a-f]{2})*)$")
# A profile in which loading a set starts nothing by itself (no stitching, no preview).
NOTHING_AUTOMATIC = '[Settings]\n"AutoStitch"=dword:00000000\n"AutoPreview"=dword:00000000\n'


class Run:
    def __init__(self, out, err):
        self.err = err
        self.module = None
        self.exit = None
        self.deliveries = []  # (script index, sender, path, payload)
        script = -1
        for line in out.splitlines():
            words = line.split()
            if words[0] == "stream" and len(words) > 3 and words[3].endswith("Lumivex.dlf"):
                self.module = int(words[1])
            elif words[0] == "script":
                script += 1
            elif words[0] == "exit":
                self.exit = int(words[1])
            elif words[0] == "pass":
                match = DELIVERY.match(line)
                check(match, "delivery line " + line)
                payload = bytes(int(b, 16) for b in match.group(5).split())
                check(len(payload) == int(match.group(4)), "payload size " + line)
                self.deliveries.append((script, int(match.group(2)), match.group(3), payload))
        check(self.module is not None, "the engine module is loaded from its file")

    def written(self, script=None):
        """(path, payload) of what the module wrote, during one script or all."""
        return [(p, b) for s, sender, p, b in self.deliveries
                if sender == self.module and (script is None or s == script)]

    def payloads(self, path):
        return [b for p, b in self.written() if p == path]


def run(folder, names, profile=None):
    profile_path = os.path.join(folder, "profile.ini")
    if os.path.exists(profile_path):
        os.remove(profile_path)
    if profile is not None:
        with open(profile_path, "w") as f:
            f.write(profile)
    env = dict(os.environ, LUMIVEX_PROFILE=profile_path)
    scripts = [os.path.join(SCRIPTS, name) for name in names]
    result = subprocess.run([LVTOOL, "pano", "script", *scripts], cwd=folder, env=env,
                            capture_output=True, text=True, timeout=120)
    check(result.returncode == 0, "lvtool pano script %s: %s" % (names, result.stderr))
    return Run(result.stdout, result.stderr)


def check(condition, what):
    if not condition:
        raise SystemExit("FAIL: " + what)


def check_ended_well(r, what):
    """The job's status is 0; otherwise the program's own words say why (a save refused,
    say for a full disk, is no fault of the messages)."""
    check(r.exit == 0, "%s: the job ends well: status %r, %s" % (what, r.exit, r.err.strip()))


def strings(payload):
    out, at = [], 0
    while at < len(payload):
        n = payload[at]
        out.append(payload[at + 1:at + 1 + n].decode())
        at += 1 + n
    return out


def floats(payload):
    return list(struct.unpack("<%df" % (len(payload) // 4), payload))


def ints(payload):
    return list(struct.unpack("<%di" % (len(payload) // 4), payload))


def fresh(folder):
    """Everything but the photographs goes."""
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        if name in ("photo.jpg", "pair"):
            continue
        if os.path.isdir(path):
            shutil.rmtree(path)
        else:
            os.remove(path)


def check_decoded_values(folder):
    """Each row's script goes between the batch start and the load of the photograph
    (160 x 120): what the module decoded shows in the scene it streams to the importer,
    the set it registers and the panorama it saves."""
    rows = [
        # script, FISHEYE floats (radius, centre x, centre y, value), ROTATE degrees, register option
        (None, None, None, None),
        ("fisheye_offset_int_float.txt", [100.0, 80 + 1, 60 + 300, 0.0], None, "fisheye=1"),
        ("fisheye_offset_float_int.txt", [100.0, 80 + 300, 60 - 20, 0.0], None, "fisheye=1"),
        ("rotate_270.txt", None, 270.0, "rotate=270"),
        ("rotate_minus_90.txt", None, -90.0, "rotate=-90"),
        ("file_rotate_359.txt", None, 270.0, "rotate=270"),
    ]
    for script, fisheye, degrees, option in rows:
        fresh(folder)
        options = ([script] if script else [])
        if fisheye:
            options.insert(0, "fisheye_on.txt")
        r = run(folder, ["batch_start.txt"] + options + ["load_photo.txt"])
        what = script or "no options"
        check_ended_well(r, what)
        sent = r.payloads("DATA.MATERIAL.Image 01.FISHEYE")
        check([floats(b) for b in sent] == ([fisheye] if fisheye else []), "%s: FISHEYE %r" % (what, sent))
        sent = r.payloads("DATA.MATERIAL.Image 01.ROTATE")
        check([floats(b) for b in sent] == ([[degrees]] if degrees is not None else []), "%s: ROTATE %r" % (what, sent))
        registered = [strings(b) for b in r.payloads("FILE.REGISTER")]
        expected = ["photo.jpg"] + ([option] if option else []) + ["photo.jpg"]
        check(registered == [expected], "%s: registered %r" % (what, registered))
        size = Image.open(os.path.join(folder, "single.qxr", "single.jpg")).size
        check(size == ((120, 160) if degrees is not None else (160, 120)), "%s: saved %r" % (what, size))


def vertices(payload):
    """(x, y, z) of each vertex of an SVERT payload: count, scale, then 16-bit triples."""
    count = struct.unpack("<i", payload[:4])[0]
    shorts = struct.unpack("<%dh" % (3 * count), payload[8:8 + 6 * count])
    return [shorts[k:k + 3] for k in range(0, len(shorts), 3)]


def check_fisheye_angle(folder):
    """With two fisheye photographs the angle A lowers every vertex of each image's
    sphere by (A - 180) / 180 - 0.01 of the focal length (by 0.01 for A = 0): sent as
    the integer 300 and as the bits of 1.5, the two moves stand in the ratio of
    (300 - 180) / 180 to (1.5 - 180) / 180, whatever the focal length."""
    meshes = {}
    for script in (None, "fisheye_angle_int.txt", "fisheye_angle_float.txt"):
        fresh(folder)
        r = run(folder, ["batch_start.txt", "fisheye_on.txt"] + ([script] if script else []) + ["load_pair.txt"])
        # Told apart: a job that fails and a job that ends well without the sphere.
        check_ended_well(r, script)
        sent = r.payloads("DATA.NODE.Image 01.SVERT")
        check(len(sent) == 1, "%s: one sphere for the first image, not %d" % (script, len(sent)))
        meshes[script] = vertices(sent[0])
    flat = meshes[None]
    check(len(flat) > 100, "the first image is a sphere: %d vertices" % len(flat))
    moves = {}
    for script in ("fisheye_angle_int.txt", "fisheye_angle_float.txt"):
        mesh = meshes[script]
        check(len(mesh) == len(flat), script + ": the same sphere")
        check(all(a[0] == b[0] and a[2] == b[2] for a, b in zip(mesh, flat)), script + ": only y moves")
        moves[script] = sum(b[1] - a[1] for a, b in zip(mesh, flat)) / len(flat)
    expected = ((300 - 180) / 180 - 0.01 - 0.01) / ((1.5 - 180) / 180 - 0.01 - 0.01)
    ratio = moves["fisheye_angle_int.txt"] / moves["fisheye_angle_float.txt"]
    check(abs(ratio - expected) < 0.005, "angle moves %r: ratio %g, not %g" % (moves, ratio, expected))


def check_modes_without_images(folder):
    fresh(folder)
    r = run(folder, ["window_host.txt", "modes_then_release.txt"], NOTHING_AUTOMATIC)
    # The status bar shows each mode's text; nothing else happens, and the mode stays
    # Select Camera: the buttonless press ends no drag.
    written = [(p, strings(b)) for p, b in r.written(1)]
    check(written == [("MAIN.SHOW.STATUS", [" Select Camera"]), ("MAIN.SHOW.STATUS", [" Tilt/Lens Tuning"])],
          "no images: %r" % written)
    check(r.exit is None, "no images: the run goes on")
    check(r.err.count("Can't do action, no images loaded.") == 2, "no images: offered twice: " + r.err)

    # The same press in a mode that could be entered ends its drag.
    fresh(folder)
    r = run(folder, ["window_host.txt", "load_photo.txt", "move_hotspot_then_release.txt"], NOTHING_AUTOMATIC)
    written = [(p, strings(b) if p == "MAIN.SHOW.STATUS" else ints(b)) for p, b in r.written(2)]
    check(written == [("MAIN.SHOW.STATUS", [" Move HotSpot"]), ("MAIN.BUTTON", [33012]),
                      ("MAIN.SHOW.STATUS", [" Select Camera"])], "one image: %r" % written)


def chain(r):
    """The module's chain: its MAIN messages, the host's save commands and its scene
    stream's opening and end, the last two with the word they carry."""
    steps = []
    for path, payload in r.written():
        if path in ("DATA.CFG", "MAIN.FINISH"):
            steps.append(path + " " + strings(payload)[0])
        elif path.startswith("MAIN.") or path in ("FILE.SAVE", "FILE.CLOSE"):
            steps.append(path)
    return steps


def check_batch_chain(folder):
    fresh(folder)
    r = run(folder, ["batch_start.txt", "load_photo.txt"])
    check(chain(r) == ["DATA.CFG START", "DATA.CFG FINISH", "MAIN.FINISH loading", "MAIN.BUTTON",
                       "FILE.SAVE", "FILE.CLOSE", "MAIN.SHOW.STATUS", "MAIN.EXIT"], "one image: %r" % chain(r))
    check([ints(b) for b in r.payloads("MAIN.EXIT")] == [[3000, 0]], "one image: exit after 3 s, no failure")
    check(r.exit == 0, "one image: the job's status")
    check([strings(b) for b in r.payloads("MAIN.SHOW.STATUS")] == [["File single.qxr\n is stitched successfully!"]],
          "one image: status")
    check([strings(b) for b in r.payloads("FILE.SAVE")] == [["single.qxr/main.xql"]], "one image: scene saved")
    check(Image.open(os.path.join(folder, "single.qxr", "single.jpg")).format == "JPEG", "one image: panorama")
    # The command line's settings are stored as they came.
    profile = open(os.path.join(folder, "profile.ini")).read()
    for name, value in (("SaveHTML", 0), ("SavePanel", 0), ("OutputWidth", 480)):
        check('"%s"=dword:%08x' % (name, value) in profile, "setting %s in %s" % (name, profile))

    # A file where the panorama folder would go: the save fails, the job ends with the
    # failure flag, and the file stays.
    fresh(folder)
    with open(os.path.join(folder, "single.qxr"), "w") as f:
        f.write("x")
    r = run(folder, ["batch_start.txt", "load_photo.txt"])
    check(chain(r) == ["DATA.CFG START", "DATA.CFG FINISH", "MAIN.FINISH loading", "MAIN.BUTTON", "MAIN.EXIT"],
          "failed save: %r" % chain(r))
    check([ints(b) for b in r.payloads("MAIN.EXIT")] == [[3000, 1]], "failed save: the failure flag")
    check(r.exit == 1, "failed save: the job's status")
    check("Can't save single.qxr" in r.err, "failed save: reported: " + r.err)
    check(open(os.path.join(folder, "single.qxr")).read() == "x", "failed save: the file in the way is kept")


def main():
    with tempfile.TemporaryDirectory() as folder:
        Image.new("RGB", (160, 120), (90, 120, 200)).save(os.path.join(folder, "photo.jpg"))
        os.mkdir(os.path.join(folder, "pair"))
        for n in (1, 2):
            Image.new("RGB", (160, 120), (90, 120, 200)).save(os.path.join(folder, "pair", "p%d.jpg" % n))
        check_decoded_values(folder)
        check_fisheye_angle(folder)
        check_modes_without_images(folder)
        check_batch_chain(folder)
    print("ok")


main()
