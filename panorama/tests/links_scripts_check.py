#!/usr/bin/python3
"""Hotspot links through the program's streams: message scripts (scripts/links_*.txt)
replayed by `lvtool pano script --track` with the engine module loaded from its file and
an undo store over the scene, as an interactive run has them. What a link holds is read
back from the panorama the batch save writes (`lvtool xql dump` of its main.xql).

- a link made by messages is saved with every attribute;
- deleting it records undo: undo brings every attribute back, redo deletes it again;
- releasing the mouse in Move HotSpot mode records the link as added: undo removes it,
  redo restores it;
- a link placed by a click in Create HotSpot mode is recorded as added when the click
  that lets go of the held view comes (a press without a release): undo removes it, redo
  brings it back where the click put it; a press that ends Move HotSpot without a
  placement records nothing;
- the links of a replayed file exist only once the file is closed, in the order the file
  names them;
- the default picture of new links, Hotspot/Spot12.tga in the program folder, is a
  Targa image that PIL reads.

usage: links_scripts_check.py LVTOOL
"""
import os
import shutil
import subprocess
import sys
import tempfile

from PIL import Image

LVTOOL = os.path.abspath(sys.argv[1])
SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "scripts")
NOTHING_AUTOMATIC = '[Settings]\n"AutoStitch"=dword:00000000\n"AutoPreview"=dword:00000000\n'
START = ["links_window_host.txt", "load_pair.txt", "links_make_door.txt"]


def check(condition, what):
    if not condition:
        raise SystemExit("FAIL: " + what)


def run(folder, names, start=START):
    """Replays the scripts, then saves the panorama as door.qxr; its main.xql's lines."""
    out = os.path.join(folder, "door.qxr")
    shutil.rmtree(out, ignore_errors=True)
    save = os.path.join(folder, "save.txt")
    with open(save, "w") as f:
        f.write('MAIN.FILE.OUTPUT = "door.qxr"\nMAIN.FINISH = "stitching"\n')
    profile = os.path.join(folder, "profile.ini")
    with open(profile, "w") as f:
        f.write(NOTHING_AUTOMATIC)
    env = dict(os.environ, LUMIVEX_PROFILE=profile)
    scripts = [os.path.join(SCRIPTS, name) for name in start + names] + [save]
    result = subprocess.run([LVTOOL, "pano", "script", "--track", *scripts], cwd=folder, env=env,
                            capture_output=True, text=True, timeout=120)
    check(result.returncode == 0, "lvtool pano script %s: %s" % (names, result.stderr))
    check("exit 0" in result.stdout.splitlines(), "%s: the save ends the job well" % names)
    dump = subprocess.run([LVTOOL, "xql", "dump", os.path.join(out, "main.xql")],
                          capture_output=True, text=True, timeout=60)
    check(dump.returncode == 0, "xql dump after %s: %s" % (names, dump.stderr))
    return dump.stdout.splitlines()


def door(lines):
    """The door's node and material records."""
    return [l for l in lines if l.startswith(("DATA.NODE.Door", "DATA.MATERIAL.Door"))]


def field(lines, path):
    found = [l.split(" ", 2)[2] for l in lines if l.split(" ", 1)[0] == path]
    check(len(found) == 1, "one %s in %r" % (path, lines))
    return found[0]


def hex_strings(text):
    """The strings of a dump's raw payload "( 09 6e ... )"."""
    data = bytes(int(b, 16) for b in text.strip("() ").split())
    out, at = [], 0
    while at < len(data):
        out.append(data[at + 1:at + 1 + data[at]].decode())
        at += 1 + data[at]
    return out


def check_default_picture():
    path = os.path.join(os.path.dirname(LVTOOL), "Hotspot", "Spot12.tga")
    with Image.open(path) as spot:
        check(spot.format == "TGA" and spot.size == (32, 32), "the default picture: %s %r" % (spot.format, spot.size))
        rgb = spot.convert("RGB")
        check(rgb.getpixel((16, 16)) != rgb.getpixel((0, 0)), "the spot stands out from its corners")


def main():
    check_default_picture()
    folder = tempfile.mkdtemp(prefix="links_scripts_")
    try:
        os.mkdir(os.path.join(folder, "pair"))
        for n in (1, 2):
            Image.new("RGB", (160, 120), (90, 120, 200)).save(os.path.join(folder, "pair", "p%d.jpg" % n))

        made = door(run(folder, []))
        check(hex_strings(field(made, "DATA.NODE.Door.HOTSPOT")) == ["next.html", "_top"], "URL and target")
        check(hex_strings(field(made, "DATA.NODE.Door.ALT")) == ["The door"], "description")
        check(field(made, "DATA.MATERIAL.Door.DIFFUSE") == "#4080ff", "colour")
        check(field(made, "DATA.MATERIAL.Door.TRANSP") == "127", "transparency 50 in 255ths")
        pos = [float(v) for v in field(made, "DATA.NODE.Door.POS").split()]
        check(pos[3:6] == [-4.25, 0.0, 30.5], "tilt, roll and pan of the area: %r" % pos)

        rows = [
            ("delete, undo", ["links_delete_selected.txt", "links_undo.txt"], made),
            ("delete, undo, redo", ["links_delete_selected.txt", "links_undo.txt", "links_redo.txt"], []),
            ("delete, undo, redo, undo",
             ["links_delete_selected.txt", "links_undo.txt", "links_redo.txt", "links_undo.txt"], made),
            ("placed, undo", ["links_move_release.txt", "links_undo.txt"], []),
            ("placed, undo, redo", ["links_move_release.txt", "links_undo.txt", "links_redo.txt"], made),
        ]
        for what, scripts, expected in rows:
            got = door(run(folder, scripts))
            check(got == expected, "%s: %r, expected %r" % (what, got, expected))

        click = ["links_click_place.txt", "links_click_let_go.txt"]
        placed = door(run(folder, click))
        check(placed and placed != made, "the click moved the door: %r" % placed)
        rows = [
            ("clicked, let go, undo", click + ["links_undo.txt"], []),
            ("clicked, let go, undo, redo", click + ["links_undo.txt", "links_redo.txt"], placed),
            ("Move HotSpot let go, undo", ["move_hotspot_then_release.txt", "links_undo.txt"], made),
        ]
        for what, scripts, expected in rows:
            got = door(run(folder, scripts))
            check(got == expected, "%s: %r, expected %r" % (what, got, expected))

        replay = START[:2] + ["links_file_replay.txt"]
        nodes = [l.split()[0] for l in run(folder, [], replay) if l.startswith("DATA.NODE.") and l.split()[1] == "0"]
        check(not [n for n in nodes if n in ("DATA.NODE.Zeta", "DATA.NODE.Alpha", "DATA.NODE.Mid")],
              "no link before the file closes: %r" % nodes)
        lines = run(folder, ["links_file_close.txt"], replay)
        nodes = [l.split()[0] for l in lines if l.startswith("DATA.NODE.") and l.split()[1] == "0"]
        check([n for n in nodes if n in ("DATA.NODE.Zeta", "DATA.NODE.Alpha", "DATA.NODE.Mid")] ==
              ["DATA.NODE.Zeta", "DATA.NODE.Alpha", "DATA.NODE.Mid"], "the file's order: %r" % nodes)
        check(hex_strings(field(lines, "DATA.NODE.Mid.HOTSPOT")) == ["m.html", ""], "the links keep their values")
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print("links scripts: ok")


if __name__ == "__main__":
    main()
