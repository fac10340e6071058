#!/usr/bin/python3
"""lvtool scene eval and scene track on importer scripts written here.

The scenes are importer message scripts (written with the importer tests' script
writer); the expected values are worked out here from the scene's own numbers.
usage: sceneeval_tool.py LVTOOL [deep]   (deep: the 10,000-deep scene only)

Links read from a file may loop (a cyclic scene) or nest 10,000 deep: both commands end
in bounded time and report each node once, as the scene evaluation's unit tests expect.
"""
import math
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from importer_scripts import Script, c, f, i, s, t, vec, start, finish, lmat, node_records  # noqa: E402

LVTOOL = sys.argv[1]
FAILURES = []


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print("FAIL:", what)


def triangle(sc):
    sc.msg("FACE", i(1), c(0), c(7), s(0), s(1), s(2))
    sc.msg("VERT", i(3), *(vec(-1, 0, -1) + vec(1, 0, -1) + vec(0, 0, 1)))


def scene_of(nodes):
    """A scene of 20 frames made of nodes (name, type, parent, next sibling, first child,
    translation, extra statements), in that order, each object a triangle."""
    sc = Script()
    start(sc)
    sc.msg("INFO.TRACK", s(20))
    sc.msg("INFO.OBJECT", s(sum(1 for node in nodes if node[1] == "OBJECT")))
    cameras = [node[0] for node in nodes if node[1] == "CAMERA"]
    sc.msg("INFO.CAMERA", s(len(cameras)), *[t(name) for name in cameras])
    sc.msg("INFO.NODE", s(len(nodes)), *[t(node[0]) for node in nodes])
    node_records(sc, nodes, triangle)
    finish(sc)
    return sc


def door_scene():
    """A camera at the origin looking along +y at a door (keys x = 0..10 over frames 0..10)
    with a leaf below it, and a box further away."""
    # name, type, parent, next sibling, first child, translation, extra statements
    nodes = [
        ("Cam", "CAMERA", "", "door", "", (0, 0, 0), [("TARGET", t("Aim")), ("FOV", f(90.0))]),
        ("door", "OBJECT", "", "box", "leaf", (0, 10, 0),
         [("TMOV", s(2), s(0), *vec(0, 10, 0), s(10), *vec(10, 10, 0))]),
        ("leaf", "OBJECT", "door", "", "", (0, 0, 2), []),
        ("box", "OBJECT", "", "Aim", "", (0, 40, 0), []),
        ("Aim", "TARGET", "", "", "", (0, 100, 0), []),
    ]
    return scene_of(nodes)


def run(*args):
    # A walk that loops forever would hang here: the time limit turns that into a failure.
    try:
        result = subprocess.run([LVTOOL, "scene"] + list(args), capture_output=True, text=True, timeout=120)
    except subprocess.TimeoutExpired:
        FAILURES.append("lvtool scene %s did not end" % " ".join(args))
        print("FAIL: lvtool scene %s did not end" % " ".join(args))
        return ""
    if result.returncode != 0:
        FAILURES.append("lvtool scene %s failed: %s" % (" ".join(args), result.stderr))
    return result.stdout


def parse_frames(text):
    """Frames of eval output: [{frame, visible: [(node, name, key, world[12])], near, far}]."""
    frames = []
    for line in text.splitlines():
        words = line.split()
        if words[:1] == ["frame"]:
            frames.append({"frame": float(words[1]), "visible": []})
        elif words[:1] == ["clip"]:
            frames[-1]["near"], frames[-1]["far"] = float(words[2]), float(words[4])
        elif len(words) > 4 and words[2] == "key":
            frames[-1]["visible"].append((int(words[0]), words[1], float(words[3]), [float(w) for w in words[5:]]))
    return frames


def close(a, b, tolerance=1e-3):
    return abs(a - b) <= tolerance * max(1.0, abs(b))


def check_eval(door):
    """The door's keys run x 0..10 over frames 0..10; the view scale is (1, 1/tan 45, h/w)."""
    step, width, height = 2.5, 400, 300
    frames = parse_frames(run("eval", door, "--frames", "6", "--step", str(step), "--size", "%dx%d" % (width, height)))
    check(len(frames) == 6, "six frames")
    kz = height / width
    for n, frame in enumerate(frames):
        x = min(n * step, 10.0)
        expected = {
            "door": ((x, 10, 0), x * x + 100),
            "leaf": ((x, 10, 2 / kz), x * x + 100 + 4),
            "box": ((0, 40, 0), 1600),
        }
        names = [v[1] for v in frame["visible"]]
        check(names == ["door", "leaf", "box"], "frame %d order %s" % (n, names))
        keys = [v[2] for v in frame["visible"]]
        check(keys == sorted(keys), "frame %d sorted by depth key" % n)
        for _, name, key, world in frame["visible"]:
            (tx, ty, tz), k = expected[name]
            check(close(world[3], tx) and close(world[7], ty) and close(world[11], tz),
                  "frame %d %s at %s" % (n, name, world[3::4]))
            check(close(world[10], 1 / kz), "frame %d %s depth scale" % (n, name))
            check(close(key, k), "frame %d %s key %g, expected %g" % (n, name, key, k))
        check(frame["near"] < 10 < 40 < frame["far"], "frame %d clip %g %g" % (n, frame["near"], frame["far"]))


