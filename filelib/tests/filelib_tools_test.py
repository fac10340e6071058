#!/usr/bin/python3
"""Checks lvtool's archives and JPEG files with independent tools: Info-ZIP zip and
unzip, Python's zipfile, PIL and exiftool."""
import io
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

from PIL import Image

LVTOOL = os.path.join(os.environ.get("LV_BIN_DIR", "build/bin"), "lvtool")


def lvtool(*args, check=True):
    result = subprocess.run([LVTOOL, *args], capture_output=True)
    if check and result.returncode != 0:
        raise AssertionError("lvtool %s failed: %s" % (" ".join(args), result.stderr.decode()))
    return result


def raw_member(path, info):
    """The member's local header and packed data, exactly as stored."""
    with open(path, "rb") as f:
        f.seek(info.header_offset)
        header = f.read(30)
        name_length, extra_length = struct.unpack("<HH", header[26:30])
        f.seek(info.header_offset)
        return f.read(30 + name_length + extra_length + info.compress_size)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def unzip_ok(path):
    return subprocess.run(["unzip", "-tq", path], capture_output=True).returncode == 0


def info_line(path):
    out = lvtool("image", "info", path).stdout.decode().split()
    return dict(item.split("=", 1) for item in out)


def app1_segments(path):
    """(payload) of every APP1 segment before the scan."""
    data = read(path)
    pos, found = 2, []
    while pos + 4 <= len(data) and data[pos] == 0xFF:
        marker, length = data[pos + 1], struct.unpack(">H", data[pos + 2:pos + 4])[0]
        if marker == 0xDA:
            break
        if marker == 0xE1:
            found.append(data[pos + 4:pos + 2 + length])
        pos += 2 + length
    return found


class Folder(unittest.TestCase):
    def setUp(self):
        base = os.environ.get("LV_TEST_TMP")
        if base:
            os.makedirs(base, exist_ok=True)
        self.dir = os.path.abspath(tempfile.mkdtemp(prefix="filelib-tools-", dir=base))

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)
        return self.path(name)


