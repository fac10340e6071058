#!/usr/bin/python3
"""Checks of acquired bitmap files with an independent reader (PIL).

  twain_check.py header FILE BITS OFFSET WIDTH HEIGHT
      the file opens, has the size given, and its file header says BITS bits per
      pixel and pixels at OFFSET
  twain_check.py same FILE REFERENCE
      the file's pixels equal those of REFERENCE (a PNM from scanimage), both seen
      in the reference's mode (line art as grey levels)
"""
import struct
import sys

from PIL import Image


def header(path, bits, offset, width, height):
    with open(path, "rb") as f:
        head = f.read(54)
    if head[:2] != b"BM":
        return f"{path}: no BM signature"
    size, offset_found = struct.unpack_from("<I", head, 2)[0], struct.unpack_from("<I", head, 10)[0]
    bits_found = struct.unpack_from("<H", head, 28)[0]
    with open(path, "rb") as f:
        length = len(f.read())
    if size != length:
        return f"{path}: file size field {size}, file {length}"
    if offset_found != int(offset) or bits_found != int(bits):
        return f"{path}: offset {offset_found} bits {bits_found}, expected {offset} {bits}"
    with Image.open(path) as image:
        image.load()
        if image.size != (int(width), int(height)):
            return f"{path}: size {image.size}"
    return None


def same(path, reference):
    with Image.open(reference) as ref, Image.open(path) as image:
        mode = "L" if ref.mode in ("1", "L") else "RGB"
        a = image.convert(mode)
        b = ref.convert(mode)
        if a.size != b.size:
            return f"{path}: size {a.size}, reference {b.size}"
        if a.tobytes() != b.tobytes():
            return f"{path}: pixels differ from {reference}"
    return None


def main(argv):
    checks = {"header": header, "same": same}
    problem = checks[argv[1]](*argv[2:])
    if problem:
        print(problem)
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
