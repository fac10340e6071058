#!/usr/bin/python3
"""lvtool view frame: scenes shown through the view's 3D port and its scene stream, with
message scripts between frames; the PNG and the saved textures read back with PIL.

The scenes come from the render tests' scene builder: cameras at the origin look along
+y with a field of view of 90 degrees across the viewport's width, so a point (x, y, z)
lands at column L + Wv/2 + (x / y) Wv/2 and row T + Hv/2 - (z / y) Wv/2 of a viewport of
Wv x Hv at (L, T).
usage: view_frame_tool.py LVTOOL
"""
import math
import os
import subprocess
import sys
import tempfile

import numpy
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "Render", "Direct3D", "tests"))
LVTOOL = sys.argv[1]
sys.argv = [sys.argv[0], LVTOOL, HERE]  # the builder module reads the tool from its own arguments
import render_frame_tool as scenes  # noqa: E402
from importer_scripts import Script, i, t, f  # noqa: E402

W, H = 200, 150
RED, GREEN, BLUE, YELLOW = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0)
BACKGROUND = scenes.BACKGROUND
FAILURES = []
# The quads' half height: their edges fall between pixel centres in every viewport here.
HALF = 1.1
# Two frames back from frame 0 in a range of 10 frames (last frame 9): the animation
# wraps into [0, 9) and shows frame 5.
PLAY_BACK_FRAME = 5


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print("FAIL:", what)


def view(folder, scene, *options, script=None, expect_failure=False):
    """(image array or None, the tool's standard output, its standard error)."""
    out = os.path.join(folder, "frame%d.png" % len(os.listdir(folder)))
    args = [LVTOOL, "view", "frame", scene, out, "--size", "%dx%d" % (W, H)] + list(options)
    if script is not None:
        path = os.path.join(folder, "script%d.txt" % len(os.listdir(folder)))
        with open(path, "w") as s:
            s.write(script)
        args += ["--script", path]
    result = subprocess.run(args, capture_output=True, text=True, timeout=120)
    if expect_failure:
        check(result.returncode != 0, "%s: fails" % " ".join(args[3:]))
        return None, result.stdout, result.stderr
    if result.returncode != 0:
        check(False, "%s failed: %s" % (" ".join(args[3:]), result.stderr))
        return None, result.stdout, result.stderr
    return numpy.asarray(Image.open(out).convert("RGB"), dtype=numpy.int32), result.stdout, result.stderr


def expected_box(x0, x1, z0, z1, d, left=0, top=0, width=W, height=H):
    """Columns and rows (first, last) whose pixel centres the quad covers (top-left rule)."""
    def at(x, z):
        return left + width / 2 + x / d * width / 2, top + height / 2 - z / d * width / 2
    (l, tp), (r, b) = at(x0, z1), at(x1, z0)
    return (math.ceil(l - 0.5), math.ceil(r - 0.5) - 1), (math.ceil(tp - 0.5), math.ceil(b - 0.5) - 1)


def red_quad_scene(folder, name="quad", extra_materials=(), prefix=""):
    sc = scenes.Scene([scenes.glowing("Glow", RED)] + list(extra_materials))
    sc.camera("Cam", (0, 0, 0), (0, 100, 0))
    sc.node("Quad", "OBJECT", (0, 10, 0), mesh=lambda s_: scenes.quad(s_, -2, 2, -HALF, HALF))
    path = os.path.join(folder, name + ".txt")
    with open(path, "w") as out:
        out.write(prefix + sc.script())
    return path


def messages(*statements):
    sc = Script()
    for path, *values in statements:
        sc.msg(path, *values)
    return sc.text()


def vector(x, y, z):
    return [f(x), f(y), f(z)]