class ZipArchives(Folder):
    def test_members_we_write_are_standard(self):
        rng = random.Random(7)
        contents = {
            "main.xql": b"scene text\n" * 50,
            "tex/noise.bin": bytes(rng.randrange(256) for _ in range(100000)),
            "empty": b"",
        }
        archive = self.path("site.qxr")
        before = time.time()
        for name, data in contents.items():
            lvtool("zip", "put", archive, name, self.write("src", data))
        self.assertTrue(unzip_ok(archive))
        with zipfile.ZipFile(archive) as z:
            self.assertIsNone(z.testzip())
            self.assertEqual(sorted(z.namelist()), sorted(contents))
            for info in z.infolist():
                self.assertEqual(z.read(info), contents[info.filename])
                self.assertEqual(info.compress_type, zipfile.ZIP_DEFLATED)
                self.assertEqual(info.extra, b"")
                self.assertEqual(info.comment, b"")
                stamp = time.mktime(info.date_time + (0, 0, -1))
                self.assertLess(abs(stamp - before), 120, "dated with the local time of writing")

    def test_replacing_keeps_one_member(self):
        archive = self.path("a.zip")
        lvtool("zip", "put", archive, "m.txt", self.write("one", b"one"))
        lvtool("zip", "put", archive, "other", self.write("two", b"other"))
        lvtool("zip", "put", archive, "M.TXT", self.write("three", b"three"))
        with zipfile.ZipFile(archive) as z:
            self.assertEqual(sorted(z.namelist()), ["M.TXT", "other"])
            self.assertEqual(z.read("M.TXT"), b"three")
        self.assertEqual(lvtool("zip", "cat", archive, "m.txt").stdout, b"three")

    def test_info_zip_archive_appended_to_and_trimmed(self):
        rng = random.Random(11)
        names = ["alpha.txt", "beta.bin", "gamma.txt"]
        data = {"alpha.txt": b"alpha " * 1000, "beta.bin": bytes(rng.randrange(256) for _ in range(30000)),
                "gamma.txt": b"gamma\n" * 300}
        for name in names:
            self.write(name, data[name])
        archive = self.path("made-by-zip.zip")
        subprocess.run(["zip", "-q", "-X-", archive, *names], cwd=self.dir, check=True)
        with zipfile.ZipFile(archive) as z:
            original = {i.filename: (raw_member(archive, i), i.extra, i.CRC) for i in z.infolist()}
        self.assertTrue(all(extra for _, extra, _ in original.values()), "Info-ZIP wrote extra fields")

        lvtool("zip", "put", archive, "added.txt", self.write("added", b"added by us"))
        self.assertTrue(unzip_ok(archive))
        with zipfile.ZipFile(archive) as z:
            self.assertEqual(z.namelist(), names + ["added.txt"])
            for info in z.infolist()[:3]:
                self.assertEqual((raw_member(archive, info), info.extra, info.CRC), original[info.filename])
            self.assertEqual(z.read("added.txt"), b"added by us")

        lvtool("zip", "rm", archive, "BETA.BIN")
        self.assertTrue(unzip_ok(archive))
        with zipfile.ZipFile(archive) as z:
            self.assertIsNone(z.testzip())
            self.assertEqual(z.namelist(), ["alpha.txt", "gamma.txt", "added.txt"])
            for info in z.infolist()[:2]:
                self.assertEqual((raw_member(archive, info), info.extra, info.CRC), original[info.filename])
                self.assertEqual(z.read(info), data[info.filename])
        self.assertEqual(lvtool("zip", "ls", archive).stdout.decode().split(), ["alpha.txt", "gamma.txt", "added.txt"])
        self.assertEqual(lvtool("zip", "cat", archive, "gamma.txt").stdout, data["gamma.txt"])

    def test_failures_exit_non_zero_with_one_line(self):
        archive = self.path("a.zip")
        lvtool("zip", "put", archive, "m", self.write("m", b"m"))
        before = read(archive)
        for args in (["zip", "rm", archive, "absent"], ["zip", "cat", archive, "absent"],
                     ["zip", "ls", self.path("none.zip")], ["zip", "put", archive, "x", self.path("none")],
                     ["zip", "bogus"]):
            result = lvtool(*args, check=False)
            self.assertNotEqual(result.returncode, 0, args)
            self.assertEqual(len(result.stderr.decode().strip().splitlines()), 1, args)
        self.assertEqual(read(archive), before)

    def test_archive_names_the_library_cannot_address_are_refused(self):
        # Written through the "archive\\member" address, these would become plain files.
        os.makedirs(self.path("folder"))
        source = self.write("m", b"m")
        for archive in (self.path("folder"), self.path("noext"), self.path("absent.dir/a.zip")):
            for args in (["zip", "put", archive, "m", source], ["zip", "cat", archive, "m"]):
                result = lvtool(*args, check=False)
                self.assertNotEqual(result.returncode, 0, args)
                self.assertEqual(len(result.stderr.decode().strip().splitlines()), 1, args)
        self.assertEqual(os.listdir(self.path("folder")), [])
        self.assertFalse(os.path.exists(self.path("noext")))
        self.assertFalse(os.path.exists(self.path("absent.dir")))


