#!/usr/bin/python3
"""Checks the JPEG files lvtool writes of large images (written in strips, with a
restart marker per strip) with independent tools: PIL and djpeg must read them without
a complaint, to exactly the pixels of libjpeg-turbo's own cjpeg -optimize file of the
same image, at about that file's size."""
import os
import shutil
import struct
import subprocess
import tempfile
import unittest

from PIL import Image, ImageChops

LVTOOL = os.path.join(os.environ.get("LV_BIN_DIR", "build/bin"), "lvtool")
STRIP_ROWS = 32


def photo_like(width, height):
    """Noise over gradients: every kind of coefficient gets used."""
    noise = Image.effect_noise((width, height), 48).convert("L")
    across = Image.linear_gradient("L").rotate(90).resize((width, height))
    down = Image.linear_gradient("L").resize((width, height))
    return Image.merge("RGB", (ImageChops.add(noise, across, 2.0), ImageChops.add(noise, down, 2.0),
                               ImageChops.multiply(across, down)))


def segments(data):
    """(marker, payload) of every segment before the first scan's data."""
    pos, found = 2, []
    while pos + 4 <= len(data) and data[pos] == 0xFF:
        marker, length = data[pos + 1], struct.unpack(">H", data[pos + 2:pos + 4])[0]
        found.append((marker, data[pos + 4:pos + 2 + length]))
        pos += 2 + length
        if marker == 0xDA:
            return found, pos
    raise AssertionError("no scan header")


def restart_markers(data, start):
    """The restart markers in the entropy-coded data (0xFF 0x00 is a stuffed byte)."""
    found = []
    pos = data.find(b"\xff", start)
    while pos >= 0 and pos + 1 < len(data):
        if 0xD0 <= data[pos + 1] <= 0xD7:
            found.append(data[pos + 1])
        pos = data.find(b"\xff", pos + 2)
    return found


class StripedJpeg(unittest.TestCase):
    def setUp(self):
        base = os.environ.get("LV_TEST_TMP")
        if base:
            os.makedirs(base, exist_ok=True)
        self.dir = os.path.abspath(tempfile.mkdtemp(prefix="jpegstrips-", dir=base))

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def test_large_images_read_as_libjpegs_own_file_of_them(self):
        # Odd sides; last strips of 11, 1 and 17 rows; one wide image of a few strips.
        for width, height in ((2001, 1003), (1500, 705), (1030, 1041), (12286, 100)):
            with self.subTest(size=(width, height)):
                picture = photo_like(width, height)
                picture.save(self.path("in.bmp"))
                picture.save(self.path("in.ppm"))
                ours, reference = self.path("ours.jpg"), self.path("cjpeg.jpg")
                run = subprocess.run([LVTOOL, "image", "convert", self.path("in.bmp"), ours, "--quality", "75"],
                                     capture_output=True)
                self.assertEqual(run.returncode, 0, run.stderr.decode())
                subprocess.run(["cjpeg", "-quality", "75", "-optimize", "-outfile", reference, self.path("in.ppm")],
                               check=True)

                decoded = subprocess.run(["djpeg", "-outfile", self.path("djpeg.ppm"), ours], capture_output=True)
                self.assertEqual((decoded.returncode, decoded.stderr), (0, b""), "djpeg complains")
                with Image.open(ours) as mine, Image.open(reference) as theirs:
                    self.assertEqual(mine.size, (width, height))
                    self.assertEqual(mine.tobytes(), theirs.tobytes(), "decoded pixels differ from cjpeg's file")
                with Image.open(self.path("djpeg.ppm")) as by_djpeg, Image.open(reference) as theirs:
                    self.assertEqual(by_djpeg.tobytes(), theirs.tobytes())

                with open(ours, "rb") as f:
                    data = f.read()
                found, scan = segments(data)
                intervals = [struct.unpack(">H", payload)[0] for marker, payload in found if marker == 0xDD]
                self.assertEqual(intervals, [(width + 15) // 16 * STRIP_ROWS // 16])
                strips = (height + STRIP_ROWS - 1) // STRIP_ROWS
                self.assertEqual(restart_markers(data, scan), [0xD0 + i % 8 for i in range(strips - 1)])
                self.assertLessEqual(len(data), os.path.getsize(reference) * 1.01)


if __name__ == "__main__":
    unittest.main()