# ---------------------------------------------------------------------------------
def check_quad_and_poses(folder):
    """A self-lit quad fills its computed rectangle; pose messages move it by the
    computed pixels; HIDE removes it. The tool reports faces and the info line."""
    path = red_quad_scene(folder)
    cases = [  # script statements, the quad's corners (x0, x1, z0, z1) after them
        ([], (-2, 2, -HALF, HALF)),
        ([(":DATA.NODE.Quad.POS", *vector(1, 0, 0.5))], (-1, 3, 0.5 - HALF, 0.5 + HALF)),
        ([(":DATA.NODE.Quad.SCL", *vector(2, 1, 2))], (-4, 4, -2 * HALF, 2 * HALF)),
        ([(":DATA.NODE.Quad.ROT", *vector(0, 90, 0))], (-HALF, HALF, -2, 2)),
        ([(":DATA.NODE.Quad.DPOS", *vector(-1, 0, 0), *vector(0, 0, 0), *vector(0, 0, 0))], (-3, 1, -HALF, HALF)),
        ([(":DATA.NODE.Quad.POS", *vector(1, 0, 0)), (":DATA.NODE.Quad.DPOS", *vector(1, 0, 0))], (0, 4, -HALF, HALF)),
    ]
    for statements, (x0, x1, z0, z1) in cases:
        image, out, _ = view(folder, path, script=messages(*statements))
        if image is None:
            continue
        what = "quad after %s" % [s[0] for s in statements]
        found = scenes.box_of(image, RED)
        check(found is not None, what + ": drawn")
        if found:
            (c0, c1), (r0, r1), count = found
            cols, rows = expected_box(x0, x1, z0, z1, 10)
            check(((c0, c1), (r0, r1)) == (cols, rows), "%s: columns %d-%d rows %d-%d, expected %s %s"
                  % (what, c0, c1, r0, r1, cols, rows))
            check(count == (c1 - c0 + 1) * (r1 - r0 + 1), what + ": filled")
        check("faces 2\n" in out and "info 3D-port '3D', Faces: 2\n" in out, what + ": printed " + out)
    image, out, _ = view(folder, path, script=messages((":DATA.NODE.Quad.HIDE", i(1))))
    if image is not None:
        check(scenes.box_of(image, RED) is None, "HIDE: the quad is gone")
        check("faces 0\n" in out, "HIDE: no faces: " + out)