def track_output(scene, folder, name, lines):
    script = os.path.join(folder, "script_" + name + ".txt")
    with open(script, "w") as out:
        out.write("\n".join(lines) + "\n")
    return run("track", scene, script)


def prints(text):
    """The blocks TOOL.PRINT wrote, each a list of lines, with the deliveries between them."""
    blocks = [[]]
    for line in text.splitlines():
        if line.startswith("track position"):
            blocks.append([line])
        else:
            blocks[-1].append(line)
    return blocks[1:], blocks[0]


MOVE_BOX = "TOOL.MOVE = 3, 1, 0.0, 0.0, %s, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 0"


def check_undo(door, folder):
    out = track_output(door, folder, "undo", [
        ":TRACK.UNDO.SAVE = 0",
        ":TOOL.PRINT = 0",
        ":" + MOVE_BOX % "5.0", ":TOOL.FRAMES = 1, 1.0, 0", ":TRACK.UNDO.SAVE = 0",
        ":" + MOVE_BOX % "3.0", ":TOOL.FRAMES = 1, 1.0, 0", ":TRACK.UNDO.SAVE = 0",
        ":TOOL.PRINT = 0",
        ":TRACK.UNDO.UNDO = 0", ":TOOL.PRINT = 0",
        ":TRACK.UNDO.UNDO = 0", ":TOOL.PRINT = 0",
    ])
    blocks, _ = prints(out)
    check(len(blocks) == 4, "four prints in the undo script")
    if len(blocks) < 4:
        return
    check(blocks[0][0] == "track position 1 last 0 direction 1", "no-op save: " + blocks[0][0])
    check(blocks[1][0] == "track position 3 last 2 direction 1", "two saves: " + blocks[1][0])
    moved = [line for line in blocks[1] if line.startswith("moved 3 box")]
    check(moved and moved[0].split()[5:8] == ["0", "8", "0"], "box moved twice: %s" % moved)
    moved = [line for line in blocks[2] if line.startswith("moved 3 box")]
    check(moved and moved[0].split()[4] == "1" and moved[0].split()[5:8] == ["0", "5", "0"],
          "first undo restores the first move, settling: %s" % moved)
    check(not any(line.startswith("moved") for line in blocks[3]), "second undo: nothing moved")
    check(blocks[3][0] == "track position 0 last 2 direction -1", "after two undos: " + blocks[3][0])


def check_swap(door, folder):
    out = track_output(door, folder, "swap", [
        ":" + MOVE_BOX % "5.0", ":TOOL.FRAMES = 1, 1.0, 0", ":TRACK.UNDO.SAVE = 0",
        ":TRACK.UNDO.SAVE.UNDO.MAIN.SWAP = 7",
        ":TRACK.UNDO.SAVE.REDO.MAIN.SWAP = 8",
        ":TRACK.UNDO.SAVE.UNDO.FILE.SAVE = 1",
        ":TRACK.UNDO.SAVE = 0",
        ":TOOL.PRINT = 0",
        ":TRACK.UNDO.UNDO = 0",
        ":TRACK.UNDO.REDO = 0",
        ":" + MOVE_BOX % "1.0", ":TOOL.FRAMES = 1, 1.0, 0", ":TRACK.UNDO.SAVE = 0",
        ":TRACK.UNDO.UNDO = 0",
        ":TRACK.UNDO.UNDO = 0",
        ":TOOL.PRINT = 0",
    ])
    blocks, _ = prints(out)
    check(len(blocks) == 2, "two prints in the swap script")
    if len(blocks) < 2:
        return
    check(blocks[0][0] == "track position 2 last 1 direction 1", "swap takes the slot of the move: " + blocks[0][0])
    swaps = [line for line in out.splitlines() if " MAIN.SWAP " in line]
    check(len(swaps) == 3, "undo, redo, undo send the swap: %s" % swaps)
    check(swaps and swaps[0].endswith("[4] 07 00 00 00") and swaps[1].endswith("[4] 08 00 00 00")
          and swaps[-1].endswith("[4] 07 00 00 00"), "swap payloads %s" % swaps)
    check(not any("FILE.SAVE" in line for line in out.splitlines()), "a FILE message is never stored")


