#!/usr/bin/python3
"""Draws the default hotspot picture: a 32 x 32 target of yellow and red rings on black,
as an uncompressed 24-bit Targa file.

usage: make_spot.py OUTPUT.tga
"""
import math
import os
import sys

from PIL import Image

SIZE = 32
RINGS = [(15.5, (255, 220, 0)), (11.0, (220, 30, 20)), (7.0, (255, 220, 0)), (3.0, (220, 30, 20))]


def colour_at(x, y):
    r = math.hypot(x + 0.5 - SIZE / 2, y + 0.5 - SIZE / 2)
    colour = (0, 0, 0)
    for radius, ring in RINGS:
        if r <= radius:
            colour = ring
    return colour


def main():
    out = sys.argv[1]
    os.makedirs(os.path.dirname(out), exist_ok=True)
    image = Image.new("RGB", (SIZE, SIZE))
    image.putdata([colour_at(x, y) for y in range(SIZE) for x in range(SIZE)])
    image.save(out, compression=None)


if __name__ == "__main__":
    main()
