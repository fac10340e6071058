"""Writes the intro's animation: a small uncompressed AVI movie (24-bit frames) of a ring
of photographs turning once, played by the intro popup through the program's AVI reader.

    make_intro_avi.py OUT.avi
"""
import math
import struct
import sys

WIDTH = HEIGHT = 32
FRAMES = 12
BACKGROUND = (20, 60, 110)  # red, green, blue


def frame(index):
    """Rows bottom up, blue-green-red, as a DIB keeps them."""
    pixels = [[BACKGROUND for _ in range(WIDTH)] for _ in range(HEIGHT)]
    turn = index * 2 * math.pi / FRAMES / 8
    for photo in range(8):
        angle = turn + photo * 2 * math.pi / 8
        cx = WIDTH / 2 + math.cos(angle) * 11
        cy = HEIGHT / 2 + math.sin(angle) * 11
        colour = (40, 120 + 15 * photo, 200)
        for y in range(int(cy) - 3, int(cy) + 3):
            for x in range(int(cx) - 3, int(cx) + 3):
                if 0 <= x < WIDTH and 0 <= y < HEIGHT:
                    pixels[y][x] = colour
    rows = b""
    for y in reversed(range(HEIGHT)):
        rows += b"".join(bytes((b, g, r)) for r, g, b in pixels[y])
    return rows


def chunk(fourcc, data):
    return fourcc + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b"")


def riff_list(kind, data):
    return chunk(b"LIST", kind + data)


def main(path):
    size = WIDTH * HEIGHT * 3
    avih = struct.pack("<10I4I", 66666, size * 15, 0, 0x10, FRAMES, 0, 1, size, WIDTH, HEIGHT, 0, 0, 0, 0)
    strh = b"vids" + b"DIB " + struct.pack("<IHHIIIIIIiI4h", 0, 0, 0, 0, 1, 15, 0, FRAMES, size, -1, 0, 0, 0,
                                           WIDTH, HEIGHT)
    strf = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, size, 0, 0, 0, 0)
    header = riff_list(b"hdrl", chunk(b"avih", avih) + riff_list(b"strl", chunk(b"strh", strh) + chunk(b"strf", strf)))
    frames = [chunk(b"00db", frame(i)) for i in range(FRAMES)]
    movie = riff_list(b"movi", b"".join(frames))
    index, offset = b"", 4
    for f in frames:
        index += b"00db" + struct.pack("<III", 0x10, offset, size)
        offset += len(f)
    with open(path, "wb") as out:
        out.write(chunk(b"RIFF", b"AVI " + header + movie + chunk(b"idx1", index)))


if __name__ == "__main__":
    main(sys.argv[1])