def check_door(door, folder):
    # Five frames pass before the start: the segment begins at scene frame 5.
    lines = [":TRACK.door.NODE = door", ":TOOL.FRAMES = 5, 1.0, 1", ":TRACK.door.START = 0, 10"]
    for _ in range(12):
        lines += [":TOOL.FRAMES = 1, 1.0, 1", ":TOOL.PRINT = 0"]
    out = track_output(door, folder, "door", lines)
    blocks, _ = prints(out)
    xs = []
    for block in blocks:
        tracked = [line.split() for line in block if line.startswith("tracked 1 door")]
        xs.append(float(tracked[0][7]) if tracked else None)
    check(xs == [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10], "door frames %s" % xs)
    # A delivery prints before the next TOOL.PRINT: the event of the frame that shows 10
    # (block 10) follows block 9.
    events = [(k, line) for k, block in enumerate(blocks) for line in block if "SYS.EVENT" in line]
    check(len(events) == 1 and events[0][0] == 9 and events[0][1].endswith("0a 54 52 41 43 4b 2e 64 6f 6f 72"),
          "one end event TRACK.door after frame 10: %s" % events)


def check_morph(door, folder):
    out = track_output(door, folder, "morph", [
        ":TRACK.door.MORPH = 5, box", ":TRACK.door.MORPH = 10, leaf", ":TOOL.PRINT = 0"])
    keys = {}
    for line in out.splitlines():
        words = line.split()
        if words[:2] == ["morph", "door"]:
            keys[int(words[2])] = (float(words[3]), int(words[4]), int(words[5]), int(words[6]))
    check(len(keys) == 20, "20 morph keys")
    if len(keys) < 20:
        return
    box, leaf = keys[5][2], keys[10][2]
    check(keys[0][1:] == (box, box, 1) and keys[19][1:] == (box, box, 1), "copies at both ends")
    check(all(keys[k][1:3] == (box, leaf) and close(keys[k][0], (k - 5) / 5) for k in range(6, 10)), "B to C")
    check(all(keys[k][1:3] == (leaf, box) and close(keys[k][0], (k - 10) / 9) for k in range(11, 19)), "C to B")


def cyclic_scene():
    """Four meshes whose links loop as in the evaluation's unit tests: root's children m1
    and m2 are each other's next sibling, m2's child is root again, m1's child m3 is its
    own child; the root chain (root, Cam) loops back to root, and the camera's parent chain
    (m3, m1, root, m2, root ...) loops too. m1 has keys x 0..10 over frames 0..10."""
    # name, type, parent, next sibling, first child, translation, extra statements
    nodes = [
        ("root", "OBJECT", "m2", "Cam", "m1", (0, 20, 0), []),
        ("m1", "OBJECT", "root", "m2", "m3", (0, 1, 0),
         [("TMOV", s(2), s(0), *vec(0, 1, 0), s(10), *vec(10, 1, 0))]),
        ("m2", "OBJECT", "root", "m1", "root", (0, 2, 0), []),
        ("m3", "OBJECT", "m1", "", "m3", (0, 3, 0), []),
        ("Cam", "CAMERA", "m3", "root", "", (0, 0, 0), [("FOV", f(90.0))]),
    ]
    return scene_of(nodes)


def finite(values):
    return all(math.isfinite(v) for v in values)