class JpegFiles(Folder):
    def gradient(self, width, height):
        image = Image.new("RGB", (width, height))
        image.putdata([(x * 255 // width, y * 255 // height, (x + y) % 256) for y in range(height) for x in range(width)])
        return image

    def test_info_reads_what_pil_wrote(self):
        self.gradient(320, 240).save(self.path("rgb.jpg"), quality=95, dpi=(150, 150))
        Image.new("L", (33, 17), 128).save(self.path("grey.jpg"))
        self.assertEqual(info_line(self.path("rgb.jpg")),
                         {"format": "JPEG", "width": "320", "height": "240", "bpp": "3", "dpi": "150",
                          "exif": "no", "app1": "0"})
        grey = info_line(self.path("grey.jpg"))
        self.assertEqual((grey["width"], grey["height"], grey["bpp"]), ("33", "17", "1"))

    def test_convert_keeps_pixels_and_writes_density(self):
        source = self.gradient(200, 150)
        source.save(self.path("in.jpg"), quality=98)
        lvtool("image", "convert", self.path("in.jpg"), self.path("out.jpg"), "--quality", "92", "--dpi", "300")
        out = Image.open(self.path("out.jpg"))
        self.assertEqual(out.format, "JPEG")
        self.assertEqual(out.size, (200, 150))
        self.assertEqual(out.info.get("dpi"), (300, 300))
        reference = Image.open(self.path("in.jpg")).convert("RGB").tobytes()
        pixels = out.convert("RGB").tobytes()
        mean = sum(abs(a - b) for a, b in zip(reference, pixels)) / len(pixels)
        self.assertLess(mean, 3.0)

    def test_quality_gives_the_library_tables_and_baseline_frames(self):
        # PIL writes through libjpeg with the same scaled standard tables, so a file of
        # ours saved at quality Q must carry exactly the tables of PIL's file at Q.
        self.gradient(96, 64).save(self.path("in.jpg"), quality=90)
        for quality, args in ((100, []), (92, ["--quality", "92"]), (50, ["--quality", "50"]),
                              (7, ["--quality", "7"])):
            lvtool("image", "convert", self.path("in.jpg"), self.path("q.jpg"), *args)
            self.gradient(96, 64).save(self.path("pil.jpg"), quality=quality)
            ours, theirs = Image.open(self.path("q.jpg")), Image.open(self.path("pil.jpg"))
            self.assertEqual(ours.quantization, theirs.quantization, quality)
            self.assertNotIn("progressive", ours.info)
            data = read(self.path("q.jpg"))
            self.assertIn(b"\xff\xc0", data, "a baseline frame")
            self.assertNotIn(b"\xff\xc9", data, "no arithmetic coding")

    def test_convert_shrinks_by_box_average_and_to_grey(self):
        source = Image.new("RGB", (400, 300))
        source.paste((250, 10, 10), (0, 0, 200, 300))
        source.paste((10, 10, 250), (200, 0, 400, 300))
        source.save(self.path("two.jpg"), quality=100)
        lvtool("image", "convert", self.path("two.jpg"), self.path("small.jpg"), "--size", "100x75")
        small = Image.open(self.path("small.jpg")).convert("RGB")
        self.assertEqual(small.size, (100, 75))
        left, right = small.getpixel((20, 40)), small.getpixel((80, 40))
        self.assertGreater(left[0], 220)
        self.assertGreater(right[2], 220)
        lvtool("image", "convert", self.path("two.jpg"), self.path("grey.jpg"), "--bpp", "1")
        grey = Image.open(self.path("grey.jpg")).convert("RGB")
        r, g, b = grey.getpixel((50, 50))
        self.assertLess(max(r, g, b) - min(r, g, b), 6, "grey written as RGB colours from the grey palette")
        self.assertAlmostEqual(r, (77 * 250 + 150 * 10 + 29 * 10) >> 8, delta=6)

    def test_exif_app1_kept_over_later_xmp(self):
        self.gradient(64, 48).save(self.path("camera.jpg"))
        subprocess.run(["exiftool", "-q", "-overwrite_original", "-Make=Lumivex Test Camera",
                        "-XMP-dc:Title=edited later", self.path("camera.jpg")], check=True)
        segments = app1_segments(self.path("camera.jpg"))
        exif = [s for s in segments if s.startswith(b"Exif\0\0")]
        xmp = [s for s in segments if not s.startswith(b"Exif\0\0")]
        self.assertEqual((len(exif), len(xmp)), (1, 1), "exiftool wrote EXIF and XMP")
        make = subprocess.run(["exiftool", "-s3", "-Make", self.path("camera.jpg")], capture_output=True).stdout
        self.assertEqual(make.strip(), b"Lumivex Test Camera")
        info = info_line(self.path("camera.jpg"))
        self.assertEqual((info["exif"], info["app1"]), ("yes", str(len(exif[0]) + 2)))

        subprocess.run(["exiftool", "-q", "-overwrite_original", "-EXIF:all=", self.path("camera.jpg")], check=True)
        segments = app1_segments(self.path("camera.jpg"))
        self.assertTrue(segments and not any(s.startswith(b"Exif\0\0") for s in segments))
        info = info_line(self.path("camera.jpg"))
        self.assertEqual((info["exif"], info["app1"]), ("no", str(len(segments[-1]) + 2)))

    def test_damaged_and_unwritable(self):
        self.gradient(120, 90).save(self.path("whole.jpg"))
        data = read(self.path("whole.jpg"))
        self.write("cut.jpg", data[:len(data) // 2])
        self.write("empty.jpg", b"")
        # A file cut short is refused, not shown as an image with a grey lower half.
        for args in (["image", "info", self.path("cut.jpg")],
                     ["image", "info", self.path("empty.jpg")],
                     ["image", "convert", self.path("whole.jpg"), "/dev/full"],
                     ["image", "convert", self.path("whole.jpg"), self.path("x.jpg"), "--quality", "x"]):
            result = lvtool(*args, check=False)
            self.assertNotEqual(result.returncode, 0, args)
            self.assertEqual(len(result.stderr.decode().strip().splitlines()), 1, args)


if __name__ == "__main__":
    unittest.main()