def check_transparent_blend(folder):
    """A transparent self-lit quad over the background blends within 2 levels."""
    for transparency, percent in ((51, 20), (128, 50)):
        sc = scenes.Scene([("Glass", BLUE, 255, None, transparency)])
        sc.camera("Cam", (0, 0, 0), (0, 100, 0))
        sc.node("Quad", "OBJECT", (0, 10, 0), mesh=lambda s_: scenes.quad(s_, -2, 2, -1, 1))
        image, _, _ = view(folder, scenes.write(folder, "glass", sc))
        if image is None:
            continue
        a = 1 - (transparency * 100 // 255) / 100.0
        expected = [a * x + (1 - a) * y for x, y in zip(BLUE, BACKGROUND)]
        got = image[H // 2, W // 2]
        check(all(abs(g - e) <= 2 for g, e in zip(got, expected)),
              "transparency %d%%: %s, expected %s" % (percent, list(got), expected))


def port_prefix(definitions):
    """Importer PORT messages for (name, (centre x, centre y, width, height) in a 640 x
    480 port, camera or None, hidden nodes)."""
    sc = Script()
    for name, (x, y, w, h), camera, hides in definitions:
        sc.msg(":PORT.%s.RECT" % name, i(x), i(y), i(w), i(h))
        if camera:
            sc.msg(":PORT.%s.CAMERA" % name, t(camera))
        if hides:
            sc.msg(":PORT.%s.HIDE" % name, *[t(h) for h in hides])
    return sc.text()


def check_port_definitions(folder):
    """Two definitions: the whole-port one is inserted first, viewport 0 is only cleared,
    and each half of the view shows its own camera without its hidden nodes."""
    sc = scenes.Scene([scenes.glowing("Red", RED), scenes.glowing("Blue", BLUE)])
    sc.camera("Cam", (0, 0, 0), (0, 100, 0))
    sc.camera("Back", (0, -10, 0), (0, 100, 0))
    sc.node("RedQuad", "OBJECT", (-3, 10, 0), mesh=lambda s_: scenes.quad(s_, -1, 1, -1.2, 1.2, 0))
    sc.node("BlueQuad", "OBJECT", (3, 10, 0), mesh=lambda s_: scenes.quad(s_, -1, 1, -1.2, 1.2, 1))
    prefix = port_prefix([("Left", (160, 240, 320, 480), "Back", ["BlueQuad", "Nothing"]),
                          ("Right", (480, 240, 320, 480), None, ["RedQuad"])])
    path = os.path.join(folder, "ports.txt")
    with open(path, "w") as out:
        out.write(prefix + sc.script())
    image, out, _ = view(folder, path)
    if image is None:
        return
    half = W // 2
    left, right = image[:, :half], image[:, half:]
    check(scenes.box_of(left, BLUE) is None and scenes.box_of(right, RED) is None, "each half hides its node")
    # Columns within each half. Left: the red quad seen from 10 further back (depth 20),
    # in a viewport of 100 x 150; right: the blue one through the view's own camera.
    for region, colour, (x0, x1), d in ((left, RED, (-4, -2), 20), (right, BLUE, (2, 4), 10)):
        found = scenes.box_of(region, colour)
        check(found is not None, "%s drawn in its half" % (colour,))
        if not found:
            continue
        (c0, c1), (r0, r1), _ = found
        cols, rows = expected_box(x0, x1, -1.2, 1.2, d, width=half, height=H)
        check(((c0, c1), (r0, r1)) == (cols, rows),
              "%s: columns %d-%d rows %d-%d in its half, expected %s %s" % (colour, c0, c1, r0, r1, cols, rows))
    # Both halves (one viewport each) show the background where nothing is drawn.
    check(tuple(image[2, 2]) == BACKGROUND and tuple(image[2, W - 3]) == BACKGROUND, "backgrounds")


def check_window_definitions(folder):
    """The configuration's "window" keys divide the port as well: a definition over the
    lower right quarter draws the quad there only."""
    ini = os.path.join(folder, "quarter.ini")
    with open(ini, "w") as out:
        out.write("window = 320 240 640 480\n")
    image, _, _ = view(folder, red_quad_scene(folder), "--ini", ini)
    if image is None:
        return
    found = scenes.box_of(image, RED)
    check(found is not None, "quarter: drawn")
    if found:
        (c0, c1), (r0, r1), _ = found
        cols, rows = expected_box(-2, 2, -HALF, HALF, 10, left=W // 2, top=H // 2, width=W // 2, height=H // 2)
        check(((c0, c1), (r0, r1)) == (cols, rows), "quarter: %s %s, expected %s %s" % ((c0, c1), (r0, r1), cols, rows))


def check_failures(folder):
    """A scene without cameras fails with the scene stream's text; bad options are refused."""
    sc = scenes.Scene([scenes.glowing("Glow", RED)])
    sc.node("Quad", "OBJECT", (0, 10, 0), mesh=lambda s_: scenes.quad(s_, -2, 2, -1, 1))
    _, _, err = view(folder, scenes.write(folder, "nocamera", sc), expect_failure=True)
    check("InitScene failed\nNo Cameras in 3D-Base" in err, "no cameras: %r" % err)
    for options in (["--play", "2"], ["--frames", "0"], ["--size", "0x5"], ["--colour", "1"]):
        _, _, err = view(folder, red_quad_scene(folder), *options, expect_failure=True)
        check("view frame:" in err, "%s refused: %r" % (options, err))


def solid_bmp(folder, name, size, rgb, mode="RGB"):
    path = os.path.join(folder, name)
    image = Image.new("RGB", size, rgb)
    if mode == "P":
        image = image.quantize(colors=4)
    image.save(path)
    return path


def textured_scene(folder, map_path, name):
    sc = scenes.Scene([scenes.glowing("Tex", (255, 255, 255), map_path)])
    sc.camera("Cam", (0, 0, 0), (0, 100, 0))
    sc.node("Board", "OBJECT", (0, 10, 0), mesh=lambda s_: scenes.quad(s_, -4, 4, -3, 3, 0, uv=True))
    return scenes.write(folder, name, sc)


def check_map_frames(folder):
    """Maps into an enabled cache: images of one size become frames (the third has index
    2), a map already held switches back to its frame, another size starts anew."""
    a = solid_bmp(folder, "a.bmp", (8, 8), RED)
    b = solid_bmp(folder, "b.bmp", (8, 8), GREEN)
    c = solid_bmp(folder, "c.bmp", (8, 8), BLUE)
    d = solid_bmp(folder, "d.bmp", (16, 4), YELLOW)
    path = textured_scene(folder, a, "board")
    parts = [
        messages((":DATA.MATERIAL.Tex.CACHE", i(1)), (":DATA.MATERIAL.Tex.MAP", t(a)),
                 (":DATA.MATERIAL.Tex.MAP", t(b)), (":DATA.MATERIAL.Tex.MAP", t(c))),
        messages((":DATA.MATERIAL.Tex.MAP", t(b))),
        messages((":DATA.MATERIAL.Tex.FRAME", i(2))),
        messages((":DATA.MATERIAL.Tex.FRAME", i(0))),
        messages((":DATA.MATERIAL.Tex.MAP", t(d))),
    ]
    script = "---\n".join(parts)
    for frames, expected, what in ((1, BLUE, "the third map"), (2, GREEN, "a map held"), (3, BLUE, "frame 2"),
                                   (4, RED, "frame 0"), (5, YELLOW, "another size")):
        image, _, _ = view(folder, path, "--frames", str(frames), script=script)
        if image is None:
            continue
        got = tuple(image[H // 2, W // 2])
        check(got == expected, "%s: %s, expected %s" % (what, got, expected))


def check_text_and_save(folder):
    """TEXT on a 100-pixel-wide 8-bit texture makes it 24-bit; SAVE writes it, and the
    text read back with PIL stands upright (rows read with their stride)."""
    eight = solid_bmp(folder, "eight.bmp", (100, 40), (30, 60, 90), mode="P")
    check(Image.open(eight).mode == "P", "the fixture is an 8-bit image")
    path = textured_scene(folder, eight, "textboard")
    saved = os.path.join(folder, "saved.bmp")
    script = messages((":DATA.MATERIAL.Tex.TEXT", t("I"), t(""), i(24), i(20), i(4), i(255), i(128), i(0), i(0), i(0)),
                      (":DATA.MATERIAL.Tex.SAVE", t(saved)))
    image, _, _ = view(folder, path, script=script)
    if image is None or not os.path.exists(saved):
        check(False, "TEXT and SAVE: %s written" % saved)
        return
    texture = Image.open(saved)
    check(texture.mode == "RGB" and texture.size == (100, 40), "saved: %s %s" % (texture.mode, texture.size))
    pixels = numpy.asarray(texture.convert("RGB"), dtype=numpy.int32)
    lit = numpy.all(pixels == numpy.array([255, 128, 0]), axis=2)
    rows = [numpy.nonzero(lit[r])[0] for r in range(40) if lit[r].any()]
    check(len(rows) >= 10, "the text has rows: %d" % len(rows))
    spans = {(int(r.min()), int(r.max())) for r in rows}
    check(len(spans) == 1, "every row of the stem covers the same columns: %s" % sorted(spans))
    for c0, c1 in spans:
        check(20 <= c0 and c1 < 40, "the stem lies right of x = 20: %d-%d" % (c0, c1))
    others = numpy.logical_not(lit)
    check(numpy.all(pixels[others] == 0), "the rest of the texture is black")
    check(not lit[39].any(), "the last row is never written")


def check_save_from_document(folder):
    """A document read while the scene is shown replays its records through "FILE": its
    SAVE reaches the scene stream and writes nothing."""
    target = os.path.join(folder, "from_document.bmp")
    record = os.path.join(folder, "document.txt")
    with open(record, "w") as out:
        out.write("MATERIAL.Glow.SAVE = %s\n" % target)
    document = os.path.join(folder, "document.qxp")
    result = subprocess.run([LVTOOL, "xql", "save", record, document], capture_output=True, text=True, timeout=60)
    check(result.returncode == 0, "xql save: " + result.stderr)
    path = red_quad_scene(folder, "docbase")
    load = messages((":FILE.LOAD", t(document)))
    image, _, _ = view(folder, path, "--frames", "4", script=load)
    check(image is not None and not os.path.exists(target), "the document's SAVE wrote nothing")
    # The same message from the host (the module, say) is written.
    direct = os.path.join(folder, "from_host.bmp")
    mapped = textured_scene(folder, solid_bmp(folder, "m.bmp", (8, 8), GREEN), "savedirect")
    view(folder, mapped, script=messages((":DATA.MATERIAL.Tex.SAVE", t(direct))))
    check(os.path.exists(direct) and Image.open(direct).getpixel((0, 0)) == GREEN, "the host's SAVE is written")


def check_play(folder):
    """Playback by the tool's clock (40 ms per frame): a quad moving from x = -4 at frame 0
    to x = 4 at frame 8 stands where the frame of the last drawn frame puts it."""
    sc = scenes.Scene([scenes.glowing("Glow", GREEN)], frames=10)
    sc.camera("Cam", (0, 0, 0), (0, 100, 0))
    sc.node("Mover", "OBJECT", (0, 10, 0), [("TMOV", scenes.s(2), scenes.s(0), *scenes.vec(-4, 10, 0), scenes.s(8),
                                             *scenes.vec(4, 10, 0))], mesh=lambda s_: scenes.quad(s_, -1, 1, -1, 1))
    path = scenes.write(folder, "mover", sc)
    cases = [  # options, the frame shown last
        (["--frames", "3", "--play", "1"], 2),
        (["--frames", "3", "--play", "1", "--clock-step", "80"], 4),
        (["--frames", "4", "--play", "0"], 0),
        (["--frames", "3", "--play", "-1", "--clock-step", "80"], PLAY_BACK_FRAME),
    ]
    for options, frame in cases:
        image, _, _ = view(folder, path, *options)
        found = None if image is None else scenes.box_of(image, GREEN)
        check(found is not None, "%s: drawn" % options)
        if found:
            centre = (found[0][0] + found[0][1] + 1) / 2
            expected = W / 2 + (-4 + frame) / 10 * W / 2
            check(abs(centre - expected) <= 1, "%s: centre %.1f, expected %.1f (frame %s)" % (options, centre, expected, frame))


def main():
    with tempfile.TemporaryDirectory() as folder:
        check_quad_and_poses(folder)
        check_transparent_blend(folder)
        check_port_definitions(folder)
        check_window_definitions(folder)
        check_failures(folder)
        check_map_frames(folder)
        check_text_and_save(folder)
        check_save_from_document(folder)
        check_play(folder)
    if FAILURES:
        print("%d failures" % len(FAILURES))
        sys.exit(1)
    print("view frame ok")


if __name__ == "__main__":
    main()
