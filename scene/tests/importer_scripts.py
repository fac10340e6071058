#!/usr/bin/python3
"""Writes the importer's fixture scripts in the message-script text form.

The script form has only 4-byte numbers and strings, while the importer's vocabulary
also carries chars and shorts. A message whose payload is made only of ints, floats
and strings is written with those values; any other payload is written as its bytes,
four at a time, as signed 32-bit ints (little-endian, zero-padded at the end; the
importer never reads past what a message promises). A comment above each packed
statement names its typed values.

usage: importer_scripts.py OUTPUT_FOLDER [IMAGE_FOLDER]
"""
import math
import os
import struct
import sys


class Script:
    def __init__(self):
        self.lines = []

    def comment(self, text):
        self.lines.append("// " + text)

    def open(self, path):
        """A path without payload: opens a context for the relative paths after it."""
        self.lines.append(path)

    def msg(self, path, *values):
        """values: ('c', n) char, ('s', n) short, ('i', n) int, ('f', x) float, ('t', text) string."""
        natural = all(kind in "ift" for kind, _ in values) and all(
            kind != "t" or text_is_plain(v) for kind, v in values)
        if natural:
            self.lines.append(path + " = " + ", ".join(token(kind, v) for kind, v in values))
            return
        data = b"".join(pack(kind, v) for kind, v in values)
        data += b"\0" * (-len(data) % 4)
        ints = struct.unpack("<%di" % (len(data) // 4), data)
        self.comment(" ".join(describe(kind, v) for kind, v in values))
        self.lines.append(path + " = " + ", ".join(str(n) for n in ints))

    def text(self):
        return "\n".join(self.lines) + "\n"


def text_is_plain(text):
    return text != "" and text[0] not in "0123456789+-. " and not any(ch in text for ch in ',;="') \
        and text == text.strip() and "//" not in text and "/*" not in text


def token(kind, value):
    if kind == "i":
        return str(value)
    if kind == "f":
        text = "%.6f" % value
        return text
    return value


def pack(kind, value):
    if kind == "c":
        return struct.pack("<B", value & 255)
    if kind == "s":
        return struct.pack("<h", value)
    if kind == "i":
        return struct.pack("<i", value)
    if kind == "f":
        return struct.pack("<f", value)
    raw = value.encode("latin-1")
    return struct.pack("<B", len(raw)) + raw


def describe(kind, value):
    names = {"c": "char", "s": "short", "i": "int", "f": "float"}
    return '"%s"' % value if kind == "t" else "%s %s" % (names[kind], value)


def c(v): return ("c", v)
def s(v): return ("s", v)
def i(v): return ("i", v)
def f(v): return ("f", v)
def t(v): return ("t", v)


def vec(x, y, z): return [f(x), f(y), f(z)]


def identity(): return [f(v) for v in (1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0)]


def lmat(x, y, z):
    """A local matrix that only translates."""
    return [f(v) for v in (1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z)]


def start(sc, what="START"):
    sc.open(":DATA")
    sc.msg("CFG", t(what))


def finish(sc):
    sc.msg(":DATA.CFG", t("FINISH"))


def node_records(sc, nodes, mesh):
    """The NODE records of nodes (name, type, parent, next sibling, first child, translation,
    extra statements), in that order; mesh(sc) writes each object's faces and vertices."""
    for name, kind, parent, nxt, child, at, extra in nodes:
        sc.open("NODE." + name)
        sc.msg("TYPE", t(kind))
        sc.msg("PARENT", t(parent), t(nxt), t(child))
        sc.msg("LMAT", *lmat(*at))
        for statement in extra:
            sc.msg(*statement)
        if kind == "OBJECT":
            mesh(sc)
        sc.open("..")


def colour(r, g, b):
    return i((r << 16) | (g << 8) | b)


# ---------------------------------------------------------------------------------
def config_info():
    sc = Script()
    sc.comment("counts, names cut to their fields, current selections")
    start(sc)
    sc.msg("INFO.MATERIAL", s(2), t("Paint"), t("A material name longer than nineteen"))
    sc.msg("INFO.LIGHT", s(1), t("Sun"))
    sc.msg("INFO.OBJECT", s(1))
    sc.msg("INFO.NODE", s(4), t("Root"), t("Lamp"), t("Eye"),
           t("A node name that is far longer than forty characters"))
    sc.msg("INFO.CAMERA", s(2), t("Eye camera name"), t("Spare"))
    sc.msg("INFO.TRACK", s(5))
    sc.msg("INFO.UNKNOWN", s(3))
    sc.msg("NODE.Eye.TYPE", t("CAMERA"))
    sc.msg("NODE.Lamp.TYPE", t("LIGHT"))
    sc.msg("NODE.A node name that is far longer than forty characters.TYPE", t("DUMMY"))
    sc.msg("CURRENT.NODE", t("Lamp"))
    sc.msg("CURRENT.CAMERA", t("Eye"))
    sc.msg("CURRENT.FRAME", s(3))
    sc.msg("MODE", i(1))
    finish(sc)
    return sc


def materials():
    sc = Script()
    sc.comment("environment and material attributes")
    start(sc)
    sc.msg("INFO.MATERIAL", s(4), t("Plain"), t("wood.dark"), t("Glass"), t("Turned"))
    sc.msg("ENVIRONMENT.AMBIENT", colour(10, 20, 30))
    sc.msg("ENVIRONMENT.DIFFUSE", colour(1, 2, 3))
    sc.msg("ENVIRONMENT.MAP", t("/no/such/folder/sky.tga"))
    sc.open("MATERIAL.wood.dark")
    sc.msg("MAPNAME", t("C:\\textures\\longwoodname.jpeg"))
    sc.msg("AMBIENT", colour(0x11, 0x22, 0x33))
    sc.msg("DIFFUSE", colour(200, 100, 50))
    sc.msg("SPECULAR", colour(0, 0, 255))
    sc.msg("SELF", c(255))
    sc.msg("POWER", c(40))
    sc.msg("REFLECT", c(9))
    sc.msg("FRAMES", i(0x10003))
    sc.open("...")
    sc.msg("MATERIAL.Glass.ALPHA", c(0))
    sc.msg("MATERIAL.Glass.TRANSP", c(127))
    sc.msg("MATERIAL.Glass.REFLECT", c(1))
    sc.msg("MATERIAL.Glass.REFLECT", c(0))
    sc.msg("MATERIAL.Glass.ROTATE", f(-90.0))
    sc.msg("MATERIAL.Plain.TRANSP", c(255))
    sc.msg("MATERIAL.Plain.ROTATE", f(450.0))
    sc.msg("MATERIAL.Turned.ROTATE", f(1e30))
    sc.msg("MATERIAL.Turned.TRANSP", c(128))
    sc.msg("MATERIAL.Missing.SELF", c(3))
    sc.msg("MATERIAL.Plain.UNKNOWN", c(3))
    finish(sc)
    return sc


def nodes():
    sc = Script()
    sc.comment("node types, hierarchy, transforms, locks, lights and cameras")
    start(sc)
    sc.msg("INFO.LIGHT", s(1), t("L"))
    sc.msg("INFO.CAMERA", s(2), t("C1"), t("C2"))
    sc.msg("INFO.NODE", s(8), t("<World>"), t("Cam1"), t("Cam2"), t("Cam3"), t("Spot"),
           t("Aim"), t("Box"), t("Odd"))
    sc.msg("NODE.<World>.PARENT", t(""), t(""), t("Cam1"))
    for name, nxt in (("Cam1", "Cam2"), ("Cam2", "Cam3"), ("Cam3", "Spot"), ("Spot", "Aim"),
                      ("Aim", "Box"), ("Box", "Odd")):
        sc.msg("NODE.%s.PARENT" % name, t("<World>"), t(nxt), t(""))
    sc.msg("NODE.Odd.PARENT", t("<World>"), t(""), t("Nobody"))
    for name in ("Cam1", "Cam2", "Cam3"):
        sc.msg("NODE.%s.TYPE" % name, t("CAMERA"))
    sc.msg("NODE.Cam1.TARGET", t("Aim"))
    sc.msg("NODE.Cam1.FOV", f(30.0))
    sc.msg("NODE.Cam2.FOV", f(70.0))
    sc.msg("NODE.Cam3.FOV", f(90.0))
    sc.msg("NODE.Spot.TYPE", t("LIGHT"))
    sc.msg("NODE.Spot.TARGET", t("Aim"))
    sc.msg("NODE.Spot.RANGE", f(5.0), f(50.0))
    sc.msg("NODE.Spot.MULT", f(2.5))
    sc.msg("NODE.Spot.FOV", f(10.0))
    sc.msg("NODE.Aim.TYPE", t("TARGET"))
    sc.msg("NODE.Box.TYPE", t("DUMMY"))
    sc.msg("NODE.Odd.TYPE", t("SOMETHING"))
    sc.msg("NODE.Box.LMAT", *[f(v) for v in (2, 0, 0, 1, 0, 3, 0, 2, 0, 0, 4, 3)])
    sc.msg("NODE.Box.PIVOT", *vec(1, 2, 3))
    sc.msg("NODE.Box.HIDE", c(0))
    sc.msg("NODE.Box.LOCK.POS", c(5))
    sc.msg("NODE.Box.LOCK.SCL", c(0xFF))
    sc.msg("NODE.Box.LOCK.ROT", c(2))
    sc.msg("NODE.Box.LOCK.ANY", c(7))
    sc.msg("NODE.Cam2.POS", *(vec(10, 20, 30) + vec(0, 0, 90) + vec(2, 2, 2)))
    sc.msg("NODE.Cam3.POS", *(vec(1, 1, 1) + vec(0, 0, 0)))
    sc.msg("NODE.Aim.DMAT", *[f(v) for v in (0, -1, 0, 5, 1, 0, 0, 6, 0, 0, 1, 7)])
    sc.msg("NODE.Ghost.TYPE", t("DUMMY"))
    sc.msg("NODE.Box.WHATEVER", i(1))
    finish(sc)
    return sc


def tracks():
    sc = Script()
    sc.comment("animation tracks and hide keys over 8 frames")
    start(sc)
    sc.msg("INFO.TRACK", s(8))
    sc.msg("INFO.NODE", s(3), t("Still"), t("Mover"), t("Blinker"))
    sc.msg("NODE.Still.PARENT", t(""), t("Mover"), t(""))
    sc.msg("NODE.Mover.PARENT", t(""), t("Blinker"), t(""))
    sc.msg("NODE.Mover.LMAT", *[f(v) for v in (2, 0, 0, 9, 0, 2, 0, 8, 0, 0, 2, 7)])
    sc.comment("keys at 0 and 4, one beyond the frames, one out of order, one below 0")
    sc.msg("NODE.Mover.TMOV", s(5), s(0), *vec(0, 0, 0), s(4), *vec(8, 4, 0), s(9), *vec(99, 99, 99),
           s(2), *vec(50, 50, 50), s(-1), *vec(77, 77, 77))
    sc.msg("NODE.Mover.TROT", s(1), s(8), *vec(0, 0, 90))
    sc.msg("NODE.Blinker.THIDE", s(4), s(3), c(1), s(7), c(0), s(-2), c(1), s(8), c(1))
    sc.msg("NODE.Blinker.TSCL", s(0))
    finish(sc)
    return sc


def meshes():
    sc = Script()
    sc.comment("faces, strips, vertices, texture coordinates, smoothing, fill mode")
    start(sc)
    sc.msg("INFO.MATERIAL", s(2), t("Red"), t("Blue"))
    sc.msg("INFO.OBJECT", s(6))
    sc.msg("INFO.NODE", s(6), t("Tri"), t("Quad"), t("Strip"), t("Bad"), t("Bare"), t("*Points"))
    names = ("Tri", "Quad", "Strip", "Bad", "Bare", "*Points")
    for k, name in enumerate(names):
        nxt = names[k + 1] if k + 1 < len(names) else ""
        sc.msg("NODE.%s.PARENT" % name, t(""), t(nxt), t(""))
        sc.msg("NODE.%s.TYPE" % name, t("OBJECT"))
    sc.open("NODE.Tri")
    sc.msg("FACE", i(1), c(1), c(3), s(0), s(1), s(2))
    sc.msg("VERT", i(3), *(vec(0, 0, 0) + vec(4, 0, 0) + vec(0, 2, 0)))
    sc.msg("UV", i(3), f(0.0), f(0.0), f(1.0), f(0.0), f(0.0), f(0.5))
    sc.msg("NORMAL", i(1), c(32))
    sc.msg("WIRE", c(1))
    sc.open("..")
    sc.open("NODE.Quad")
    sc.msg("FLINK", i(2), c(0), c(0), c(2), c(1), c(1), c(2), c(3))
    sc.msg("SVERT", i(4), f(0.5), s(-2), s(0), s(-2), s(-2), s(0), s(2), s(2), s(0), s(-2), s(2), s(0), s(2))
    sc.msg("SUV", i(4), f(0.5), s(0), s(2), s(0), s(0), s(2), s(2), s(2), s(0))
    sc.msg("NORMAL", i(2), c(1), c(0))
    sc.msg("WIRE", c(0))
    sc.open("..")
    sc.open("NODE.Strip")
    sc.msg("STRIP", i(5), c(1), c(0), c(1), c(2), c(3), c(4))
    sc.msg("STRIP", i(2), c(0), c(0), c(1))
    sc.msg("VERT", i(5), *(vec(0, 0, 0) + vec(1, 0, 0) + vec(0, 1, 0) + vec(1, 1, 0) + vec(0, 2, 0)))
    sc.msg("SMOOTH", c(6))
    sc.open("..")
    sc.comment("a face that names a vertex the mesh does not have: the mesh is dropped")
    sc.msg("NODE.Bad.FACE", i(1), c(0), c(7), s(0), s(1), s(9))
    sc.msg("NODE.Bad.VERT", i(3), *(vec(0, 0, 0) + vec(1, 0, 0) + vec(0, 1, 0)))
    sc.msg("NODE.Bare.VERT", i(1), *vec(1, 1, 1))
    sc.comment("a material index beyond the materials: <Default> is inserted before the background")
    sc.msg("NODE.*Points.FACE", i(1), c(200), c(7), s(0), s(1), s(2))
    sc.msg("NODE.*Points.VERT", i(3), *(vec(-1, -1, -1) + vec(3, 1, 1) + vec(1, 5, 3)))
    finish(sc)
    return sc


def ports():
    sc = Script()
    sc.comment("port definitions, answered in any state")
    sc.msg(":PORT.Left.RECT", i(100), i(100), i(300), i(200))
    sc.msg(":PORT.Left.CAMERA", t("A camera name longer than eleven"))
    sc.msg(":PORT.Left.MIRROR", i(0x12345))
    sc.msg(":PORT.Left.HIDE", t("Sky"), t("Ground"), t(""), t("NotRead"))
    sc.msg(":PORT.Right.RECT", i(480), i(240), i(320), i(480))
    sc.msg(":PORT.Right.HIDE", t("Sky"))
    sc.msg(":PORT.Right.HIDE", t("Sea"))
    sc.msg(":PORT.Right.UNKNOWN", i(1))
    return sc


def merge():
    sc = Script()
    sc.comment("a scene, then a merge of a second one into it")
    start(sc)
    sc.msg("INFO.MATERIAL", s(1), t("Base"))
    sc.msg("INFO.NODE", s(2), t("First"), t("Second"))
    sc.msg("INFO.CAMERA", s(1), t("Cam"))
    sc.msg("NODE.First.PARENT", t(""), t("Second"), t(""))
    sc.msg("NODE.Second.TYPE", t("CAMERA"))
    finish(sc)
    start(sc, "MERGE")
    sc.msg("INFO.MATERIAL", s(1), t("Added"))
    sc.msg("INFO.NODE", s(2), t("Third"), t("Fourth"))
    sc.msg("INFO.OBJECT", s(1))
    sc.msg("NODE.Third.PARENT", t(""), t(""), t("Fourth"))
    sc.msg("NODE.Fourth.PARENT", t("Third"), t(""), t(""))
    sc.msg("NODE.First.TYPE", t("DUMMY"))
    sc.msg("NODE.Fourth.TYPE", t("OBJECT"))
    sc.msg("NODE.Fourth.FLINK", i(1), c(0), c(0), c(1), c(2))
    sc.msg("NODE.Fourth.VERT", i(3), *(vec(0, 0, 0) + vec(2, 0, 0) + vec(0, 2, 0)))
    finish(sc)
    sc.comment("a second FINISH starts nothing and hands nothing over")
    finish(sc)
    return sc


def ring(image_folder="/photos/ring"):
    """The scene of six landscape images in a ring, as the panorama module streams it."""
    sc = Script()
    width, height, n = 640.0, 480.0, 6
    angle = 53.13
    k = 1.1 if n * angle / 0.9 < 360 else min(13.0 / n, 1.0)
    focal = width * k / math.tan(math.radians(angle / 0.8) / 2)
    fov = math.degrees(2 * math.atan(640 * height / 480 / focal))
    labels = ["Image %02d" % (j + 1) for j in range(n)]
    sc.comment("six 640 x 480 images, focal length %.3f, field of view %.3f" % (focal, fov))
    start(sc)
    sc.msg("INFO.MATERIAL", s(n), *[t(label) for label in labels])
    sc.msg("INFO.OBJECT", s(n))
    sc.msg("INFO.NODE", s(3 + n), t("NONE"), t("Correction"), t("Camera"), *[t(label) for label in labels])
    sc.msg("INFO.CAMERA", s(1), t("Camera"))
    for j, label in enumerate(labels):
        sc.open("MATERIAL." + label)
        sc.msg("MAPNAME", t(os.path.join(image_folder, "img%02d.jpg" % (j + 1))))
        sc.msg("SELF", c(255))
        sc.open("..")
    sc.open("NODE.NONE")
    sc.msg("PARENT", t(""), t("Correction"), t(""))
    sc.open("..")
    sc.open("NODE.Correction")
    sc.msg("TYPE", t("DUMMY"))
    sc.msg("PARENT", t(""), t("Camera"), t(""))
    sc.msg("POS", *(vec(0, 0, 0) + vec(0, 0, 0)))
    sc.open("..")
    sc.open("NODE.Camera")
    sc.msg("TYPE", t("CAMERA"))
    sc.msg("PARENT", t(""), t(labels[0]), t(""))
    sc.msg("FOV", f(fov))
    sc.msg("POS", *(vec(0, 0, 0) + vec(0, 0, 0)))
    sc.open("..")
    pan = 0.0
    for j, label in enumerate(labels):
        sc.open("NODE." + label)
        sc.msg("TYPE", t("OBJECT"))
        if j + 1 < n:
            sc.msg("PARENT", t(""), t(labels[j + 1]), t(""))
        sc.msg("LMAT", *identity())
        p = math.radians(pan)
        sc.msg("POS", *(vec(-focal * math.sin(p), focal * math.cos(p), 0) + vec(0, 0, pan) + vec(1, 1, 1)))
        sc.msg("FLINK", i(2), c(j), c(0), c(2), c(1), c(1), c(2), c(3))
        w, h = int(width), int(height)
        sc.msg("SVERT", i(4), f(1.0), s(-w), s(0), s(-h), s(-w), s(0), s(h), s(w), s(0), s(-h), s(w), s(0), s(h))
        sc.msg("SUV", i(4), f(1.0), s(0), s(1), s(0), s(0), s(1), s(1), s(1), s(0))
        sc.open("..")
        pan -= angle
    sc.open("..")
    finish(sc)
    return sc


FIXTURES = {
    "config_info": config_info, "materials": materials, "nodes": nodes, "tracks": tracks,
    "meshes": meshes, "ports": ports, "merge": merge, "ring": ring,
}


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, build in FIXTURES.items():
        script = build(*sys.argv[2:3]) if name == "ring" else build()
        with open(os.path.join(folder, name + ".txt"), "w") as out:
            out.write(script.text())


if __name__ == "__main__":
    main()