def check_cyclic(folder):
    cyclic = os.path.join(folder, "cyclic.txt")
    with open(cyclic, "w") as out:
        out.write(cyclic_scene().text())
    frames = parse_frames(run("eval", cyclic, "--frames", "3", "--step", "2"))
    check(len(frames) == 3, "cyclic scene: three frames, not %d" % len(frames))
    for n, frame in enumerate(frames):
        names = sorted(v[1] for v in frame["visible"])
        check(names == ["m1", "m2", "m3", "root"], "cyclic frame %d lists every mesh once: %s" % (n, names))
        # Each ancestor counts once: the camera sits at m3 + m1 + root + m2 = (x, 26, 0),
        # x = m1's key at this frame; root is at (0, 20), m1 (x, 21), m2 (0, 22), m3 (x, 24).
        x = 2.0 * n
        expected = {"root": (-x, -6), "m1": (0, -5), "m2": (-x, -4), "m3": (0, -2)}
        for _, name, _, world in frame["visible"]:
            check(name in expected and close(world[3], expected[name][0]) and close(world[7], expected[name][1]),
                  "cyclic frame %d %s at %s" % (n, name, world[3::4]))
        check(all(finite([key] + world) for _, _, key, world in frame["visible"])
              and finite([frame["near"], frame["far"]]), "cyclic frame %d: finite keys, matrices, clips" % n)
    out = track_output(cyclic, folder, "cyclic", [
        ":TRACK.loop.NODE = m1", ":TRACK.loop.START = 3, 6", ":TOOL.FRAMES = 2, 1.0, 1", ":TOOL.PRINT = 0",
        ":TRACK.all.START = 4, 4", ":TOOL.FRAMES = 1, 1.0, 1", ":TOOL.PRINT = 0"])
    blocks, _ = prints(out)
    check(len(blocks) == 2, "cyclic track: two prints, not %d" % len(blocks))
    if len(blocks) < 2:
        return
    tracked = [[line.split() for line in block if line.startswith("tracked ")] for block in blocks]
    # The mark follows m1's subtree once round its loop: m1 and m3, never m1's siblings.
    check(sorted(words[2] for words in tracked[0]) == ["m1", "m3"], "m1's subtree is marked: %s" % tracked[0])
    x = {words[2]: float(words[7]) for words in tracked[0]}
    check(3 <= x.get("m1", -1) <= 6, "m1 follows the loop track's frames 3..6: %s" % x)
    x = {words[2]: float(words[7]) for words in tracked[1]}
    check(x.get("m1") == 4, "the whole-scene track shows frame 4 on m1: %s" % x)
    check(all(finite([float(w) for w in words[4:]]) for block in tracked for words in block),
          "cyclic track: finite local matrices")


def deep_scene(depth):
    """A camera and a chain of dummies each one step of 0.001 further along y, 10,000 deep;
    the deepest is a mesh."""
    sc = Script()
    start(sc)
    sc.msg("INFO.OBJECT", s(1))
    sc.msg("INFO.CAMERA", s(1), t("Cam"))
    names = ["Cam"] + ["d%d" % k for k in range(depth)]
    sc.msg("INFO.NODE", s(len(names)), *[t(n) for n in names])
    sc.msg("NODE.Cam.TYPE", t("CAMERA"))
    sc.msg("NODE.Cam.PARENT", t(""), t("d0"), t(""))
    sc.msg("NODE.Cam.FOV", f(90.0))
    for k in range(depth):
        child = "d%d" % (k + 1) if k + 1 < depth else ""
        parent = "d%d" % (k - 1) if k else ""
        sc.msg("NODE.d%d.TYPE" % k, t("DUMMY" if child else "OBJECT"))
        sc.msg("NODE.d%d.PARENT" % k, t(parent), t(""), t(child))
        sc.msg("NODE.d%d.LMAT" % k, *lmat(0, 0.001, 0))
    sc.open("NODE.d%d" % (depth - 1))
    triangle(sc)
    sc.open("..")
    finish(sc)
    return sc


def main():
    folder = tempfile.mkdtemp(prefix="sceneeval", dir=os.environ.get("LV_TEST_TMP"))
    door = os.path.join(folder, "door.txt")
    with open(door, "w") as out:
        out.write(door_scene().text())
    if sys.argv[2:] != ["deep"]:
        check_eval(door)
        check_undo(door, folder)
        check_swap(door, folder)
        check_door(door, folder)
        check_morph(door, folder)
        check_cyclic(folder)
        return
    deep = os.path.join(folder, "deep.txt")
    with open(deep, "w") as out:
        out.write(deep_scene(10000).text())
    # One load (the importer takes most of the time): the frames evaluate the whole depth.
    out = track_output(deep, folder, "deep", [":TRACK.t.NODE = d0", ":TRACK.t.START = 0, 3",
                                              ":TOOL.FRAMES = 5, 1.0, 1", ":TOOL.PRINT = 0"])
    tracked = [line for line in out.splitlines() if line.startswith("tracked ")]
    check(len(tracked) == 10000, "the whole deep subtree is tracked: %d" % len(tracked))
    frames = parse_frames(run("eval", deep, "--frames", "2"))
    check(len(frames) == 2, "deep eval: two frames, not %d" % len(frames))
    for n, frame in enumerate(frames):
        visible = frame["visible"]
        check([v[1] for v in visible] == ["d9999"], "deep frame %d lists the deepest mesh: %s" % (n, visible[:3]))
        # 10,000 steps of 0.001 along y, seen along y with a 90-degree view: depth 10.
        check(visible and close(visible[0][3][7], 10.0, 1e-2) and close(visible[0][2], 100.0, 2e-2),
              "deep frame %d: the mesh at depth 10 (%s)" % (n, visible[0][3][3::4] if visible else None))


main()
if FAILURES:
    sys.exit(1)
print("ok")
